# The engine's root object: configuration, language, clocks, per-user storage, the graphics
# device, the resource manager and the sound engine, reached through one reference.
add_library(qm_root STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UGBaseAppData.cpp
)
qm_folder_library(qm_root ${CMAKE_CURRENT_LIST_DIR} qm_resources qm_sound)
