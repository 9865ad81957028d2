# Party, items, magic and battles of the second-generation engine.
target_sources(kelmo PRIVATE wording.cpp)

kelplay_library(testkit_kelmo_battle
  SOURCES ${PROJECT_SOURCE_DIR}/internal/testkit/kelmo_battle.cpp
  DEPS testkit_kelmo kelmo)

kelplay_test(kelmo_battle_test
  SOURCES wording_test.cpp
  DEPS kelmo testkit_kelmo_battle)
