/*
 * Drives map figures one tick at a time over small made-up maps and checks where they end, which
 * record bytes change and when a meeting with the player is noted. mover() enters play with a
 * scripted list of random draws, and Mover::tick() then advances one figure. The wandering tests
 * run without a script; the step tests first call scenarioProbe::busy(), so that tickActor() obeys
 * the command in the record. Where Problems() is checked, the draws must have gone as listed.
 */
#include <gtest/gtest.h>

#include "internal/kelmo/field.h"
#include "internal/kelmo/play_fixture.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/walk.h"
#include "internal/testkit/kelmo_draws.h"

namespace kelmo {
namespace {

using testkit::KelmoDice;
using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;
using testkit::KelmoTileProperties;

// Tile numbers: 10 open ground, 11 ground shut to the west, 12 ground shut to the east, 13 upper, 14 stairs,
// 2 and 200 outside the range whose edges count, 50 inside it.
KelmoTileProperties tiles() {
  // Tiles 2 and 200 have their low four bits set as well, so a step from one to the other shows
  // that these bits are not looked at there.
  KelmoTileProperties p;
  p.attributes[10] = attrGround;
  p.attributes[11] = attrGround | attrWest;
  p.attributes[12] = attrGround | attrEast;
  p.attributes[13] = attrUpper;
  p.attributes[14] = attrStairs;
  p.attributes[2] = attrGround | 0x0F;
  p.attributes[200] = attrGround | 0x0F;
  p.attributes[50] = attrGround;
  return p;
}

KelmoMap groundMap() {
  KelmoMap m;
  m.tiles.assign(400, 10);
  return m;
}

struct Mover {
  Play p;
  KelmoDice rolls;
  Scenario& s() { return *p.s; }
  std::span<std::uint8_t> r(int slot) { return inside(*p.s).record(slot); }
  // newTick() has to come first, or from the second call on the figure would have used up its turn
  // and nothing would move.
  void tick(int slot) {
    inside(*p.s).field->newTick();
    inside(*p.s).tickActor(slot);
  }
};

// Each draw is a pair: the range asked for, then the number to give. The draw of 40 sets a
// figure's starting delay.
Mover mover(KelmoMap map, std::vector<std::pair<int, int>> draws, Point player = {0, 0}) {
  Mover m{{}, KelmoDice(std::move(draws))};
  m.p = enterPlay(saveOn(1, player.X, player.Y), map, tiles(), m.rolls.AsRand());
  EXPECT_TRUE(m.p.entered.ok());
  return m;
}

// The header map sets record bytes by offset. Without a recFacing entry the figures here start
// facing north.
KelmoEvent figure(int slot, int x, int y, KelmoPage page, std::map<int, std::uint8_t> header = {}) {
  if (page.sprite == 0) page.sprite = 1;
  return KelmoEvent{.slot = slot,
                    .x = static_cast<std::uint8_t>(x),
                    .y = static_cast<std::uint8_t>(y),
                    .header = std::move(header),
                    .pages = {page}};
}

// The starting delay is the draw plus 10. A draw of 25 gives 35, the tick makes it 36 and the
// figure wanders; 24 ends at 35. In the first case the draws mean: take a new facing, 1 * 2 + 2 =
// 4 for west, and a new delay of 7.
TEST(Wandering, StartsWhenTheDelayReaches36) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> draws;  // after the delay draw of entering
    int delayDraw;
    Point at;
    int delay;
  } cases[] = {
      {"new facing west", {{4, 1}, {4, 1}, {10, 7}}, 25, {4, 5}, 7},
      {"old facing (north)", {{4, 0}, {10, 9}}, 25, {5, 4}, 9},
      {"not yet", {}, 24, {5, 5}, 35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KelmoMap map = groundMap();
    map.events = {figure(0, 5, 5, KelmoPage{.movement = 1})};
    std::vector<std::pair<int, int>> draws{{40, c.delayDraw}};
    draws.insert(draws.end(), c.draws.begin(), c.draws.end());
    Mover m = mover(map, draws);
    m.tick(0);
    EXPECT_EQ((Point{m.r(0)[recX], m.r(0)[recY]}), c.at);
    EXPECT_EQ(m.r(0)[recDelay], c.delay);
    EXPECT_EQ(m.rolls.Problems(), std::vector<std::string>{});
  }
}

// The draws mean a new facing, 2 * 2 + 2 = 6 for east, and a delay of 3 + 20 = 23. A fast step has
// the counts 16 and 32, and the third tick clears it.
TEST(Wandering, FastFiguresAndTheirDelays) {
  KelmoMap map = groundMap();
  map.events = {figure(0, 5, 5, KelmoPage{.movement = 2})};
  Mover m = mover(map, {{40, 26}, {4, 2}, {4, 2}, {4, 3}});
  m.tick(0);
  EXPECT_EQ(m.r(0)[recX], 6);
  EXPECT_EQ(m.r(0)[recStep], 16);
  EXPECT_EQ(m.r(0)[recSlide + 2], 16);
  EXPECT_EQ(m.r(0)[recSpeed], 1);
  EXPECT_EQ(m.r(0)[recDelay], 23);
  m.tick(0);
  EXPECT_EQ(m.r(0)[recStep], 32);
  m.tick(0);
  EXPECT_EQ(m.r(0)[recStep], 0);
  EXPECT_EQ(m.r(0)[recSlide + 2], 0);
  EXPECT_EQ(m.rolls.Problems(), std::vector<std::string>{});
}

// Tile 2 lies outside the range 4 to 159 and tile 50 inside it, so the step east is refused. The
// figure has turned to 6 by then, unless the quirk puts the old facing 8 back.
TEST(Wandering, RefusedStepsAndTheFacingSwitch) {
  for (bool keeps : {false, true}) {
    KelmoMap map = groundMap();
    map.tileAt[{5, 5}] = 2;
    map.tileAt[{6, 5}] = 50;
    map.events = {figure(0, 5, 5, KelmoPage{.movement = 1})};
    Mover m = mover(map, {{40, 26}, {4, 1}, {4, 2}});
    inside(m.s()).quirks.keepsFacing = keeps;
    m.tick(0);
    EXPECT_EQ(m.r(0)[recX], 5);
    EXPECT_EQ(m.r(0)[recFacing], keeps ? 8 : 6);
    EXPECT_EQ(m.r(0)[recDelay], 37);  // unchanged by the refused wander
    EXPECT_EQ(m.rolls.Problems(), std::vector<std::string>{});
  }
}

TEST(Wandering, BackAndForth) {
  KelmoMap map = groundMap();
  map.tileAt[{4, 5}] = 12;  // shut to the east: the west step from (5, 5) is refused by it
  map.events = {figure(0, 5, 5, KelmoPage{.movement = 4}, {{recFacing, 4}})};
  Mover m = mover(map, {{40, 26}});
  m.tick(0);
  EXPECT_EQ(m.r(0)[recX], 6);
  EXPECT_EQ(m.r(0)[recFacing], 6);
  EXPECT_EQ(m.r(0)[recDelay], 28);
}

// From (10, 5) the player at (0, 0) is 10 columns away, more than 8, so no draw of 5 is made and
// the facing is random. Nearer, 0 and 1 go along X, 2 and 3 along Y; with the player in the same
// row a 2 leads nowhere and takes no delay draw. Walking into the player sets the delay to 1 + 20
// = 21.
TEST(Wandering, ApproachingFigures) {
  struct Case {
    const char* name;
    Point player;
    std::vector<std::pair<int, int>> draws;
    Point at;
    std::uint8_t contact;
  } cases[] = {
      {"far: random facing only", {0, 0}, {{40, 26}, {4, 2}, {8, 3}}, {11, 5}, 0},
      {"near: towards in X", {3, 7}, {{40, 26}, {5, 0}, {8, 3}}, {9, 5}, 0},
      {"near: towards in Y", {3, 7}, {{40, 26}, {5, 3}, {8, 3}}, {10, 6}, 0},
      {"level in Y: nothing", {3, 5}, {{40, 26}, {5, 2}}, {10, 5}, 0},
      {"into the player", {9, 5}, {{40, 26}, {5, 1}, {4, 1}}, {10, 5}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KelmoMap map = groundMap();
    map.events = {figure(3, 10, 5, KelmoPage{.movement = 5})};
    Mover m = mover(map, c.draws, c.player);
    m.tick(3);
    EXPECT_EQ((Point{m.r(3)[recX], m.r(3)[recY]}), c.at);
    EXPECT_EQ(inside(m.s()).contactKind, c.contact);
    if (c.contact != 0) {
      EXPECT_EQ(inside(m.s()).contactSlot, 3);
      EXPECT_EQ(inside(m.s()).saved[savedEventSlot], 3);
      EXPECT_EQ(m.r(3)[recDelay], 21);
    }
    EXPECT_EQ(m.rolls.Problems(), std::vector<std::string>{});
  }
}

// Priority 1 lets the figure step onto the player's tile. The touch counts only when the step is
// over: the counts run 8, 16, 24, 32 and the fifth tick ends it.
TEST(Wandering, ATouchingFigureThatEndsItsStepOnThePlayer) {
  KelmoMap map = groundMap();
  map.events = {
      figure(0, 5, 5, KelmoPage{.movement = 4, .priority = 1, .trigger = eventContact}, {{recFacing, 4}})};
  Mover m = mover(map, {{40, 26}}, {4, 5});
  m.tick(0);
  EXPECT_EQ(m.r(0)[recX], 4);
  for (int i = 0; i < 3; i++) m.tick(0);
  EXPECT_EQ(inside(m.s()).contactKind, 0);
  m.tick(0);
  EXPECT_EQ(m.r(0)[recStep], 0);
  EXPECT_EQ(inside(m.s()).contactKind, eventContact);
  EXPECT_EQ(inside(m.s()).contactSlot, 0);
}

// Steps by command while a script runs: no draws, one direction.
struct CommandCase {
  const char* name;
  std::uint8_t from, to;
  // Level 32 is the ground and 0 the raised level.
  std::uint8_t figureLevel;
  bool moves;
  std::uint8_t levelAfter;
};

// Command 10 is a normal step east. A refused step still turns the figure to 6, and leaving stairs
// for an upper tile changes its level to 0.
TEST(ActorSteps, TilesEdgesAndLevels) {
  CommandCase cases[] = {
      {"tile 2 onto tile 200 ignores edges", 2, 200, 32, true, 32},
      {"tile 2 onto tile 50", 2, 50, 32, false, 32},
      {"open edges", 10, 10, 32, true, 32},
      {"own east edge shut", 12, 10, 32, false, 32},
      {"target's west edge shut", 10, 11, 32, false, 32},
      {"upper level onto ground", 13, 10, 0, false, 0},
      {"ground level onto upper", 10, 13, 32, false, 32},
      {"stairs onto upper", 14, 13, 32, true, 0},
      {"onto stairs", 10, 14, 32, true, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KelmoMap map = groundMap();
    map.tileAt[{5, 5}] = c.from;
    map.tileAt[{6, 5}] = c.to;
    map.events = {figure(0, 5, 5, KelmoPage{})};
    Mover m = mover(map, {{40, 0}});
    m.r(0)[recLevel] = c.figureLevel;
    scenarioProbe::busy(m.s());
    inside(m.s()).commandActor(0, 10);
    m.tick(0);
    EXPECT_EQ(m.r(0)[recX], c.moves ? 6 : 5);
    EXPECT_EQ(m.r(0)[recLevel], c.levelAfter);
    EXPECT_EQ(m.r(0)[recFacing], 6);
  }
}

// The first tick takes the stairs in both grids and frees (5, 5). Of the four that follow, three
// run the step to 32 and the last ends it and goes on to (7, 5). Grid 1 is then free at the
// stairs, but grid 0 is freed only when clearBothLevels() was given true.
TEST(ActorSteps, StairsAreHeldInBothGrids) {
  for (bool both : {false, true}) {
    KelmoMap map = groundMap();
    map.tileAt[{6, 5}] = 14;
    map.events = {figure(0, 5, 5, KelmoPage{})};
    Mover m = mover(map, {{40, 0}});
    scenarioProbe::clearBothLevels(m.s(), both);
    scenarioProbe::busy(m.s());
    inside(m.s()).commandActor(0, 10);
    m.tick(0);
    const fieldActors& f = *inside(m.s()).field;
    EXPECT_EQ(f.occupant(0, Point{6, 5}), 0);
    EXPECT_EQ(f.occupant(1, Point{6, 5}), 0);
    EXPECT_EQ(f.occupant(1, Point{5, 5}), -1);
    for (int i = 0; i < 4; i++) m.tick(0);
    EXPECT_EQ(m.r(0)[recX], 7);
    EXPECT_EQ(f.occupant(1, Point{7, 5}), 0);
    EXPECT_EQ(f.occupant(1, Point{6, 5}), -1);
    EXPECT_EQ(f.occupant(0, Point{6, 5}), both ? -1 : 0);
  }
}

TEST(ActorSteps, WrapOnlyWhereTheMapWraps) {
  for (bool wraps : {false, true}) {
    KelmoMap map = groundMap();
    map.wraps = wraps;
    map.events = {figure(0, 0, 5, KelmoPage{})};
    Mover m = mover(map, {{40, 0}}, {9, 9});
    scenarioProbe::busy(m.s());
    inside(m.s()).commandActor(0, 7);  // west, one step
    m.tick(0);
    EXPECT_EQ(m.r(0)[recX], wraps ? 19 : 0);
  }
}

// The figure walks from (5, 5) to (6, 5) on the ground level. A player there stops it only when
// visible, on level 32 or on stairs (96), and when the figure has priority 0.
TEST(ActorSteps, WhoIsInTheWay) {
  struct Case {
    const char* name;
    std::uint8_t priority = 0;
    bool playerThere = false;
    bool hidden = false;
    std::uint8_t playerLevel = 32;
    bool ship = false;
    bool other = false;  // another figure there, told to step on east
    bool moves = false;
  } cases[] = {
      {.name = "the player", .playerThere = true},
      {.name = "the player, hidden", .playerThere = true, .hidden = true, .moves = true},
      {.name = "over the player", .priority = 1, .playerThere = true, .moves = true},
      {.name = "under a raised player", .playerThere = true, .playerLevel = 0, .moves = true},
      {.name = "a player on stairs", .playerThere = true, .playerLevel = 96},
      {.name = "the parked ship", .ship = true},
      {.name = "a figure that moves on first", .other = true, .moves = true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KelmoMap map = groundMap();
    map.events = {figure(0, 5, 5, KelmoPage{.priority = c.priority})};
    if (c.other) map.events.push_back(figure(1, 6, 5, KelmoPage{}));
    Mover m = mover(map, {{40, 0}, {40, 0}}, c.playerThere ? Point{6, 5} : Point{0, 0});
    Scenario& s = m.s();
    inside(s).level = c.playerLevel;
    inside(s).PlayerVisible = !c.hidden;
    if (c.ship) {
      // The saved ship entry is a 16-bit map number, then X and Y: map 1, the one the player is
      // on, at (6, 5).
      base::PutU16(inside(s).saved, savedShip, 1);
      inside(s).saved[savedShip + 2] = 6;
      inside(s).saved[savedShip + 3] = 5;
    }
    scenarioProbe::busy(s);
    inside(s).commandActor(0, 10);
    if (c.other) inside(s).commandActor(1, 10);
    m.tick(0);
    EXPECT_EQ(m.r(0)[recX], c.moves ? 6 : 5);
    EXPECT_EQ(inside(s).contactKind, 0);  // no touch while a script runs
    if (c.other) {
      // Only slot 0 was ticked; its collision check ran slot 1's tick first, which cleared the
      // tile.
      EXPECT_EQ(m.r(1)[recX], 7);
    }
  }
}

// The commands share one figure and one scenario, so each part starts from the state the part
// before it left.
TEST(Commands, FiguresAndThePlayer) {
  KelmoMap map = groundMap();
  map.events = {figure(0, 5, 5, KelmoPage{})};
  Mover m = mover(map, {{40, 0}});
  Scenario& s = m.s();
  auto r = m.r(0);

  inside(s).commandActor(0, 9);  // face east only
  EXPECT_EQ(r[recFacing], 6);
  EXPECT_EQ(r[recCommand], 9);
  scenarioProbe::busy(s);
  m.tick(0);
  EXPECT_EQ(r[recX], 5);

  inside(s).commandActor(0, 1);
  EXPECT_EQ(r[recLock], 6);
  inside(s).commandActor(0, 2);
  EXPECT_EQ(r[recLock], 1);

  // Clockwise every third tick: south, west, north, east.
  r[recFacing] = 2;
  // A tick turns the figure when the shared count becomes 1, so starting from 0 makes the first
  // tick turn. After that 15 turns every third tick, and 17 every second.
  inside(s).turnCount = 0;
  inside(s).commandActor(0, 15);
  std::vector<int> seen;
  for (int i = 0; i < 7; i++) {
    m.tick(0);
    seen.push_back(r[recFacing]);
  }
  EXPECT_EQ(seen, (std::vector<int>{4, 4, 4, 8, 8, 8, 6}));
  inside(s).commandActor(0, 16);
  inside(s).turnCount = 0;
  m.tick(0);
  EXPECT_EQ(r[recFacing], 8);  // counter-clockwise from east
  inside(s).commandActor(0, 17);
  inside(s).turnCount = 0;
  seen.clear();
  for (int i = 0; i < 4; i++) {
    m.tick(0);
    seen.push_back(r[recFacing]);
  }
  EXPECT_EQ(seen, (std::vector<int>{6, 6, 2, 2}));

  inside(s).commandPlayer(4);
  EXPECT_EQ(inside(s).playerCommand, 4);
  EXPECT_EQ(s.Facing, South);
  EXPECT_EQ(m.p.walk->Facing(), South);
  inside(s).commandPlayer(1);
  EXPECT_EQ(inside(s).playerLock, 2);
  inside(s).commandPlayer(2);
  EXPECT_EQ(inside(s).playerLock, 0);
  m.p.walk->start(East, walkNormal, false);
  inside(s).commandPlayer(12);  // no turning mid-step
  EXPECT_EQ(s.Facing, East);
  // These slots have no record, and the calls must return without writing.
  inside(s).commandActor(100, 3);
  inside(s).commandActor(-1, 3);
}

}  // namespace
}  // namespace kelmo
