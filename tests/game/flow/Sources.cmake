# The tests of this folder, added to the unit-test program.
target_sources(qm_tests PRIVATE
  tests/game/flow/ULevelCheckTest.cpp
  tests/game/flow/UGameManagerTest.cpp
  tests/game/flow/UFrontScreensTest.cpp
  tests/game/flow/UConstructionRulesTest.cpp
  tests/game/flow/UBonusScreenTest.cpp
  tests/game/flow/UGameScreenTest.cpp
  tests/game/flow/UTipManagerTest.cpp
  tests/game/flow/UGameDataStartTest.cpp
  tests/game/flow/UFirstTimeInitializationFormTest.cpp
  tests/game/flow/UHighScoresScreenTest.cpp
  tests/game/flow/USecretMapDialogTest.cpp
  tests/game/flow/UPuzzleScreenTest.cpp
)
