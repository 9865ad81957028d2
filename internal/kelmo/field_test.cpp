/*
 * Checks how a scenario enters a map and then keeps its figures: their live records, who stands
 * where on each level, what blocks the player and which page shows. The tests build small maps,
 * tile properties and saves in memory, go through LoadScenario and EnterMap as the game does, and
 * read the results through inside(s). scenarioProbe sets up states that are awkward to reach by
 * play, such as one slot standing on both levels. The figure tests expect exact tiles and slots,
 * so a change of the fixture's positions must be carried into the expectations.
 */
#include "internal/kelmo/field.h"

#include <gtest/gtest.h>

#include "internal/kelmo/scenario.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/walk.h"
#include "internal/testkit/kelmo_map.h"
#include "internal/testkit/kelmo_party.h"
#include "internal/testkit/testkit.h"

namespace kelmo {
namespace {

using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;
using testkit::KelmoSave;
using testkit::KelmoTileProperties;

// What a test holds after entering a map. The walk belongs to the scenario and must not be used
// after s is gone; it stays null when entry fails, and entered then holds the error.
struct Play {
  std::shared_ptr<base::MemoryView> work;
  std::unique_ptr<Scenario> s;
  Map map;
  Walk* walk = nullptr;  // the scenario's own
  base::Status entered;
};

// Loads the save, then enters the map it names, with draws as the scenario's random numbers. A
// failed entry is left in entered for the test to judge, while a save or map that does not load is
// a failure of the test itself.
Play enter(const KelmoSave& save, const KelmoMap& src, const KelmoTileProperties& props,
           std::vector<int> draws = {}) {
  Play p;
  testkit::KelmoWork work;
  work.AddMap(save.place.map, src).AddProperties(src.tileset, props);
  p.work = work.View();
  base::MemoryView saves;
  saves.Add("SAVE1.DAT", save.Bytes());
  auto s = LoadScenario(saves, "SAVE1.DAT");
  EXPECT_TRUE(s.has_value()) << s.error().Message();
  p.s = std::move(s).value();
  p.s->SetAssets(p.work);
  auto rand = std::make_shared<testkit::ScriptedRand>(std::move(draws));
  // The closure owns the draws through a shared pointer, so they outlive this function and copies
  // of the closure continue one sequence instead of each starting over.
  p.s->SetRand([rand](int n) { return rand->AsRand()(n); });
  auto m = LoadMap(*p.work, save.place.map);
  EXPECT_TRUE(m.has_value()) << m.error().Message();
  p.map = *m;
  auto w = p.s->EnterMap(p.map);
  if (w.has_value()) {
    p.walk = scenarioProbe::walk(*p.s);
  } else {
    p.entered = w.error();
  }
  return p;
}

KelmoSave saveAt(int map, int x, int y, std::uint8_t facing = 2) {
  KelmoSave save;
  save.place.map = map;
  save.place.x = static_cast<std::uint8_t>(x);
  save.place.y = static_cast<std::uint8_t>(y);
  save.place.facing = facing;
  // A revision no test map has, so the save's (empty) event records stay out of the field.
  save.place.raw[3360] = 0xEE;
  save.place.raw[3361] = 0xEE;
  return save;
}

KelmoPage shown(std::uint16_t sprite = 1) { return KelmoPage{.sprite = sprite}; }

// The limit is 160 tiles each way, not the map's own size: (30,0) and (159,159) pass on a map of
// size 20, while (160,0) fails even at size 255. A refused place leaves the scenario without a
// field.
TEST(EnterMap, ChecksThePlaceWhateverTheMapSize) {
  struct Case {
    int size;
    int x, y;
    std::string want;
  } cases[] = {
      {20, 160, 0, "saved player position (160,0) is outside map 3"},
      {255, 160, 0, "saved player position (160,0) is outside map 3"},
      {255, 0, 200, "saved player position (0,200) is outside map 3"},
      {20, 30, 0, ""},
      {20, 159, 159, ""},
  };
  for (const auto& c : cases) {
    KelmoMap src;
    src.size = c.size;
    Play p = enter(saveAt(3, c.x, c.y), src, {});
    EXPECT_EQ(p.entered.ok() ? "" : p.entered.error().Message(), c.want);
    if (c.want.empty()) {
      ASSERT_TRUE(p.walk);
      EXPECT_EQ(p.walk->Tile(), (Point{c.x, c.y}));
      EXPECT_EQ(p.walk->Facing(), South);
    } else {
      EXPECT_FALSE(inside(*p.s).field);
    }
  }
}

// Loading accepts the facing of 0; it is EnterMap that refuses it.
TEST(EnterMap, RefusesANewGameWithoutFacing) {
  testkit::KelmoPlayerFile file;
  file.place.facing = 0;
  testkit::KelmoWork work;
  work.Add("DAT_RPG/PLAYER.DAT", file.Bytes()).AddMap(0, KelmoMap{}).AddProperties(0, {});
  auto s = LoadNewScenario(work.View());
  ASSERT_TRUE(s.has_value());
  auto m = LoadMap(*work.View(), 0);
  ASSERT_TRUE(m.has_value());
  auto w = (*s)->EnterMap(*m);
  ASSERT_FALSE(w.has_value());
  EXPECT_EQ(w.error().Message(), "invalid initial facing 0");
}

// Tileset 9 has no properties among the work files, so the map itself loads but cannot be entered.
// Blocks must still answer without a field, and answers false.
TEST(EnterMap, NeedsTheTileProperties) {
  KelmoMap src;
  src.tileset = 9;
  KelmoSave save = saveAt(1, 0, 0);
  testkit::KelmoWork work;
  work.AddMap(1, src);
  base::MemoryView saves;
  saves.Add("SAVE1.DAT", save.Bytes());
  auto s = LoadScenario(saves, "SAVE1.DAT");
  ASSERT_TRUE(s.has_value());
  (*s)->SetAssets(work.View());
  auto m = LoadMap(*work.View(), 1);
  auto w = (*s)->EnterMap(*m);
  ASSERT_FALSE(w.has_value());
  EXPECT_TRUE(base::Is(w.error(), base::ErrNotExist));
  EXPECT_FALSE((*s)->Blocks(Point{0, 0}));
}

TEST(FieldState, LiveRecordsFromTheMap) {
  KelmoMap src;
  src.size = 8;
  src.tileAt[{1, 1}] = 1;  // ground
  src.tileAt[{2, 1}] = 2;  // stairs
  KelmoTileProperties props;
  props.attributes[1] = attrGround;
  props.attributes[2] = attrStairs;
  src.events = {
      KelmoEvent{.slot = 0, .x = 1, .y = 1, .header = {{2, 0}, {5, 99}, {17, 0x55}}, .pages = {shown()}},
      KelmoEvent{.slot = 7, .x = 2, .y = 1, .header = {{2, 32}}, .pages = {shown()}},
      KelmoEvent{.slot = 9, .x = 0, .y = 0, .header = {{2, 32}}, .pages = {KelmoPage{.condition = 7}}},
      KelmoEvent{.slot = 12, .x = 20, .y = 0, .header = {{2, 7}}, .pages = {shown()}},
  };
  // A listed event too close to the end of the data for a record of its own.
  src.extraEventData = base::Bytes(21, 0);
  // The extra data is 21 bytes, one short of a live record's 22, so slot 200 is listed in the
  // index and still gets no record.
  src.index[200] = static_cast<std::uint16_t>(4 * 98 + 4 * 4 * 2);
  // The draws are used up in slot order, one for each event's delay: 0, 39, 5 and 17 become 10,
  // 49, 15 and 27 for slots 0, 7, 9 and 12.
  Play p = enter(saveAt(1, 5, 5), src, props, {0, 39, 5, 17});
  ASSERT_TRUE(p.entered.ok()) << p.entered.error().Message();
  Scenario& s = *p.s;

  auto r0 = inside(s).record(0);
  ASSERT_FALSE(r0.empty());
  EXPECT_EQ(r0[recLevel], 32);  // from the ground tile it starts on
  // The random delay replaces the 99 that the header holds at this offset.
  EXPECT_EQ(r0[recDelay], 10);  // random(40) + 10
  EXPECT_EQ(r0[17], 0x55);
  EXPECT_EQ(r0[recPage], 1);
  EXPECT_EQ(r0[recActive], 1);
  EXPECT_EQ(inside(s).record(7)[recDelay], 49);
  EXPECT_EQ(inside(s).record(7)[recLevel], 32);  // stairs carry the ground bit
  EXPECT_EQ(inside(s).record(9)[recDelay], 15);
  EXPECT_EQ(inside(s).record(9)[recPage], 0);
  EXPECT_EQ(inside(s).record(9)[recActive], 0);
  EXPECT_EQ(inside(s).record(12)[recLevel], 7);  // outside the map the header's level stays
  EXPECT_EQ(inside(s).record(12)[recDelay], 27);
  // A slot without a record gives an empty span rather than an error, also for a negative number,
  // so callers test for empty before they index.
  EXPECT_TRUE(inside(s).record(200).empty());
  EXPECT_TRUE(inside(s).record(250).empty());
  EXPECT_TRUE(inside(s).record(-1).empty());
  EXPECT_TRUE(inside(s).record(3).empty());

  // Grid 1 is the ground level, so slot 0 is found there and not in grid 0. Slot 9 has a record
  // but no page that holds, so it occupies no tile, and a point off the map reads as -1.
  EXPECT_EQ(inside(s).field->occupant(1, Point{1, 1}), 0);
  EXPECT_EQ(inside(s).field->occupant(0, Point{1, 1}), -1);
  EXPECT_EQ(inside(s).field->occupant(1, Point{2, 1}), 7);
  EXPECT_EQ(inside(s).field->occupant(1, Point{0, 0}), -1);
  EXPECT_EQ(inside(s).field->occupant(0, Point{-1, 0}), -1);
}

// Entering the map that is already entered keeps the records and the walk and moves the player to
// the scenario's tile. A map decoded anew counts as another one, even from the same bytes, and its
// records start over.
TEST(FieldState, SameMapKeepsRecordsAndAReloadResetsThem) {
  KelmoMap src;
  src.events = {KelmoEvent{.slot = 3, .x = 1, .y = 1, .pages = {shown()}}};
  Play p = enter(saveAt(2, 4, 4), src, {});
  ASSERT_TRUE(p.entered.ok());
  // A value the map's data does not hold, so that 9 later means the record was kept and 1 that it
  // was rebuilt.
  inside(*p.s).record(3)[recX] = 9;
  p.s->Tile = Point{6, 6};
  auto again = p.s->EnterMap(p.map);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(inside(*p.s).record(3)[recX], 9);
  EXPECT_EQ(again.value(), p.walk);
  EXPECT_EQ(p.walk->Tile(), (Point{6, 6}));

  auto reloaded = LoadMap(*p.work, 2);
  ASSERT_TRUE(reloaded.has_value());
  auto fresh = p.s->EnterMap(*reloaded);
  ASSERT_TRUE(fresh.has_value());
  EXPECT_EQ(inside(*p.s).record(3)[recX], 1);
  // The fresh walk stands where the scenario does, on the map of the new field.
  ASSERT_EQ(fresh.value(), scenarioProbe::walk(*p.s));
  EXPECT_EQ(fresh.value()->Tile(), (Point{6, 6}));
  EXPECT_FALSE(fresh.value()->Stepping());
  // The save faces 2, which is south, and y grows southward, so from (6,6) the tile ahead is
  // (6,7).
  EXPECT_EQ(fresh.value()->Ahead(), (Point{6, 7}));
}

TEST(FieldState, SavedRecordsComeBackOnlyForTheSameRevision) {
  KelmoMap src;
  src.revision = 0x0102;
  src.events = {KelmoEvent{.slot = 0, .x = 1, .y = 1, .pages = {shown()}},
                KelmoEvent{.slot = 130, .x = 2, .y = 2, .pages = {shown()}}};
  for (int revision : {0x0102, 0x0103}) {
    KelmoSave save = saveAt(4, 8, 8);
    // The save holds the revision low byte first: 0x0102 is stored as 02 01. The second round
    // differs from the map by one, and the map's own records must win over the saved ones.
    save.place.raw[3360] = static_cast<std::uint8_t>(revision);
    save.place.raw[3361] = static_cast<std::uint8_t>(revision >> 8);
    // Slot 0 moved to (5, 6) and erased; slot 130 shown at (7, 3).
    const int r0 = 3612, r130 = 3612 + 18 * 130;
    // Saved records lie 18 bytes apart in slot order, so slot 130 begins at 3612 + 2340 = 5952. A
    // high slot shows up a wrong distance that slot 0 would hide.
    save.place.raw[r0 + recX] = 5;
    save.place.raw[r0 + recY] = 6;
    save.place.raw[r0 + recPage] = pageErased;
    save.place.raw[r130 + recX] = 7;
    save.place.raw[r130 + recY] = 3;
    save.place.raw[r130 + recPage] = 1;
    save.place.raw[r130 + recActive] = 1;
    // Offset 17 is the last byte a save keeps, so it proves that the whole record comes back.
    save.place.raw[r130 + 17] = 0x44;
    Play p = enter(save, src, {});
    ASSERT_TRUE(p.entered.ok());
    Scenario& s = *p.s;
    if (revision == 0x0102) {
      EXPECT_EQ(inside(s).record(0)[recX], 5);
      EXPECT_EQ(inside(s).record(0)[recPage], pageErased);
      // An erased figure gets its saved position back but takes up no tile there.
      EXPECT_EQ(inside(s).field->occupant(0, Point{5, 6}), -1);
      EXPECT_EQ(inside(s).record(130)[recX], 7);
      EXPECT_EQ(inside(s).record(130)[17], 0x44);
      EXPECT_EQ(inside(s).field->occupant(0, Point{7, 3}), 130);
      EXPECT_EQ(inside(s).field->occupant(0, Point{2, 2}), -1);
    } else {
      EXPECT_EQ(inside(s).record(0)[recX], 1);
      EXPECT_EQ(inside(s).record(0)[recPage], 1);
      EXPECT_EQ(inside(s).record(130)[recX], 2);
      EXPECT_EQ(inside(s).field->occupant(0, Point{2, 2}), 130);
    }
  }
}

TEST(FieldState, BlockingAcrossLevels) {
  // Tile 1 bridge, 2 stairs, 3 ground, 0 upper; one figure in the middle of the map.
  KelmoTileProperties props;
  props.attributes[1] = attrBridge;
  props.attributes[2] = attrStairs;
  props.attributes[3] = attrGround;
  struct Case {
    std::uint8_t tile;
    std::uint8_t eventLevel;
    std::uint8_t playerLevel;
    std::uint8_t priority;
    bool blocks;
  } cases[] = {
      {1, 32, 32, 0, true}, {1, 32, 0, 0, false}, {1, 0, 0, 0, true},   {1, 0, 32, 0, false},
      {2, 32, 0, 0, true},  {2, 32, 32, 0, true}, {2, 0, 32, 0, false}, {3, 32, 0, 0, true},
      {3, 0, 32, 0, false}, {0, 0, 32, 0, true},  {0, 32, 0, 0, false}, {3, 32, 32, 1, false},
      {1, 32, 96, 0, true},
  };
  // On the bridge a figure blocks when it is on the player's level, and 96 counts as ground
  // because it holds the 32 bit. On the other tiles the figure's level is held against the tile
  // and the player's does not matter: on stairs and ground a figure at 32 blocks, on an upper tile
  // one at 0. A figure with priority 1 does not block.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "tile " << int(c.tile) << " event " << int(c.eventLevel) << " player "
                                    << int(c.playerLevel) << " priority " << int(c.priority));
    KelmoMap src;
    src.tileAt[{5, 5}] = c.tile;
    src.events = {
        KelmoEvent{.slot = 4, .x = 5, .y = 5, .pages = {KelmoPage{.sprite = 1, .priority = c.priority}}}};
    Play p = enter(saveAt(1, 0, 0), src, props);
    ASSERT_TRUE(p.entered.ok());
    Scenario& s = *p.s;
    // The figure leaves its tile before its level changes, because occupancy is kept by the
    // record's level; changed in place, it would leave a stale entry behind in the old grid.
    // refreshActors then shows it again on the new level.
    inside(s).withdrawActor(4);
    inside(s).record(4)[recLevel] = c.eventLevel;
    inside(s).refreshActors();
    inside(s).level = c.playerLevel;
    EXPECT_EQ(inside(s).blockingActor(Point{5, 5}), c.blocks);
    EXPECT_EQ(s.Blocks(Point{5, 5}), c.blocks);
    EXPECT_FALSE(inside(s).blockingActor(Point{5, 6}));
  }
}

