# The bottom of the engine: errors, strings, number conversions, files, data and cache folders,
# clocks, random numbers, keys, the C library's memory, the event trace, per-user storage, the
# window interfaces.
add_library(qm_base STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UGCacheLocation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGConvert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGDataFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGError.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGEventTrace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGFileSystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGMemory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGRandom.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGStrings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGTimer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGUserStorage.cpp
)
qm_folder_library(qm_base ${CMAKE_CURRENT_LIST_DIR} )
