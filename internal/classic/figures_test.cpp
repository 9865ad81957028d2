/*
 * Checks which picture each figure gets, where it stands during a step, and the picture of the
 * next screen made by arrival. Tests set objects and clock by hand, call the drawing methods and
 * then read the stored views. Where a missing sheet must end the play, the call runs in a started
 * task, so that the error comes out through Update and Err.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "internal/classic/logic_task.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/classic_work.h"
#include "internal/testkit/counting_view.h"

namespace classic {
namespace {

// Gives the address of the frame in the loaded sheet, so a match shows that the view points into
// that sheet and holds no copy. The sheet must have been drawn from before, or at throws.
const Picture* frameOf(logicTask& t, const std::string& sheet, std::size_t n) {
  return &(*inside(t).field.sprites.at(sheet))[n];
}

// The phase changes every 17 updates: clocks 0 to 16 give frame 6 for West, 17 to 33 give frame 7,
// and 34 starts over.
TEST(Draw, ThePlayerAnimatesInItsDirection) {
  auto g = prepared(fieldWork().View());
  logicTask& t = engineSide::task(*g);
  inside(t).field.objects[0] = figureAt(0, 5, 5, West);
  struct {
    int clock;
    std::size_t frame;
  } cases[] = {{0, 6}, {16, 6}, {17, 7}, {33, 7}, {34, 6}};
  for (const auto& c : cases) {
    inside(t).clock = c.clock;
    inside(t).draw(0, false);
    EXPECT_EQ(inside(t).field.objects[0].view.picture.get(), frameOf(t, "CHR00.DAT", c.frame)) << c.clock;
  }
}

// Offsets from the cell at each drawing of a step, clock advancing one update between drawings and
// the stage drawn at every update between.
TEST(Draw, StagesOfAStep) {
  // A tile is 32 pixels in four stages of 8. A smooth walk spreads each 8 over three updates,
  // rounded down: 8 / 3 is 2, 16 / 3 is 5, then 8. A smooth dash does the same with 16, for 5, 10
  // and 16.
  struct {
    const char* name;
    bool smooth;
    std::uint8_t figure;
    int stages;
    std::vector<std::vector<int>> offsets;  // per drawing: the offset at each of 3 updates
  } cases[] = {
      {"a walk", false, 0, 1, {{8, 8, 8}, {16, 16, 16}, {24, 24, 24}}},
      {"a dash", false, 0, 2, {{16, 16, 16}}},
      {"a smooth walk", true, 0, 1, {{2, 5, 8}, {10, 13, 16}, {18, 21, 24}}},
      {"a smooth dash", true, 0, 2, {{5, 10, 16}}},
      {"a tile figure never glides", true, 64, 1, {{8, 8, 8}, {16, 16, 16}, {24, 24, 24}}},
  };
  for (const auto& c : cases) {
    auto g = prepared(fieldWork().View());
    if (c.smooth) g->SmoothCharacterWalk();
    logicTask& t = engineSide::task(*g);
    inside(t).field.count = 2;
    // Characters are tested as the player, whom drawWalk always draws by direction, and the tile
    // figure as an ordinary object.
    int index = c.figure < firstPiece ? 0 : 1;
    object& o = inside(t).field.objects[static_cast<size_t>(index)];
    o = figureAt(c.figure, 5, 5, East, 1);
    inside(t).clock = 0;
    for (const auto& drawing : c.offsets) {
      EXPECT_FALSE(inside(t).drawWalk(index, 3, c.stages, false)) << c.name;
      for (int offset : drawing) {
        EXPECT_EQ(o.view.position(inside(t).clock).x, 32 * 5 + offset) << c.name << " at " << inside(t).clock;
        EXPECT_EQ(o.view.position(inside(t).clock).y, 32 * 5) << c.name;
        ++inside(t).clock;
      }
    }
    EXPECT_TRUE(inside(t).drawWalk(index, 3, c.stages, false)) << c.name;
    EXPECT_EQ(o.x, 6) << c.name;
    EXPECT_EQ(o.step, 0) << c.name;
    // Two updates later, because a smooth last stage is still gliding at the clock of its drawing;
    // on its third update it reaches the full tile.
    EXPECT_EQ(o.view.position(inside(t).clock + 2).x, 32 * 6) << c.name;
  }
}

TEST(Draw, FiguresWithoutAPicture) {
  auto work = fieldWork();
  work.extra["CHR-A.DAT"] = testkit::SpriteSheet(3);
  auto g = prepared(work.View());
  logicTask& t = engineSide::task(*g);
  inside(t).field.count = 2;
  auto before = std::make_shared<const Picture>(Picture(32, 32));
  // kept means the drawing found no picture and left the old one. Figures 100 and 255 are beyond
  // the tile pieces, and 3 is one past the sheet's frames 0 to 2. invisible clears the view, and 2
  // is the last frame there is.
  struct {
    std::uint8_t figure;
    bool kept;
  } cases[] = {{invisible, false}, {100, true}, {255, true}, {3, true}, {2, false}};
  for (const auto& c : cases) {
    inside(t).field.objects[1] = figureAt(c.figure, 2, 2);
    inside(t).field.objects[1].view.picture = before;
    inside(t).draw(1, false);
    EXPECT_EQ(inside(t).field.objects[1].view.picture == before, c.kept) << int(c.figure);
  }
  // Reads what the loop left behind, so figure 2 has to stay the last case.
  EXPECT_EQ(inside(t).field.objects[1].view.picture.get(), frameOf(t, "CHR-A.DAT", 2));
}

TEST(StandingSheet, TheUnderscoreNameServesWhenTheDashNameIsMissing) {
  auto work = fieldWork();
  work.extra.erase("CHR-A.DAT");
  work.extra["CHR_A.DAT"] = testkit::SpriteSheet(64);
  auto view = std::make_shared<testkit::CountingView>(work.View());
  auto g = prepared(view);
  logicTask& t = engineSide::task(*g);
  inside(t).field.count = 3;
  inside(t).field.objects[1] = figureAt(4, 2, 2);
  inside(t).field.objects[2] = figureAt(9, 3, 2);
  // Drawing three times with two standing figures must still read each sheet once, as the counts
  // below check.
  for (int i = 0; i < 3; ++i) inside(t).drawAll();
  EXPECT_EQ(inside(t).standingSheet(0), "CHR_A.DAT");
  EXPECT_EQ(inside(t).standingSheet(1), "CHR-B.DAT");
  EXPECT_EQ(inside(t).field.objects[2].view.picture.get(), frameOf(t, "CHR_A.DAT", 9));
  EXPECT_EQ(view->reads["CHR_A.DAT"], 1);
  EXPECT_EQ(view->reads["CHR00.DAT"], 1);
}

// Both names are tried, but the error has to name the dash form. The start itself succeeds, and
// the first Update brings the failure.
TEST(StandingSheet, WithNeitherThePlayEndsWithTheDashNamesError) {
  auto work = fieldWork();
  work.extra.erase("CHR-A.DAT");
  auto g = prepared(work.View());
  ASSERT_TRUE(engineSide::start(*g, [](logicTask& t) {
                inside(t).field.count = 2;
                inside(t).field.objects[1] = figureAt(4, 2, 2);
                inside(t).draw(1, false);
              }).ok());
  EXPECT_FALSE(g->Update(Input{}));
  EXPECT_NE(g->Err().Message().find("CHR-A.DAT"), std::string::npos) << g->Err().Message();
}

TEST(Arrival, TheNextScreenWithItsFiguresAndWithoutThePlayer) {
  auto work = fieldWork();
  work.events[0] = {testkit::ClassicEvent::At(1, 2, 2, 64), testkit::ClassicEvent::At(1, 4, 2, 1)};
  auto g = prepared(work.View());
  logicTask& t = engineSide::task(*g);
  paintChips(t);
  inside(t).field.objects[0] = figureAt(0, 4, 4);
  // Gives the player a view with a picture, so its absence from the arrival picture is arrival's
  // doing and its presence afterwards shows that it was put back.
  inside(t).draw(0, false);
  inside(t).State.Screen = 1;
  inside(t).copyScreen();
  // Copied after copyScreen, so the comparisons below cover what arrival itself changes and
  // restores.
  auto buffer = inside(t).field.buffer;
  auto shown = inside(t).field.shown;
  Picture p = inside(t).arrival();
  EXPECT_EQ(inside(t).field.count, 0);
  EXPECT_EQ(inside(t).field.buffer, buffer);
  EXPECT_EQ(inside(t).field.shown, shown);
  EXPECT_EQ(inside(t).field.objects[1].x, removed);
  EXPECT_TRUE(inside(t).field.objects[0].view.picture);
  const Picture& figure = (*inside(t).field.sprites.at("CHR-A.DAT"))[1];
  auto at = [&](int cx, int cy, int x, int y) { return p.At(32 * cx + x, 32 * cy + y); };
  EXPECT_EQ(at(2, 2, 16, 16), 4);
  EXPECT_EQ(at(4, 2, 16, 16), figure.At(16, 16));
  EXPECT_EQ(at(4, 4, 16, 16), 1);  // the player is not in it
}

TEST(Arrival, ASlideWithTheFiguresPlacedFirst) {
  auto work = fieldWork();
  work.events[0] = {testkit::ClassicEvent::At(1, 2, 2, 64), testkit::ClassicEvent::At(0, 4, 2, 1)};
  // The slide gets a finished picture of the next screen just when events are placed first;
  // otherwise after stays null.
  for (bool first : {false, true}) {
    auto g = prepared(work.View());
    if (first) g->PlaceEventsFirst();
    logicTask& t = engineSide::task(*g);
    paintChips(t);
    inside(t).loadScreen(true);
    inside(t).field.objects[0] = figureAt(0, 19, 5, East);
    ASSERT_TRUE(engineSide::start(*g, [](logicTask& task) { inside(task).cross(East); }).ok());
    ASSERT_TRUE(g->Update(Input{}));
    ASSERT_TRUE(inside(t).showing.sliding);
    EXPECT_EQ(inside(t).showing.sliding->after != nullptr, first);
    if (first) {
      EXPECT_EQ(inside(t).showing.sliding->after->At(32 * 2 + 16, 32 * 2 + 16), 4);
    }
    // While the slide runs the objects are still those of screen 0: the player and event 1, the
    // second in the list.
    EXPECT_EQ(inside(t).field.count, 2);
    EXPECT_EQ(inside(t).field.objects[1].event, 1);
  }
}

// The figure on screen 1 needs the missing sheet, so arrival fails halfway through its drawing.
// The one on screen 0 is a tile figure and loads without a sheet.
TEST(Arrival, PutsThePreviousScreenBackWhenASheetFails) {
  auto work = fieldWork();
  work.extra.erase("CHR-A.DAT");
  work.events[0] = {testkit::ClassicEvent::At(1, 4, 2, 1), testkit::ClassicEvent::At(0, 4, 2, 64)};
  auto g = prepared(work.View());
  logicTask& t = engineSide::task(*g);
  inside(t).loadScreen(true);
  auto objects = inside(t).field.objects;
  auto shown = inside(t).field.shown;
  ASSERT_TRUE(engineSide::start(*g, [](logicTask& task) {
                inside(task).State.Screen = 1;
                inside(task).copyScreen();
                inside(task).arrival();
              }).ok());
  EXPECT_FALSE(g->Update(Input{}));
  EXPECT_NE(g->Err().Message().find("CHR-A.DAT"), std::string::npos);
  EXPECT_EQ(inside(t).field.count, 2);
  EXPECT_EQ(inside(t).field.shown, shown);
  EXPECT_EQ(inside(t).field.buffer[4 + 2 * 20], ground);
  // Object 1 would be event 0 if the objects of screen 1 had stayed; the kept one is event 1.
  EXPECT_EQ(inside(t).field.objects[1].event, objects[1].event);
  EXPECT_EQ(inside(t).field.objects[1].figure, invisible);
}

}  // namespace
}  // namespace classic
