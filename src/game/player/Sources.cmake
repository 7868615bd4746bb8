# Players: player data, the save file and its codec.
add_library(qm_player STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UGamePlayers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UPlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UPlayerNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USafeFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USaveCodec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USaveFile.cpp
)
qm_folder_library(qm_player ${CMAKE_CURRENT_LIST_DIR} qm_play)