// A slot can stand in both grids at once, as a figure stepping onto stairs does. Vacating clears
// the ground entry in either case, and the upper one here just when the clearsBothLevels quirk is
// on.
TEST(FieldState, VacatingBothLevels) {
  for (bool both : {false, true}) {
    KelmoMap src;
    src.events = {KelmoEvent{.slot = 2, .x = 3, .y = 3, .pages = {shown()}}};
    Play p = enter(saveAt(1, 0, 0), src, {});
    fieldActors& f = *inside(*p.s).field;
    scenarioProbe::clearBothLevels(*p.s, both);
    scenarioProbe::putOccupant(*p.s, 0, {3, 3}, 2);
    scenarioProbe::putOccupant(*p.s, 1, {3, 3}, 2);
    f.vacate(2, Point{3, 3});
    EXPECT_EQ(f.occupant(1, Point{3, 3}), -1);
    EXPECT_EQ(f.occupant(0, Point{3, 3}), both ? -1 : 2);
  }
}

// The expected facings follow sprite / 8 % 4, where 0, 1, 2 and 3 give 8, 6, 2 and 4. For 0x5F
// that is 95 / 8 = 11, 11 % 4 = 3, so 4.
TEST(FieldState, FirstFacingFromTheSprite) {
  struct Case {
    std::uint16_t sprite;
    std::uint8_t facing;
  } cases[] = {{0x01, 8}, {0x08, 6}, {0x10, 2}, {0x18, 4}, {0x5F, 4}, {0x50, 2}};
  for (auto c : cases) {
    KelmoMap src;
    src.events = {KelmoEvent{.slot = 0, .x = 1, .y = 1, .pages = {shown(c.sprite)}}};
    Play p = enter(saveAt(1, 0, 0), src, {});
    EXPECT_EQ(inside(*p.s).record(0)[recFacing], c.facing) << c.sprite;
  }
}

