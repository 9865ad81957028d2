/*
 * Checks random battles, battles requested by events, and the field under long random play. The
 * fixtures build a small map, its tile properties and its region records byte by byte, and
 * enterPlay turns them into a running scenario. Scripted draws replace the random source, so that
 * a case fixes the range and the order of its draws as well as the outcome. The last test uses a
 * seeded generator instead and looks for broken invariants rather than exact results.
 */
#include <gtest/gtest.h>

#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/play_fixture.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/walk.h"
#include "internal/testkit/kelmo_draws.h"
#include "internal/testkit/testkit.h"

namespace kelmo {
namespace {

using testkit::KelmoCommand;
using testkit::KelmoDice;
using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;
using testkit::KelmoTileProperties;

// Tile 1 plain odds, 2 halved, 3 a third, 4 no battles; tile 5 water. Backgrounds 100 + tile.
KelmoTileProperties tiles() {
  KelmoTileProperties p;
  for (int t : {1, 2, 3, 4}) p.attributes[t] = attrGround;
  p.attributes[5] = attrSail;
  p.encounterKinds = {0, 1, 2, 3, 0, 1};
  for (int t = 0; t < 192; t++) p.backgrounds[t] = static_cast<std::uint16_t>(100 + t);
  return p;
}

// Region record r: (condition, group) pairs; the rest of its eight entries hold group 255.
void region(base::Bytes& regions, int r, std::vector<std::pair<int, int>> entries) {
  regions.resize(2400, 0);
  for (int i = 0; i < 8; i++) {
    const bool used = static_cast<size_t>(i) < entries.size();
    // Unused entries get the condition that is always met, so their group byte of 255 alone must
    // keep them out.
    const int condition = used ? entries[i].first : 65535;
    // Conditions are stored low byte first, as base::U16 reads them on the other side: 999 becomes
    // 0xE7, 0x03.
    regions[24 * r + 2 * i] = static_cast<std::uint8_t>(condition);
    regions[24 * r + 2 * i + 1] = static_cast<std::uint8_t>(condition >> 8);
    regions[24 * r + 16 + i] = static_cast<std::uint8_t>(used ? entries[i].second : 255);
  }
}

KelmoMap battleMap(int rate, std::uint8_t tile) {
  KelmoMap m;
  m.tiles.assign(400, tile);
  m.encounterRate = static_cast<std::uint8_t>(rate);
  m.battleMusic = "BTL";
  // One unconditional group in region 0, which covers x and y from 0 to 15, where these tests
  // place the player.
  region(m.regions, 0, {{65535, 7}});
  return m;
}

TEST(RandomBattles, OddsByStepsRateAndKind) {
  struct Case {
    const char* name;
    int rate;
    std::uint8_t tile;
    int steps;
    // Each pair is the range expected in a draw and the value it returns. A hit has a second draw
    // for the group, with range 1 as there is one group; a certain battle has that draw alone.
    std::vector<std::pair<int, int>> draws;
    bool battle;
  } cases[] = {
      {"rate 32, 4 steps", 32, 1, 4, {}, false},
      {"rate 32, 5 steps: 1 in 64", 32, 1, 5, {{64, 0}, {1, 0}}, true},
      {"rate 32, 5 steps, missed", 32, 1, 5, {{64, 1}}, false},
      {"rate 32, 10 steps: 1 in 32", 32, 1, 10, {{32, 0}, {1, 0}}, true},
      {"rate 32, 40 steps: 1 in 16", 32, 1, 40, {{16, 0}, {1, 0}}, true},
      {"kind 2 halves", 32, 2, 10, {{16, 0}, {1, 0}}, true},
      {"kind 3 with rate 30 works with 10", 30, 3, 10, {{10, 0}, {1, 0}}, true},
      {"rate 1: every step", 1, 1, 1, {{1, 0}}, true},
      {"kind 0: never", 32, 4, 40, {}, false},
      {"rate 0: never", 0, 1, 40, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Play p = enterPlay(saveOn(1, 5, 5), battleMap(c.rate, c.tile), tiles());
    KelmoDice rolls(c.draws);
    // Set after enterPlay, so that the list covers just the draws made from here on.
    p.s->SetRand(rolls.AsRand());
    auto e = p.walk->EncounterAfterStep(*p.s, c.steps);
    EXPECT_EQ(e.has_value(), c.battle);
    if (e) {
      EXPECT_EQ(*e, (Encounter{7, static_cast<std::uint16_t>(100 + c.tile), "BTL"}));
    }
    // Checked for misses too: a case that expects no battle must also make the draws listed for it
    // and no others.
    EXPECT_EQ(rolls.Problems(), std::vector<std::string>{});
  }
}

TEST(RandomBattles, RegionsAndTheirConditions) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> entries;
    std::vector<int> flags;
    std::vector<std::uint8_t> want;
  } cases[] = {
      {"all groups 255", {}, {}, {}},
      {"flags clear", {{3, 9}, {999, 8}}, {}, {}},
      {"one flag set", {{3, 9}, {999, 8}}, {999}, {8}},
      {"never", {{1000, 9}, {40000, 8}, {65535, 2}}, {}, {2}},
      {"in order", {{65535, 4}, {5, 5}, {65535, 6}}, {5}, {4, 5, 6}},
  };
  for (const auto& c : cases) {
    KelmoMap map = battleMap(1, 1);
    region(map.regions, 0, c.entries);
    Play p = enterPlay(saveOn(1, 5, 5), map, tiles());
    for (int f : c.flags) inside(*p.s).Flags[f] = true;
    EXPECT_EQ(p.map.encounterGroups(Point{5, 5}, *p.s), c.want) << c.name;
  }
}

TEST(RandomBattles, RegionRecordsPast160Tiles) {
  KelmoMap map = battleMap(1, 1);
  map.size = 200;
  map.tiles.assign(200 * 200, 1);
  region(map.regions, 10, {{65535, 42}});
  region(map.regions, 99, {{65535, 43}});
  Play p = enterPlay(saveOn(1, 0, 0), map, tiles());
  // 165 / 16 = 10 in row 0 gives record 10, and so does column 0 of row 1 in the next check. The
  // two places share their groups.
  EXPECT_EQ(p.map.encounterGroups(Point{165, 3}, *p.s), std::vector<std::uint8_t>{42});
  EXPECT_EQ(p.map.encounterGroups(Point{3, 20}, *p.s), std::vector<std::uint8_t>{42});
  // 9 * 10 + 9 = 99 is the last record of the 2400 bytes.
  EXPECT_EQ(p.map.encounterGroups(Point{159, 159}, *p.s), std::vector<std::uint8_t>{43});
  // Row 10 gives record 100, which would end at byte 2424, past the data, so the result is empty.
  EXPECT_EQ(p.map.encounterGroups(Point{3, 160}, *p.s), std::vector<std::uint8_t>{});
  EXPECT_EQ(p.map.encounterGroups(Point{-1, 0}, *p.s), std::vector<std::uint8_t>{});
}

TEST(RandomBattles, AStepDrawsTheOddsAndTheGroupFromTheScenariosSource) {
  KelmoMap map = battleMap(32, 1);
  region(map.regions, 0, {{65535, 7}, {65535, 9}});
  Play p = enterPlay(saveOn(1, 5, 5), map, tiles());
  // The step that makes ten draws the odds, 1 in 32, and then the second of the two groups.
  KelmoDice rolls({{32, 0}, {2, 1}});
  p.s->SetRand(rolls.AsRand());
  // Nine steps taken before the walk; the tenth leaves the odds at 32, because 32 / 4 is below 10
  // and 32 is not.
  inside(*p.s).steps = 9;
  std::optional<Encounter> battle;
  // The step may take several frames to complete, so the loop waits for the battle with a limit of
  // 15.
  for (int i = 0; i < 15 && !battle; i++) {
    auto r = p.s->UpdateField(FieldInput{.Direction = East});
    ASSERT_TRUE(r.has_value());
    battle = *r;
  }
  ASSERT_TRUE(battle.has_value());
  EXPECT_EQ(battle->Group, 9);
  // The battle starts the step count anew.
  EXPECT_EQ(inside(*p.s).steps, 0);
  EXPECT_EQ(rolls.Problems(), std::vector<std::string>{});

  // With encounters switched off even 100 steps give no battle.
  inside(*p.s).Encounters = false;
  EXPECT_FALSE(p.walk->EncounterAfterStep(*p.s, 100));
}

TEST(EventBattles, RequestAndOutcome) {
  // Rate 0 rules out random battles, and tile 5 gives background 105 where a request asks for the
  // ground under the player.
  KelmoMap map = battleMap(0, 5);
  map.events = {KelmoEvent{.slot = 6, .x = 9, .y = 9, .pages = {KelmoPage{.sprite = 1}}}};
  struct Case {
    std::uint8_t op;
    BattleResult result;
    bool escapes, continues;
    std::uint8_t answer;
    bool scriptEnds, erased;
  } cases[] = {
      {0x42, BattleWon, true, false, 0, false, true},     {0x42, BattleEscaped, true, false, 0, true, false},
      {0x43, BattleWon, true, false, 0, false, false},    {0x43, BattleEscaped, true, false, 0, true, false},
      {0x44, BattleWon, false, true, 0, false, false},    {0x44, BattleLost, false, true, 1, false, false},
      {0x44, BattleEscaped, false, true, 1, true, false},
  };
  for (auto c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.op) << " " << c.result);
    Play p = enterPlay(saveOn(1, 5, 5), map, tiles());
    Scenario& s = *p.s;
    EXPECT_FALSE(s.ScriptedEncounter(*p.walk));
    EXPECT_TRUE(s.CanEscapeBattle());
    EXPECT_FALSE(s.CanContinueAfterDefeat());
    eventMachine& m = scenarioProbe::machine(s);
    m.start(base::Bytes{0x50, 0, 0, 0x50, 0, 0}, 6, 1);
    // A marker value: 0x42 and 0x43 must leave 9 in place, while 0x44 overwrites it with 0 for a
    // win and 1 otherwise.
    m.setAnswer(3, 9);
    m.requestBattle(eventEncounter{Encounter{12, 65535, "BOSS"}, c.op, 3});
    EXPECT_EQ(*s.ScriptedEncounter(*p.walk), (Encounter{12, 105, "BOSS"}));
    EXPECT_EQ(s.CanEscapeBattle(), c.escapes);
    EXPECT_EQ(s.CanContinueAfterDefeat(), c.continues);
    inside(s).continueAfterEncounter(c.result);
    EXPECT_FALSE(m.battleRequest());
    EXPECT_EQ(m.answer(3), c.op == 0x44 ? c.answer : 9);
    // After an escape a single 0 is left to run; otherwise the remaining commands are untouched.
    EXPECT_EQ(base::Bytes(m.rest().begin(), m.rest().end()) == base::Bytes{0}, c.scriptEnds);
    EXPECT_EQ(inside(s).record(6)[recPage] == pageErased, c.erased);
  }
}

