# The drawing device: the graphics device and its batching, the chain of font faces, the renderer interface and the null
# renderer, the letterbox, the software rasteriser.
add_library(qm_render STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UGFallbackFontFace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGGraphicsDevice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGLetterbox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGNullRenderBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGSoftRaster.cpp
)
qm_folder_library(qm_render ${CMAKE_CURRENT_LIST_DIR} qm_config)