TEST(FieldState, PageChangesRefreshTheRecord) {
  KelmoMap src;
  src.events = {KelmoEvent{.slot = 1,
                           .x = 2,
                           .y = 2,
                           .header = {{recFacing, 6}},
                           .pages = {KelmoPage{.sprite = 0x10, .animation = 1},
                                     KelmoPage{.condition = 1, .flag = 8, .sprite = 0x18}}}};
  Play p = enter(saveAt(1, 0, 0), src, {});
  Scenario& s = *p.s;
  // This span views the live record itself, so the checks after each refreshActors read the new
  // values through it.
  auto r = inside(s).record(1);
  EXPECT_EQ(r[recPage], 1);
  EXPECT_EQ(r[recFacing], 6);  // a header facing is kept when first shown
  EXPECT_EQ(r[recAnimate], 2);
  EXPECT_EQ(r[recRedraw], 2);

  // Cleared so that the 2 expected below can come only from the page change.
  r[recRedraw] = 0;
  inside(s).Flags[8] = true;
  inside(s).refreshActors();
  EXPECT_EQ(r[recPage], 2);
  // Sprite 0x18 gives 24 / 8 % 4 = 3, so facing 4. The header's 6 counts when the figure first
  // shows, not on later page changes.
  EXPECT_EQ(r[recFacing], 4);  // reset, then from the new sprite
  EXPECT_EQ(r[recAnimate], 1);
  EXPECT_EQ(r[recRedraw], 2);
  EXPECT_EQ(inside(s).field->occupant(0, Point{2, 2}), 1);

  inside(s).Flags[8] = false;
  src.events[0].pages[0].condition = 7;
  Map none = *decodeMap(src.Bytes());
  // Same records, no page now holds.
  scenarioProbe::replaceTerrain(s, none);
  // Flag 8 is off again and page 1 now has a condition that does not hold, so no page is left: the
  // page falls to 0 and the tile is freed.
  inside(s).refreshActors();
  EXPECT_EQ(r[recPage], 0);
  EXPECT_EQ(r[recActive], 0);
  EXPECT_EQ(inside(s).field->occupant(0, Point{2, 2}), -1);
}

