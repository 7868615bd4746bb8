# The tests of this folder, added to the unit-test program.
target_sources(qm_tests PRIVATE
  tests/game/monument/UBackgroundTest.cpp
  tests/game/monument/UWorkZoneTest.cpp
)
