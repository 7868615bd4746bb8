# Effects that know nothing of the board: the particle system and its effects, metaballs, flows.
add_library(qm_effects STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UFlows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UParticleSystem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UParticleEffects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UMetaballs.cpp
)
qm_folder_library(qm_effects ${CMAKE_CURRENT_LIST_DIR} qm_core)