TEST(FieldState, EraseWithdrawPlaceSwap) {
  KelmoMap src;
  src.events = {KelmoEvent{.slot = 1, .x = 2, .y = 2, .pages = {shown()}},
                KelmoEvent{.slot = 2, .x = 4, .y = 4, .header = {{2, 32}}, .pages = {shown()}},
                KelmoEvent{.slot = 3, .x = 6, .y = 6, .pages = {shown()}}};
  KelmoTileProperties props;
  props.attributes[0] = attrGround;
  Play p = enter(saveAt(1, 0, 0), src, props);
  Scenario& s = *p.s;
  fieldActors& f = *inside(s).field;

  // Erasing outlasts a refresh: page 9 keeps the figure away although its first page still holds.
  // A withdrawn figure, in contrast, comes back with the next refresh.
  inside(s).eraseActor(1);
  inside(s).refreshActors();
  EXPECT_EQ(inside(s).record(1)[recPage], pageErased);
  EXPECT_EQ(inside(s).record(1)[recActive], 0);
  EXPECT_EQ(f.occupant(1, Point{2, 2}), -1);

  // The swap has to exchange the occupancy of both tiles along with the positions in the records,
  // and both figures keep showing their page.
  inside(s).swapActors(2, 3);
  EXPECT_EQ(inside(s).record(2)[recX], 6);
  EXPECT_EQ(inside(s).record(3)[recX], 4);
  EXPECT_EQ(f.occupant(1, Point{6, 6}), 2);
  EXPECT_EQ(f.occupant(1, Point{4, 4}), 3);
  EXPECT_EQ(inside(s).record(2)[recPage], 1);

  // Placing onto an occupied tile withdraws the figure there; it shows again at once, where it stood.
  inside(s).placeActor(3, Point{6, 6});
  EXPECT_EQ(inside(s).record(3)[recX], 6);
  EXPECT_EQ(inside(s).record(3)[recPage], 1);
  inside(s).placeActor(3, Point{20, 0});  // outside: nothing
  EXPECT_EQ(inside(s).record(3)[recX], 6);
  inside(s).swapActors(3, 9);  // no record in 9: nothing
  EXPECT_EQ(inside(s).record(3)[recX], 6);
  // Slots without a record must be ignored; these two calls pass by not failing.
  inside(s).eraseActor(249);
  inside(s).withdrawActor(-4);
}

