# Party, items, magic and battles of the second-generation engine.
target_sources(kelmo PRIVATE
  battle_outcome.cpp battle_rounds.cpp battle_rules.cpp battle_setup.cpp battle_spells.cpp enemies.cpp equipment.cpp field_magic.cpp help_texts.cpp items.cpp member_commands.cpp members.cpp spells.cpp wording.cpp)

kelplay_library(testkit_kelmo_battle
  SOURCES ${PROJECT_SOURCE_DIR}/internal/testkit/kelmo_battle.cpp
  DEPS testkit_kelmo kelmo)

kelplay_test(kelmo_battle_test
  SOURCES battle_events_test.cpp battle_rounds_test.cpp battle_rules_test.cpp battle_spells_test.cpp enemies_test.cpp equipment_test.cpp inventory_test.cpp member_commands_test.cpp members_test.cpp spells_test.cpp
    help_texts_test.cpp wording_test.cpp
  DEPS kelmo testkit_kelmo_battle)

kelplay_fuzz(kelmo_battle_fuzz SOURCES battle_fuzz.cpp DEPS kelmo)
