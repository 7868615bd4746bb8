# The top of the engine: the main window's logic and frame loop, the command line, input
# scripts, the null window and the data check.
add_library(qm_app STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UGCommandLine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGDataCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGFrameLoop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGFramePacer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGGameForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGInputScript.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGNullWindow.cpp
)
qm_folder_library(qm_app ${CMAKE_CURRENT_LIST_DIR} qm_widgets)
