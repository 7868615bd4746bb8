# The tests of this folder, added to the unit-test program.
target_sources(qm_tests PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UConstructionTest.cpp
  tests/game/monument/UBackgroundTest.cpp
  tests/game/monument/UWorkZoneTest.cpp
)
