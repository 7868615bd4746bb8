# Sound: the sound engine and its silent twin, WAV files, modules, streams, audio outputs.
add_library(qm_sound STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UGBassEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGSilentBassEngine.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGMemoryAudioOutput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWaveFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGWaveStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGModuleFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGModuleStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGPcmStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGMusicLoading.cpp
)
# Tracker modules are rendered with libxmp.
pkg_check_modules(XMP REQUIRED IMPORTED_TARGET libxmp)
target_link_libraries(qm_sound PUBLIC PkgConfig::XMP)
qm_folder_library(qm_sound ${CMAKE_CURRENT_LIST_DIR} qm_config)