TEST(FieldState, ActorsAtByLevel) {
  KelmoTileProperties props;
  props.attributes[2] = attrStairs;
  KelmoMap src;
  src.tileAt[{3, 3}] = 2;
  src.events = {KelmoEvent{.slot = 5, .x = 1, .y = 1, .pages = {shown()}},
                KelmoEvent{.slot = 6, .x = 1, .y = 1, .pages = {shown()}},
                KelmoEvent{.slot = 7, .x = 3, .y = 3, .pages = {shown()}}};
  KelmoSave save = saveAt(1, 0, 0);
  Play p = enter(save, src, props);
  Scenario& s = *p.s;
  // Both events start on the same tile, so the grids are filled by hand to put slot 5 on the upper
  // level and slot 6 on the ground.
  scenarioProbe::putOccupant(s, 0, {1, 1}, 5);
  scenarioProbe::putOccupant(s, 1, {1, 1}, 6);
  inside(s).level = levelRaised;
  // The figure on the player's own level comes first. Callers try the first slot before the
  // second, so this order decides whose event starts.
  EXPECT_EQ(inside(s).actorsAt(Point{1, 1}), std::make_pair(5, 6));
  inside(s).level = levelGround;
  EXPECT_EQ(inside(s).actorsAt(Point{1, 1}), std::make_pair(6, 5));
  inside(s).level = levelRaised;
  scenarioProbe::putOccupant(s, 1, {3, 3}, 7);
  // On stairs one figure can fill both places of the pair, so callers have to cope with the same
  // slot twice.
  EXPECT_EQ(inside(s).actorsAt(Point{3, 3}), std::make_pair(7, 7));
  EXPECT_EQ(inside(s).actorsAt(Point{-1, 3}), std::make_pair(-1, -1));
  // The parked ship hides what stands on its tile.
  base::PutU16(inside(s).saved, savedShip, 1);
  // The ship's place is its map number as a u16, followed by its tile, here map 1 and (1,1).
  inside(s).saved[savedShip + 2] = 1;
  inside(s).saved[savedShip + 3] = 1;
  EXPECT_EQ(inside(s).actorsAt(Point{1, 1}), std::make_pair(-1, -1));
}

}  // namespace
}  // namespace kelmo
