# The game's flow: the game data over the engine's root object, the game manager and the game
# screen, the campaign's hosts and stand-in screens, the level check.
add_library(qm_flow STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UGameDataBarHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UBoardManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UBackgroundHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ULevelCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameManagerScreens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameManagerLevels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameManagerBars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameManagerProgress.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameManagerTips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UTipManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USoundLimiter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UCampaignSecretMaps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UStandInScreens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UPuzzleScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UFrontScreens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UMapRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UMapScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UYearBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UConstructionHost.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UConstructionRules.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UConstructionScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UBonusScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UCampaignAutoPlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameDialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UMenuScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UContinueScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UCreditsScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UCongratulationsScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UWelcomeScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UHelpScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UHighScoresScreen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameData.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UGameDataNames.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UFirstTimeInitializationForm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USecretMapArt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/USecretMapDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UTerraIncognitaWidget.cpp
)
qm_folder_library(qm_flow ${CMAKE_CURRENT_LIST_DIR} qm_monument)
