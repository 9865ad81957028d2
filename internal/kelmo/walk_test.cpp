/*
 * Tests when a step may start, where it leads and how it moves over time. walkerOn builds a save
 * and a map, loads them into a scenario and hands back the walk that the scenario made, so the
 * rules run against real state. StepRules runs a table of single eastward steps, Edges covers the
 * map border with and without wrapping, and PhasesAndPixels follows whole steps at each speed. The
 * last test drives a walk that has no scenario.
 */
#include "internal/kelmo/walk.h"

#include <gtest/gtest.h>

#include "internal/kelmo/field.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/testkit/kelmo_map.h"
#include "internal/testkit/kelmo_party.h"

namespace kelmo {
namespace {

using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;

// Tile numbers of the test tile set.
enum : std::uint8_t {
  upper = 0,
  ground = 1,
  stairs = 2,
  bridge = 3,
  groundEastShut = 4,
  groundWestShut = 5,
  water = 6,
  shutWater = 7,
};

// The enum values index this table, so a tile code in a test map picks its attributes here.
testkit::KelmoTileProperties tileSet() {
  testkit::KelmoTileProperties p;
  p.attributes[upper] = attrUpper;
  p.attributes[ground] = attrGround;
  p.attributes[stairs] = attrStairs;
  p.attributes[bridge] = attrBridge;
  p.attributes[groundEastShut] = attrGround | attrEast;
  p.attributes[groundWestShut] = attrGround | attrWest;
  p.attributes[water] = attrSail;
  p.attributes[shutWater] = attrSail | 0x0F;
  return p;
}

// The scenario owns the walk, so walk is valid as long as s lives; moving a Walker leaves the
// scenario where it is.
struct Walker {
  std::unique_ptr<Scenario> s;
  Walk* walk = nullptr;  // the scenario's own
};

// The facing byte uses codes, not Direction values: 6 is east and 4 is west.
Walker walkerOn(KelmoMap src, Point at, std::uint8_t facing = 6) {
  testkit::KelmoSave save;
  save.place.map = 1;
  save.place.x = static_cast<std::uint8_t>(at.X);
  save.place.y = static_cast<std::uint8_t>(at.Y);
  save.place.facing = facing;
  save.place.raw[3360] = 0xEE;  // keep the save's records out
  testkit::KelmoWork work;
  work.AddMap(1, src).AddProperties(0, tileSet());
  base::MemoryView saves;
  saves.Add("SAVE1.DAT", save.Bytes());
  Walker w;
  w.s = std::move(LoadScenario(saves, "SAVE1.DAT")).value();
  w.s->SetAssets(work.View());
  auto m = LoadMap(*work.View(), 1);
  EXPECT_TRUE(m.has_value());
  auto walk = w.s->EnterMap(*m);
  EXPECT_TRUE(walk.has_value()) << walk.error().Message();
  w.walk = scenarioProbe::walk(*w.s);
  return w;
}

TEST(Walk, StepRules) {
  // Levels are raw bytes: 0 raised, 32 ground, 96 stairs. On a refused step levelAfter repeats the
  // starting level. Sailing onto shut water starts because a ship is held to the sail attribute,
  // not to edges, and the airship passes edges and figures alike.
  struct Case {
    const char* name;
    std::uint8_t from, to;
    std::uint8_t level;
    std::uint8_t vehicle = onFoot;
    bool forced = false;
    bool figure = false;  // a blocking figure stands on the target
    bool hiddenInScript = false;
    bool starts;
    std::uint8_t levelAfter;  // the player's level once the step began (or stays)
    std::uint8_t figureLevel = 32;
  } cases[] = {
      {"ground to ground", ground, ground, 32, onFoot, false, false, false, true, 32},
      {"ground to upper at 32", ground, upper, 32, onFoot, false, false, false, false, 32},
      {"upper to ground at 0", upper, ground, 0, onFoot, false, false, false, false, 0},
      {"stairs to upper", stairs, upper, 96, onFoot, false, false, false, true, 0},
      {"stairs to upper at 32", stairs, upper, 32, onFoot, false, false, false, true, 0},
      {"ground onto stairs", ground, stairs, 32, onFoot, false, false, false, true, 96},
      {"onto a bridge keeps the level", ground, bridge, 32, onFoot, false, false, false, true, 32},
      {"east edge shut", groundEastShut, ground, 32, onFoot, false, false, false, false, 32},
      {"west edge of the target shut", ground, groundWestShut, 32, onFoot, false, false, false, false, 32},
      {"figure in the way", ground, ground, 32, onFoot, false, true, false, false, 32},
      {"forced through a shut edge", groundEastShut, ground, 32, onFoot, true, false, false, true, 32},
      {"forced past levels", ground, upper, 32, onFoot, true, false, false, true, 0},
      {"hidden in a script", groundEastShut, upper, 32, onFoot, false, true, true, true, 0},
      {"sailing onto water", water, shutWater, 32, sailing, false, false, false, true, 0},
      {"sailing onto land", water, ground, 32, sailing, false, false, false, false, 32},
      {"sailing into a figure", water, water, 32, sailing, false, true, false, false, 32, 0},
      {"airship over anything", groundEastShut, shutWater, 32, aboard, false, true, false, true, 0},
      {"vehicle byte above 2 is on foot", ground, upper, 32, 9, false, false, false, false, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KelmoMap src;
    src.tileAt[{5, 5}] = c.from;
    src.tileAt[{6, 5}] = c.to;
    if (c.figure) src.events = {KelmoEvent{.slot = 0, .x = 6, .y = 5, .pages = {KelmoPage{.sprite = 1}}}};
    Walker w = walkerOn(src, Point{5, 5}, 2);
    Scenario& s = *w.s;
    // The figure's level is changed in its record, between withdrawing the actor and refreshing
    // the actors, so that the row's value is in place before the step.
    if (c.figure) {
      inside(s).withdrawActor(0);
      inside(s).record(0)[recLevel] = c.figureLevel;
      inside(s).refreshActors();
    }
    // Set after the map is entered, so that start sees exactly the row's level and vehicle.
    inside(s).level = c.level;
    inside(s).saved[savedVehicle] = c.vehicle;
    // Both halves are needed: the rules are skipped when a script is busy and the player is
    // hidden.
    if (c.hiddenInScript) {
      scenarioProbe::busy(s);
      inside(s).PlayerVisible = false;
    }
    EXPECT_EQ(w.walk->start(East, walkNormal, c.forced), c.starts);
    // Holds for refused steps as well: the player turns even when the way is shut.
    EXPECT_EQ(w.walk->Facing(), East);
    EXPECT_EQ(s.Facing, East);
    EXPECT_EQ(w.walk->Stepping(), c.starts);
    // A refused step leaves Next on the tile where the player stands.
    EXPECT_EQ(w.walk->Next(), c.starts ? (Point{6, 5}) : (Point{5, 5}));
    EXPECT_EQ(inside(s).level, c.levelAfter);
  }
}

TEST(Walk, Edges) {
  KelmoMap flat;
  flat.tiles.assign(400, ground);
  // The top left corner, where both west and north lead off the map.
  Walker w = walkerOn(flat, Point{0, 0}, 2);
  EXPECT_FALSE(w.walk->start(West, walkNormal, false));
  EXPECT_EQ(w.walk->Facing(), West);
  EXPECT_EQ(w.s->Facing, West);
  EXPECT_FALSE(w.walk->start(North, walkNormal, true));  // not even forced across the edge
  // Without wrapping, Ahead may name a tile outside the map.
  EXPECT_EQ(w.walk->Ahead(), (Point{0, -1}));

  KelmoMap round = flat;
  round.wraps = true;
  Walker r = walkerOn(round, Point{3, 0}, 2);
  ASSERT_TRUE(r.walk->start(North, walkNormal, false));
  // The map is 20 tiles high, so north of y = 0 is y = 19.
  EXPECT_EQ(r.walk->Next(), (Point{3, 19}));
  Walker l = walkerOn(round, Point{0, 7}, 4);
  EXPECT_EQ(l.walk->Ahead(), (Point{19, 7}));
  ASSERT_TRUE(l.walk->start(West, walkNormal, false));
  EXPECT_EQ(l.walk->Next(), (Point{19, 7}));
}

TEST(Walk, PhasesAndPixels) {
  KelmoMap flat;
  flat.tiles.assign(400, ground);
  // A tile is 32 pixels, so rate 8 takes four ticks and rate 32 a single one. The step starts at x
  // = 2 * 32 = 64 with nothing walked yet, which is why the first entry repeats the standing
  // position.
  struct Case {
    int rate;
    std::vector<Point> pixels;  // after start, then after each tick until it lands
    Point fullStep;
    std::uint8_t fastByte;
  } cases[] = {
      {8, {{64, 160}, {72, 160}, {80, 160}, {88, 160}, {96, 160}}, {0, 0}, 0},
      {16, {{64, 160}, {80, 160}, {96, 160}}, {0, 0}, 1},
      {32, {{64, 160}, {96, 160}}, {32, 0}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    Walker w = walkerOn(flat, Point{2, 5});
    // Neither 0 nor 1, so that a write of either value shows.
    inside(*w.s).saved[savedFastStep] = 7;
    EXPECT_EQ(w.walk->FullTileStep(), (Point{0, 0}));
    ASSERT_TRUE(w.walk->start(East, c.rate, false));
    EXPECT_EQ(inside(*w.s).saved[savedFastStep], c.fastByte);
    EXPECT_EQ(w.walk->FullTileStep(), c.fullStep);
    for (size_t i = 0; i < c.pixels.size(); i++) {
      EXPECT_EQ(w.walk->Pixels(), c.pixels[i]) << "tick " << i;
      bool landed = w.walk->advance();
      // The list has one entry more than there are ticks: at rate 8 it has five, and the fourth
      // advance lands. The loop ends there, and the last entry's position is checked after it.
      EXPECT_EQ(landed, i + 1 == c.pixels.size() - 1) << "tick " << i;
      if (landed) break;
    }
    EXPECT_FALSE(w.walk->Stepping());
    EXPECT_EQ(w.walk->Tile(), (Point{3, 5}));
    EXPECT_EQ(w.walk->Pixels(), (Point{96, 160}));
    EXPECT_FALSE(w.walk->advance());
  }
}

TEST(Walk, OwnCadenceWithoutAScenario) {
  KelmoMap src;
  // Shuts the west edge of the tile east of the start, so the first Update turns the walk without
  // moving it.
  src.tileAt[{1, 0}] = groundWestShut;
  const Map terrain = *decodeMap(src.Bytes());
  const base::Bytes properties = tileSet().Bytes();
  // The walk keeps pointers to both arguments, so they are named locals that outlive it.
  Walk w(terrain, properties);
  w.Update(East);
  EXPECT_FALSE(w.Stepping());
  EXPECT_EQ(w.Facing(), East);
  w.Update(South);
  EXPECT_TRUE(w.Stepping());
  // Starting the step took one Update; four more carry it through its four phases to the landing.
  for (int i = 0; i < 4; i++) w.Update(Still);
  EXPECT_EQ(w.Tile(), (Point{0, 1}));
  // Still is no direction to walk in, so a standing walk stays put.
  w.Update(Still);
  EXPECT_FALSE(w.Stepping());
}

}  // namespace
}  // namespace kelmo
