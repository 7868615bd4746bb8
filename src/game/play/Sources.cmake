# Play: the environment, levels, elements, the field, the state queue and its states, specials,
# bonuses, bars, transformations, the automatic player and the effects of the board.
add_library(qm_play STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UGameEnvironment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UPlayHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameDataPlayHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UElements.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameStateQueue.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USpecials.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UFrozenRowState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UCoreStates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UDeveloperKeys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UCascadeStates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USublevelEndStates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UFieldTransformations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USecretMapStates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USecretLevelField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USecretLevelWaitState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USCLTimeBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UAutoPlayer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UBars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UBrick.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UBonusState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UButtonBonusStates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UAimedBonusStates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UCornerStoneBonusStates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UBonusStates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UFireBall.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UFieldEffect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UIce.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ULevels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USecretFieldSolver.cpp
)
qm_folder_library(qm_play ${CMAKE_CURRENT_LIST_DIR} qm_effects)
