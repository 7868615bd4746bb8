# What is drawn: image files and archives, texture packing, sprites and sequences, fonts, the
# resource manager and its sequence pools and bundles.
add_library(qm_resources STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UGEngineResources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGFont.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGGraphicsFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGPngWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGResManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGSeqPool.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGSprite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGTaggedStream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGTexturePack.cpp
)
qm_folder_library(qm_resources ${CMAKE_CURRENT_LIST_DIR} qm_render PNG::PNG JPEG::JPEG GIF::GIF)
