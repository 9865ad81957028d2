/*
 * Checks how screens map to banks, how a crossing succeeds or is undone, and how loadScreen and
 * savePositions carry figures between the events and the object slots. The tests build a small
 * work, prepare a game from it, set the task's inner state through inside(t) and compare that
 * state afterwards. Crossings run as a script inside the game, so they are driven by updates; the
 * other calls are made directly on the task.
 */
#include <gtest/gtest.h>

#include "internal/classic/logic_task.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/classic_work.h"

namespace classic {
namespace {

// Screen 300 is row 9, column 12 of a grid 32 screens wide. A bank covers 8 by 8 screens, so it
// lies in bank 1 * 4 + 1 = 5, at index 1 * 8 + 4 = 12.
TEST(Banks, ScreenToBankAndIndex) {
  struct {
    int screen, bank, index;
  } cases[] = {{9, 1, 1}, {300, 5, 12}, {1023, 15, 63}};
  for (const auto& c : cases) {
    EXPECT_EQ(bankOf(c.screen), c.bank) << c.screen;
    EXPECT_EQ(screenInMap(c.screen), c.index) << c.screen;
  }
}

// Runs one crossing to its end; the updates it took.
int crossing(Game& g, Direction d) {
  EXPECT_TRUE(engineSide::start(g, [d](logicTask& t) { inside(t).cross(d); }).ok());
  // The update that returns false is not counted, so a refused crossing gives 0.
  int updates = 0;
  while (g.Update(Input{})) ++updates;
  EXPECT_TRUE(g.Err().ok()) << g.Err().Message();
  return updates;
}

TEST(Cross, FollowsTheWorldAndItsWrap) {
  struct {
    std::uint8_t worldLimit;
    int from;
    int x, y;
    Direction d;
    int want;  // the screen after; from when refused
    // Two updates for a column or row of tiles: 20 columns take 40, 12 rows take 24.
    int updates;
  } cases[] = {
      {0, 7, 19, 5, East, 0, 40},        // the world's east edge leads to its west
      {0, 0, 5, 0, North, 7 * 32, 24},   // its top row to its bottom row
      {15, 31, 19, 5, East, 0, 40},      // the whole grid wraps
      {15, 1023, 5, 11, South, 31, 24},  //
      {0, 8, 0, 5, West, 8, 0},          // outside the world: never back into it
      {0, 8, 5, 0, North, 8, 0},         // nor off the grid
      {0, 8, 19, 5, East, 9, 40},        // but on to the next outer screen
  };
  for (const auto& c : cases) {
    auto work = fieldWork();
    work.worldLimit = c.worldLimit;
    auto g = prepared(work.View());
    logicTask& t = engineSide::task(*g);
    inside(t).State.Screen = c.from;
    // loadBank rereads whichever bank the field names, so this has to be set before it.
    inside(t).field.bank = bankOf(c.from);
    ASSERT_TRUE(inside(t).loadBank().ok());
    inside(t).field.objects[0].x = c.x;
    inside(t).field.objects[0].y = c.y;
    // cross works out the landing cell from the player's own direction, not from its argument, so
    // the two have to agree.
    inside(t).field.objects[0].dir = c.d;
    EXPECT_EQ(crossing(*g, c.d), c.updates) << c.from << " " << c.d;
    EXPECT_EQ(inside(t).State.Screen, c.want) << c.from << " " << c.d;
    // When the crossing is refused, want is the starting screen, so this also checks that the bank
    // stayed.
    EXPECT_EQ(inside(t).field.bank, bankOf(c.want));
  }
}

TEST(Cross, OntoWaterOnFootIsUndone) {
  auto work = fieldWork();
  work.SetTile(8, 0, 5, water);  // bank 1's screen 8, where the player would land
  work.SetTile(7, 10, 10, wall);
  work.startScreen = 7;
  auto g = prepared(work.View());
  logicTask& t = engineSide::task(*g);
  inside(t).field.objects[0].x = 19;
  inside(t).field.objects[0].y = 5;
  inside(t).field.objects[0].dir = East;
  inside(t).partyRules.tables.worldLimit = 1;  // 16 screens wide, so East leads to bank 1
  auto buffer = inside(t).field.buffer;
  // Terrain and level are compared as pointers below: the old bank itself has to come back, not an
  // equal one read again.
  auto terrain = inside(t).field.terrain;
  auto level = inside(t).field.level;
  // Updates pass during the slide, so a crossing undone before it takes none.
  EXPECT_EQ(crossing(*g, East), 0);
  EXPECT_EQ(inside(t).State.Screen, 7);
  EXPECT_EQ(inside(t).field.bank, 0);
  EXPECT_EQ(inside(t).field.buffer, buffer);
  EXPECT_EQ(inside(t).field.terrain, terrain);
  EXPECT_EQ(inside(t).field.level, level);
}

TEST(Cross, AfterwardsThePlayerStandsAtTheOppositeEdge) {
  auto work = fieldWork();
  work.events[0] = {testkit::ClassicEvent::At(0, 3, 3, 1, 1)};
  auto g = prepared(work.View());
  logicTask& t = engineSide::task(*g);
  inside(t).loadScreen(true);
  // Moves the figure off its first cell, 3 + 3 * 20 = 63; the last check finds 64 if afterCross
  // saved the new place.
  inside(t).field.objects[1].x = 4;
  inside(t).field.objects[0] = figureAt(0, 5, 0, North);
  inside(t).field.lastEvent = 1;
  inside(t).afterCross(0);
  EXPECT_EQ(inside(t).field.objects[0].x, 5);
  EXPECT_EQ(inside(t).field.objects[0].y, 11);
  EXPECT_EQ(inside(t).field.lastEvent, -1);
  EXPECT_EQ(inside(t).field.level->header(0, 0)[2], 4 + 3 * 20);
}

TEST(LoadScreen, TileFiguresBecomeMapTiles) {
  auto work = fieldWork();
  work.events[0] = {
      testkit::ClassicEvent::At(0, 1, 1, 64),       testkit::ClassicEvent::At(0, 2, 1, 67),
      testkit::ClassicEvent::At(0, 3, 1, 98),       testkit::ClassicEvent::At(1, 4, 1, 64),  // another screen
      testkit::ClassicEvent::At(0, 5, 1, 64, 1),  // a moving tile figure is a figure
      testkit::ClassicEvent::At(0, 6, 1, 63, 0, 3),
  };
  auto g = prepared(work.View());
  logicTask& t = engineSide::task(*g);
  inside(t).loadScreen(true);
  // The player and five figures; the event on screen 1 takes no slot.
  ASSERT_EQ(inside(t).field.count, 6);
  struct {
    int slot, x;
    std::uint8_t figure, tile, flags;
  } want[] = {{1, 1, invisible, 1, 0},
              {2, 2, invisible, 18, 0},
              {3, 3, invisible, 71, 0},
              {4, 5, 64, ground, 1},
              {5, 6, 63, ground, 24}};
  for (const auto& w : want) {
    const object& o = inside(t).field.objects[static_cast<size_t>(w.slot)];
    EXPECT_EQ(o.figure, w.figure) << w.slot;
    EXPECT_EQ(o.x, w.x) << w.slot;
    EXPECT_EQ(o.y, 1);
    EXPECT_EQ(o.dir, South);
    EXPECT_EQ(o.flags, w.flags) << w.slot;
    // Row 1 begins at cell 20. Under the two slots that stay figures the map's ground is left
    // alone.
    EXPECT_EQ(inside(t).field.buffer[static_cast<size_t>(w.x + 20)], w.tile) << w.slot;
    EXPECT_EQ(inside(t).field.shown[static_cast<size_t>(w.x + 20)], w.tile) << w.slot;
  }
  // Slots and events part here: slots 1 to 3 hold events 0 to 2, event 3 is on another screen, so
  // slot 4 holds event 4.
  EXPECT_EQ(inside(t).field.objects[4].event, 4);
}

TEST(LoadScreen, AFullScreenLeavesNoSlotForTheBoat) {
  auto work = fieldWork();
  // Events 0 to 239 fill slots 1 to 240 and event 240, wrapped round to cell 0, finds none left.
  for (int i = 0; i < 241; ++i)
    work.events[0].push_back(testkit::ClassicEvent::At(0, i % 20, i / 20 % 12, 1));
  work.boat = {.screen = 0, .cell = 30, .figure = 9};
  auto g = prepared(work.View());
  logicTask& t = engineSide::task(*g);
  inside(t).loadScreen(true);
  EXPECT_EQ(inside(t).field.count, objectCount);
  EXPECT_EQ(inside(t).field.objects[240].event, 239);
}

TEST(LoadScreen, ParkedVehiclesTakeTheNextSlots) {
  auto work = fieldWork();
  work.events[0] = {testkit::ClassicEvent::At(0, 1, 1, 1)};
  work.boat = {.screen = 0, .cell = 30, .figure = 9};
  work.airship = {.screen = 0, .cell = 31, .figure = 10};
  for (std::uint8_t riding : {OnFoot, OnBoat}) {
    auto g = prepared(work.View());
    logicTask& t = engineSide::task(*g);
    inside(t).State.Vehicle = riding;
    // Without placing, the vehicles still get their places, which come from State: cell 30 is 30 %
    // 20 = 10 across and 30 / 20 = 1 down.
    inside(t).loadScreen(false);
    const object& next = inside(t).field.objects[2];
    if (riding == OnFoot) {
      EXPECT_EQ(inside(t).field.count, 4);
      EXPECT_EQ(next.event, boatEvent);
      EXPECT_EQ(next.figure, 9);
      EXPECT_EQ(next.x, 10);
      EXPECT_EQ(next.y, 1);
    } else {
      EXPECT_EQ(inside(t).field.count, 3);
      EXPECT_EQ(next.event, airshipEvent);
      EXPECT_EQ(next.figure, 10);
    }
  }
}

TEST(LoadScreen, WithoutPlacingFiguresStayWhereTheyAre) {
  auto work = fieldWork();
  work.events[0] = {testkit::ClassicEvent::At(0, 1, 1, 2), testkit::ClassicEvent::At(0, 2, 2, 3),
                    testkit::ClassicEvent::At(0, 3, 3, 70), testkit::ClassicEvent::At(0, 4, 4, 71)};
  work.events[0][1].FlagCondition(1, 9);
  work.events[0][1].pages[1].header[5] = 5;
  auto g = prepared(work.View());
  logicTask& t = engineSide::task(*g);
  inside(t).loadScreen(true);
  inside(t).field.objects[1].x = 7;
  inside(t).field.objects[1].dir = West;
  inside(t).field.objects[2].x = removed;  // erased figures
  inside(t).field.objects[3].x = removed;
  inside(t).State.setFlag(9, true);  // slot 2's page 1 now applies
  // Wipes the tiles of the first load, so the buffer checks see what the second load wrote.
  inside(t).field.buffer.fill(ground);
  inside(t).loadScreen(false);
  EXPECT_EQ(inside(t).field.objects[1].x, 7);
  EXPECT_EQ(inside(t).field.objects[1].dir, West);
  EXPECT_EQ(inside(t).field.objects[2].x, removed);
  // An erased figure still takes the figure of its new page, while its place stays removed.
  EXPECT_EQ(inside(t).field.objects[2].figure, 5);
  EXPECT_EQ(inside(t).field.objects[3].x, removed);
  EXPECT_EQ(inside(t).field.objects[3].figure, 255);
  EXPECT_EQ(inside(t).field.buffer[3 + 3 * 20], ground);
  EXPECT_EQ(inside(t).field.buffer[4 + 4 * 20], pieces[71 - 64]);
}

TEST(SavePositions, OnlyIntoTheLoadedBank) {
  auto work = fieldWork();
  work.events[0] = {testkit::ClassicEvent::At(0, 1, 1, 2), testkit::ClassicEvent::At(0, 2, 2, 3)};
  auto g = prepared(work.View());
  logicTask& t = engineSide::task(*g);
  inside(t).loadScreen(true);
  inside(t).field.objects[1].x = 6;
  inside(t).field.objects[1].y = 4;
  inside(t).field.objects[2].x = removed;
  inside(t).savePositions(8);  // bank 1
  EXPECT_EQ(inside(t).field.level->header(0, 0)[2], 1 + 20);
  // The bank decides, not the screen: screen 1 lies in bank 0 like the figures' screen 0, so the
  // write goes through.
  inside(t).savePositions(1);
  EXPECT_EQ(inside(t).field.level->header(0, 0)[2], 6 + 4 * 20);
  // The erased figure's header keeps its old cell, 42.
  EXPECT_EQ(inside(t).field.level->header(1, 0)[2], 2 + 2 * 20);
}

// A cell byte reaches 255 but the screen has 20 * 12 = 240 cells, so 240 to 255 give a row 12
// below it. Such figures keep their slots and coordinates, yet must change no tile or pixel.
TEST(LoadScreen, FiguresOnRowTwelveAreDrawnNowhere) {
  auto work = fieldWork();
  work.events[0] = {testkit::ClassicEvent::At(0, 5, 12, 1), testkit::ClassicEvent::At(0, 6, 12, 64),
                    testkit::ClassicEvent::At(0, 7, 12, 2, 1)};
  work.boat = {.screen = 0, .cell = 250, .figure = 3};
  auto g = prepared(work.View());
  logicTask& t = engineSide::task(*g);
  inside(t).field.objects[0].x = 7;
  inside(t).field.objects[0].y = 11;
  inside(t).field.shown.fill(water);
  inside(t).loadScreen(true);
  ASSERT_EQ(inside(t).field.count, 5);
  // buffer and shown lie side by side, where a cell past the screen would land unseen by ASan.
  EXPECT_EQ(inside(t).field.buffer, inside(t).field.terrain->Screens[0]);
  // The piece's cell is 6 + 12 * 20 = 246, which is 6 past the buffer's 240 cells; a stray write
  // there would replace this water.
  EXPECT_EQ(inside(t).field.shown[6], water);
  EXPECT_EQ(inside(t).field.objects[1].y, 12);
  EXPECT_EQ(inside(t).field.objects[4].y, 12);
  EXPECT_EQ(inside(t).field.objects[4].event, boatEvent);
  inside(t).draw(0, false);
  // The picture to compare with once the figures on row 12 have been drawn and told to wander.
  Picture without = t.picture();
  inside(t).drawAll();
  inside(t).clock = 100;
  for (int i = 0; i < 5; ++i) inside(t).wander(3);
  EXPECT_EQ(inside(t).move(0, South, OnFoot), atEdge);
  for (int i = 1; i < 5; ++i) inside(t).draw(i, true);
  EXPECT_EQ(t.picture().pixels, without.pixels);
}

}  // namespace
}  // namespace classic