// Many frames of wandering figures, vehicles, encounters and events with random input.
TEST(FieldSoak, AFewHundredFrames) {
  KelmoMap map = battleMap(8, 1);
  // Water on the right side, next to ground, lets the walk meet both kinds of tile.
  for (int y = 0; y < 20; y++) {
    for (int x = 14; x < 20; x++) map.tileAt[{x, y}] = 5;
  }
  map.tileAt[{3, 3}] = 2;
  for (int i = 0; i < 12; i++) {
    // The remainders by 7 and 5 spread the twelve events over different movements and triggers.
    map.events.push_back(KelmoEvent{.slot = i * 20,
                                    .x = static_cast<std::uint8_t>(1 + i),
                                    .y = static_cast<std::uint8_t>(2 + i % 7),
                                    .pages = {KelmoPage{.sprite = static_cast<std::uint16_t>(1 + i),
                                                        .movement = static_cast<std::uint8_t>(i % 7),
                                                        .trigger = static_cast<std::uint8_t>(i % 5),
                                                        .script = KelmoCommand(0x01, {1})}}});
  }
  testkit::KelmoSave save = saveOn(1, 6, 6);
  save.place.raw[987] = 1;  // ship at (13, 10), airship at (2, 17)
  save.place.raw[989] = 13;
  save.place.raw[990] = 10;
  save.place.raw[994] = 1;
  save.place.raw[996] = 2;
  save.place.raw[997] = 17;
  std::uint32_t seed = 12345;
  // Captures seed by reference, so the scenario and the input below draw from one repeatable
  // sequence. The upper bits are used because the low bits of such a generator repeat after short
  // periods.
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  Play p = enterPlay(save, map, tiles(), next);
  ASSERT_TRUE(p.entered.ok());
  int battles = 0, events = 0;
  for (int f = 0; f < 900; f++) {
    // Braced initialisers run from left to right, which keeps the order of these three draws
    // fixed.
    FieldInput in{
        .Direction = static_cast<Direction>(next(5)), .Confirm = next(8) == 0, .Dash = next(3) == 0};
    auto r = p.s->UpdateField(in);
    ASSERT_TRUE(r.has_value()) << r.error().Message();
    if (*r) battles++;
    if (p.s->Busy()) {
      events++;
      // The event is cut off at once, so the walk goes on in the next frame instead of waiting for
      // a script.
      inside(*p.s).restoreAfterScript();
      scenarioProbe::machine(*p.s).stop();
    }
    ASSERT_TRUE(p.map.hasTile(p.s->Tile)) << FormatPoint(p.s->Tile);
    // Called for every frame's state without looking at the results; they must merely cope with
    // it.
    p.s->Actors({});
    p.s->PlayerActor();
    p.s->FlightOffset();
  }
  // Without these two checks the test could pass while no event or battle ever happened.
  EXPECT_GT(events, 0);
  EXPECT_GT(battles, 0);
}

}  // namespace
}  // namespace kelmo
