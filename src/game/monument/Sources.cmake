# The monument and its setting: the sky and the day behind every screen, the monument drawn cell
# by cell, the work zone where workers carry the bricks of play to the building.
add_library(qm_monument STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UConstruction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UBackground.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UWorkZone.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UCharacter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UWorker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UVisitors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UStones.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UStaff.cpp
)
qm_folder_library(qm_monument ${CMAKE_CURRENT_LIST_DIR} qm_player)
