/*
 * Checks how event records become figures, boxes and visible cells. The first two tests call
 * actorFrame and actorPixels on hand-made records, so no map is needed. The later ones enter a
 * play with a small map and read the results of Actors, EventBoxes, parkedVehicles and Parts. The
 * test of figures and vehicles changes records, clock and save as it goes, so its later checks
 * depend on the earlier steps.
 */
#include "internal/kelmo/actors.h"

#include <gtest/gtest.h>

#include "internal/kelmo/field.h"
#include "internal/kelmo/field_clock.h"
#include "internal/kelmo/play_fixture.h"
#include "internal/kelmo/scenario_probe.h"

namespace kelmo {
namespace {

using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;
using testkit::KelmoTileProperties;

// Clock values whose animation index ((clock * 564 / 600) >> 4) is 0, 1, 2, 3.
constexpr int slowClocks[] = {0, 18, 35, 52};

TEST(ActorFrame, Table) {
  // Facing 4 adds 24, so sprite 3 gives 27; lock 6 replaces that facing and gives 3 + 8 = 11. In
  // the stepping rows 5 is first made even: 4 + 0 + 8 = 12. The faster cycle shifts by 3, so clock
  // 9 is already at index 1. The last row takes 8 off 63 and adds 9, which gives 64, one past the
  // last frame of a sheet.
  struct Case {
    const char* name;
    std::uint16_t sprite;
    std::uint8_t animation, turn, lock, facing;
    int clock;
    int want;
  } cases[] = {
      {"turning, still, west", 3, 1, 0, 0, 4, 0, 27},
      {"locked east", 3, 1, 0, 6, 4, 0, 11},
      {"not turning", 3, 1, 2, 0, 4, 0, 3},
      {"not turning but freed", 3, 1, 2, 1, 4, 0, 27},
      {"bit 4 takes 16 off", 0x13, 1, 0, 0, 2, 0, 19},
      {"low bits past 7 take 8 off", 0x0B, 1, 0, 0, 8, 0, 3},
      {"stepping animation at phase 0", 5, 0, 0, 0, 6, 0, 12},
      {"stepping animation at phase 1", 4, 0, 0, 0, 6, 18, 13},
      {"cycle 0", 3, 2, 0, 0, 2, slowClocks[0], 3},
      {"cycle 1", 3, 2, 0, 0, 2, slowClocks[1], 4},
      {"cycle 2", 3, 2, 0, 0, 2, slowClocks[2], 11},
      {"cycle 3", 3, 2, 0, 0, 2, slowClocks[3], 12},
      {"cycle from 8 lower", 0x0B, 2, 0, 0, 2, slowClocks[3], 12},
      {"faster cycle", 3, 3, 0, 0, 2, 9, 4},
      {"past the sheet", 63, 2, 0, 0, 2, slowClocks[3], 64},
  };
  for (const auto& c : cases) {
    auto s = NewScenario(Location{});
    scenarioProbe::clock(*s).reset(c.clock);
    liveRecord r{};
    r[recLock] = c.lock;
    r[recFacing] = c.facing;
    eventPage page;
    page.sprite = c.sprite;
    page.animation = c.animation;
    page.turn = c.turn;
    EXPECT_EQ(inside(*s).actorFrame(r, page), c.want) << c.name;
  }
}

TEST(ActorPixels, DrawnBackAlongTheStep) {
  // Steps 0 and 33 lie outside 1 to 32 and move nothing; step 32 is in range, but its offset is 0.
  // Without a slide, a step of 8 moves nothing either.
  struct Case {
    int slide;  // 0 south, 1 west, 2 east, 3 north; -1 none
    int step;
    Point want;
  } cases[] = {{2, 8, {136, 160}},  {0, 8, {160, 136}}, {1, 24, {168, 160}}, {3, 16, {160, 176}},
               {-1, 8, {160, 160}}, {2, 0, {160, 160}}, {2, 33, {160, 160}}, {2, 32, {160, 160}}};
  auto s = NewScenario(Location{});
  for (auto c : cases) {
    liveRecord r{};
    r[recX] = 5;
    r[recY] = 5;
    r[recStep] = static_cast<std::uint8_t>(c.step);
    // actorPixels tests the slide bytes for non-zero alone; the distance comes from recStep.
    if (c.slide >= 0) r[recSlide + c.slide] = static_cast<std::uint8_t>(c.step);
    EXPECT_EQ(inside(*s).actorPixels(r), c.want) << c.slide << " " << c.step;
  }
}

TEST(Actors, FiguresBoxesAndVehicles) {
  KelmoMap map;
  map.characters = {100, 101, 102, 103};
  KelmoTileProperties props;
  props.attributes[1] = attrGround;
  map.tileAt[{3, 3}] = 1;
  // Sprite 0x80 | 1 is frame 1 of the third sheet, 102, and 0x41 is frame 1 of the second, 101.
  // Animation 1 keeps these frames off the clock. Slot 7 must appear in neither list.
  map.events = {
      KelmoEvent{
          .slot = 0, .x = 2, .y = 2, .pages = {KelmoPage{.sprite = 0x80 | 1, .animation = 1, .priority = 2}}},
      KelmoEvent{.slot = 4, .x = 1, .y = 1, .pages = {KelmoPage{.sprite = 0}}},  // no figure, still an event
      KelmoEvent{.slot = 5, .x = 3, .y = 3, .pages = {KelmoPage{.sprite = 0x41, .animation = 1}}},
      KelmoEvent{.slot = 6, .x = 30, .y = 3, .pages = {KelmoPage{.sprite = 1}}},  // outside the map
      KelmoEvent{.slot = 7, .x = 4, .y = 4, .pages = {KelmoPage{.condition = 7}}},
  };
  testkit::KelmoSave save = saveOn(1, 0, 0);
  save.place.raw[984] = 40;  // ship sheet 40, frame 2, on map 1 at (5, 6)
  save.place.raw[986] = 2;
  save.place.raw[987] = 1;
  save.place.raw[989] = 5;
  save.place.raw[990] = 6;
  save.place.raw[991] = 41;  // airship elsewhere
  save.place.raw[994] = 2;
  Play p = enterPlay(save, map, props);
  ASSERT_TRUE(p.entered.ok());
  Scenario& s = *p.s;

  // The figure passed in must stay at the front, since Actors appends to the list it gets.
  auto actors = s.Actors({Actor{.EventID = 99}});
  ASSERT_EQ(actors.size(), 4u);
  EXPECT_EQ(actors[0].EventID, 99);
  EXPECT_EQ(actors[1],
            (Actor{.Pixels = {64, 64}, .Sheet = 102, .Frame = 1, .Above = true, .cover = 5, .EventID = 1}));
  EXPECT_EQ(actors[2], (Actor{.Pixels = {96, 96}, .Sheet = 101, .Frame = 1, .cover = 7, .EventID = 6}));
  // The ship comes after the events. Tile (5, 6) is pixel (160, 192), and the saved frame 2 plus 8
  // is 10 at clock 0.
  EXPECT_EQ(actors[3], (Actor{.Pixels = {160, 192}, .Sheet = 40, .Frame = 10, .cover = 7}));

  // Step 32 still counts as walking, although its offset is 0; the box below therefore stays at
  // (96, 96).
  inside(s).record(5)[recStep] = 32;
  inside(s).record(5)[recSlide + 2] = 32;
  EXPECT_TRUE(s.Actors({})[1].Walking);

  // Event 5 has a box but no figure: EventBoxes does not ask for a sprite.
  auto boxes = s.EventBoxes({});
  EXPECT_EQ(boxes, (std::vector<EventBox>{{{64, 64}, 1}, {{32, 32}, 5}, {{96, 96}, 6}}));

  // The ship animates; in the airship every vehicle is only hidden outside the map.
  scenarioProbe::clock(s).reset(18);
  // Clock 18 gives phase 1, so the frame is 2 + 8 + 1.
  EXPECT_EQ(inside(s).parkedVehicles(p.map, std::vector<Actor>{})[0].Frame, 11);
  inside(s).saved[savedVehicle] = aboard;
  // This puts the airship on map 1 at (0, 0), so that both vehicles are listed, ship first.
  base::PutU16(inside(s).saved, savedAirship, 1);
  inside(s).saved[savedAirship + 2] = 0;
  inside(s).saved[savedAirship + 3] = 0;
  auto parked = inside(s).parkedVehicles(p.map, std::vector<Actor>{});
  ASSERT_EQ(parked.size(), 2u);
  EXPECT_EQ(parked[0].cover, coveredOutside | coveredByBridge);
  // The airship's frame is 0 + 8 even at clock 18, because the phase is added for the ship alone.
  EXPECT_EQ(parked[1], (Actor{.Pixels = {0, 0}, .Sheet = 41, .Frame = 8, .cover = coveredOutside}));

  // Of the three boxes, that of event 1 goes.
  inside(s).eraseActor(0);
  EXPECT_EQ(s.EventBoxes({}).size(), 2u);
}

TEST(Actors, NothingWithoutAField) {
  testkit::KelmoWork work;
  work.AddMap(1, KelmoMap{});  // no tile properties: the field cannot be built
  Play p = enterPlay(saveOn(1, 0, 0), work);
  EXPECT_FALSE(p.entered.ok());
  // Actors hands back its list unchanged, and Parts shows the whole figure, even at a negative
  // position.
  EXPECT_EQ(p.s->Actors({Actor{}}).size(), 1u);
  EXPECT_EQ(p.s->EventBoxes({}).size(), 0u);
  EXPECT_EQ(p.s->Parts(Actor{.Pixels = {-7, 3}}, {}), (std::vector<Rect>{{{0, 0}, {32, 32}}}));
}

TEST(Parts, VisibleCells) {
  // A 4 x 4 map: tile 1 covers figures, tile 2 is a bridge.
  KelmoMap map;
  map.size = 4;
  map.tileAt[{1, 0}] = 1;
  map.tileAt[{1, 1}] = 2;
  KelmoTileProperties props;
  props.attributes[1] = attrOverlay;
  props.attributes[2] = attrBridge;
  Play p = enterPlay(saveOn(1, 0, 0), map, props);
  ASSERT_TRUE(p.entered.ok());
  // The same map is entered twice, so that the cases can differ in wrapping alone.
  KelmoMap round = map;
  round.wraps = true;
  Play w = enterPlay(saveOn(1, 0, 0), round, props);
  ASSERT_TRUE(w.entered.ok());

  // Cells are expected row by row, from left to right. At X -8 the figure touches column -1:
  // without wrapping that is outside, and cover 4 hides its first 8 pixels; with wrapping it is
  // column 3, so nothing is hidden. X 160 is column 5, which wraps to the covering tile in column
  // 1. Cover 5 lacks the bridge bit, so that figure shows on the bridge.
  struct Case {
    const char* name;
    bool wrapping;
    Point at;
    std::uint8_t cover;
    std::vector<Rect> want;
  } cases[] = {
      {"on a tile", false, {64, 64}, 7, {{{0, 0}, {32, 32}}}},
      {"halfway across", false, {80, 64}, 7, {{{0, 0}, {16, 32}}, {{16, 0}, {32, 32}}}},
      {"off both axes",
       false,
       {72, 72},
       0,
       {{{0, 0}, {24, 24}}, {{24, 0}, {32, 24}}, {{0, 24}, {24, 32}}, {{24, 24}, {32, 32}}}},
      {"under a covering tile", false, {32, 0}, 1, {}},
      {"a covering tile, not covered by it", false, {32, 0}, 6, {{{0, 0}, {32, 32}}}},
      {"on the bridge", false, {32, 32}, 2, {}},
      {"level 0 on the bridge", false, {32, 32}, 5, {{{0, 0}, {32, 32}}}},
      {"partly outside", false, {-8, 0}, 4, {{{8, 0}, {32, 32}}}},
      {"outside, not hidden there", false, {-8, 0}, 3, {{{0, 0}, {8, 32}}, {{8, 0}, {32, 32}}}},
      {"wrapping: left of the map is its right edge",
       true,
       {-8, 32},
       4,
       {{{0, 0}, {8, 32}}, {{8, 0}, {32, 32}}}},
      {"wrapping: a covering tile seen across the edge", true, {160, 0}, 1, {}},
  };
  for (const auto& c : cases) {
    Scenario& s = c.wrapping ? *w.s : *p.s;
    EXPECT_EQ(s.Parts(Actor{.Pixels = c.at, .cover = c.cover}, {}), c.want) << c.name;
  }
}

}  // namespace
}  // namespace kelmo
