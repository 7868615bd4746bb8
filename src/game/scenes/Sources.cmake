# Test and gallery scenes, opened by name with --scene.
add_library(qm_scenes STATIC
  ${CMAKE_CURRENT_LIST_DIR}/URenderTestScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USoundTestScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UWidgetGallery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UBoardTestScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameScreenScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UIceScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UParticleScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USpecialsScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USublevelScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UConstructionScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UMapScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UWorkZoneScene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USceneRegistry.cpp
)
qm_folder_library(qm_scenes ${CMAKE_CURRENT_LIST_DIR} qm_flow)
