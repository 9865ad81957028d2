/*
 * Checks composed frames by palette index, for a game whose state is set by hand rather than
 * played. A test typically builds a kitPlay, writes to the logic task's state through inside(),
 * composes, and compares a few telling pixels or whole rows. As the four chips of tile 1 have
 * different indices, a pixel tells which quarter of a cell it came from, and so how far the
 * picture moved. In these frames 14 is what remains where nothing is drawn and 16 is the cover
 * around the field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "internal/classic/logic_task.h"
#include "internal/classic/screen.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

Picture solid(int w, int h, std::uint8_t index) {
  Picture p(w, h);
  std::fill(p.pixels.begin(), p.pixels.end(), index);
  return p;
}

// Chips 1 to 4 in solid colours 1 to 4; tile 1 lays them out; every cell shows tile 1.
struct kitPlay {
  Game game;
  // Bound to the game declared above it, so the order of these two members matters: game must be
  // constructed first.
  logicTask& task = engineSide::task(game);

  kitPlay() {
    Tiles tiles;
    std::vector<base::Color> palette(16);
    for (int i = 0; i < 16; ++i)
      palette[static_cast<size_t>(i)] = base::Color{static_cast<std::uint8_t>(i * 16), 0, 0, 255};
    // Chip 0 is pushed too, so that a number in a pattern is directly the chip's place in the
    // vector and its colour index.
    for (int c = 0; c < 5; ++c) {
      tiles.chips.push_back(solid(chipSize, chipSize, static_cast<std::uint8_t>(c)));
      tiles.chips.back().palette = palette;
    }
    // The order is top left, top right, bottom left, bottom right, each chip a quarter of the 32
    // pixel cell.
    tiles.patterns[1] = {1, 2, 3, 4};
    inside(task).field.tiles = std::make_shared<const Tiles>(tiles);
    inside(task).field.shown.fill(1);
    inside(task).field.buffer.fill(1);
  }

  Picture compose() const {
    Picture dst;
    game.Compose(dst);
    return dst;
  }
};

struct pixel {
  int x, y;
  int want;
};

// Uses EXPECT, so one wrong pixel does not hide the others in the list; the message gives its
// coordinates.
void expectPixels(const Picture& p, std::initializer_list<pixel> pixels) {
  for (const pixel& px : pixels) EXPECT_EQ(p.At(px.x, px.y), px.want) << "at (" << px.x << "," << px.y << ")";
}

// Compares the indices from column from up to but not including to. The palettes are not looked
// at, and both pictures must be ScreenWidth wide, since the row offsets are computed from that.
bool sameRow(const Picture& a, int rowA, const Picture& b, int rowB, int from = 0, int to = ScreenWidth) {
  return std::memcmp(&a.pixels[static_cast<size_t>(rowA * ScreenWidth + from)],
                     &b.pixels[static_cast<size_t>(rowB * ScreenWidth + from)],
                     static_cast<size_t>(to - from)) == 0;
}

TEST(Compose, TheFieldUnderItsCover) {
  kitPlay k;
  // Cells are stored row by row, so this is column 5 of row 5, whose pixels start at (160, 160).
  inside(k.task).field.shown[5 + ScreenColumns * 5] = 237;
  auto figure = solid(32, 32, 6);
  // Index 0 in a figure is transparent. Cell (3, 3) starts at pixel 96, so this corner lands on
  // (127, 127), where chip 4 must show through.
  figure.Set(31, 31, 0);
  inside(k.task).field.objects[1].view = view{.picture = std::make_shared<Picture>(figure), .x = 3, .y = 3};
  // Shares the cell with object 1 but is 8 pixels wide and high: its 7 covers (96, 96), while
  // (104, 104) still shows the figure's 6.
  inside(k.task).field.objects[0].view =
      view{.picture = std::make_shared<Picture>(solid(8, 8, 7)), .x = 3, .y = 3};
  inside(k.task).field.count = 2;
  Picture f = k.compose();
  // Sixteen colours of the chips and one more for the cover. This is an ASSERT because back()
  // needs a palette that is not empty.
  ASSERT_EQ(f.palette.size(), 17u);
  EXPECT_EQ(f.palette.back(), (base::Color{0, 0, 0, 255}));
  expectPixels(f, {
                      {20, 20, 4},
                      {40, 40, 1},
                      {60, 40, 2},
                      {40, 60, 3},  // the four chips of tile 1
                      {10, 10, 16},
                      {20, 370, 16},
                      {20, 390, 16},
                      {630, 100, 16},  // the cover
                      {164, 164, 14},  // tile 237 draws nothing
                      {96, 96, 7},
                      {104, 104, 6},
                      {127, 127, 4},  // the player over a figure; 0 shows through
                  });
}

TEST(Compose, BlankScreensAndFights) {
  kitPlay k;
  // Blank takes away the field and the cover alike, so (10, 10) turns from 16 to 14, but windows
  // are still drawn.
  inside(k.task).showing.blank = true;
  k.task.openWindow(16, 1, 63, 5);
  expectPixels(k.compose(), {{10, 10, 14}, {40, 40, 14}, {140, 60, 0}, {130, 50, 15}});

  inside(k.task).windowing.windows.clear();
  inside(k.task).battling.fight = std::make_shared<fight>();
  inside(k.task).battling.fight->palette.assign(16, base::Color{});
  auto enemy = solid(20, 20, 5);
  enemy.Set(1, 0, 0);
  inside(k.task).battling.fight->pictures[2] = std::make_shared<Picture>(enemy);
  // The picture's left edge in pixels: column 300 is its first, and the hole set at (1, 0) falls
  // on column 301.
  inside(k.task).battling.fight->left[2] = 300;
  for (auto [state, want] :
       {std::pair{pictureShown, 5}, std::pair{pictureWhite, 15}, std::pair{pictureGone, 14}}) {
    inside(k.task).battling.fight->shown[2] = state;
    // The second pixel is the transparent one and the third lies just above the picture, so both
    // stay 14 in each of the three states, even when the rest turns white.
    expectPixels(k.compose(), {{300, 128, want}, {301, 128, 14}, {300, 127, 14}, {10, 10, 14}});
  }
  // Not blank in a fight: the field without its cover; a figure on row 12 draws nothing.
  inside(k.task).showing.blank = false;
  inside(k.task).field.objects[0].view =
      view{.picture = std::make_shared<Picture>(solid(32, 32, 9)), .x = 8, .y = 12};
  inside(k.task).field.count = 1;
  // Without the cover, (10, 10) shows chip 1. Row 12 would start at y 384, so (260, 390) would be
  // 9 if the figure were drawn.
  expectPixels(k.compose(), {{10, 10, 1}, {260, 390, 14}});
}

TEST(Compose, TheWipeClosesTheFieldUnderTheCover) {
  kitPlay k;
  // One step before the end: rows 17 and 366 still show the field, while 16 and 367 are already
  // closed. The next step must close each row from 16 to 367 and leave the cover alone.
  inside(k.task).battling.wiped = 183;
  Picture f = k.compose();
  expectPixels(f, {{100, 17, 3}, {100, 366, 1}, {100, 16, 14}, {100, 367, 14}, {10, 10, 16}});
  inside(k.task).battling.wiped = 184;
  f = k.compose();
  for (int y = 16; y < 368; ++y) EXPECT_EQ(f.At(100, y), 14) << y;
  expectPixels(f, {{10, 10, 16}, {100, 370, 16}});
}

// A step is 8 pixels, and a glide divides its stages' distance over walkUpdates, rounding down.
// The walk goes 8 * 1 / 3 = 2, then 5, then 8 pixels from x 64; the dash covers two stages at
// once, 16 pixels, giving 5, 10 and 16. With no glide set, step 3 stands at its full 24 pixels
// from the first update.
TEST(Compose, APositionGlidesBetweenStages) {
  struct {
    std::string name;
    view v;
    std::vector<point> want;  // at clock - start 0, 1, 2
  } cases[] = {
      {"walk",
       {.x = 2, .y = 3, .step = 1, .dir = East, .walkUpdates = 3, .walkStages = 1},
       {{66, 96}, {69, 96}, {72, 96}}},
      {"dash",
       {.x = 2, .y = 3, .step = 2, .dir = South, .walkUpdates = 3, .walkStages = 2},
       {{64, 101}, {64, 106}, {64, 112}}},
      {"without gliding", {.x = 2, .y = 3, .step = 3, .dir = West}, {{40, 96}, {40, 96}, {40, 96}}},
      {"standing",
       {.x = 2, .y = 3, .step = 0, .dir = North, .walkUpdates = 3, .walkStages = 1},
       {{64, 96}, {64, 96}, {64, 96}}},
  };
  for (const auto& c : cases) {
    for (int d = 0; d < 3; ++d) {
      // The clock is given relative to walkStart, so the expected values do not depend on where
      // the glide began.
      point p = c.v.position(c.v.walkStart + d);
      EXPECT_EQ(p.x, c.want[static_cast<size_t>(d)].x) << c.name << " " << d;
      EXPECT_EQ(p.y, c.want[static_cast<size_t>(d)].y) << c.name << " " << d;
    }
  }
}

TEST(Compose, TranslucentWindowsShowTheFieldInTheirCopies) {
  kitPlay k;
  k.game.OverlayMenu(0.75);
  k.task.openWindow(16, 1, 63, 5);
  k.task.openWindow(0, 10, 9, 13);  // reaches past the field in sight
  Picture f = k.compose();
  EXPECT_EQ(f.palette.size(), 33u);
  // Inside a window a field pixel takes its index plus 16: chip 3 gives 19 and chip 2 gives 18.
  // The window's border keeps 15, and (10, 300), outside the field in sight, keeps the plain 0.
  expectPixels(f, {{140, 60, 19}, {130, 50, 15}, {10, 300, 0}, {30, 300, 18}});
  inside(k.task).showing.blank = true;
  // With a blank screen there is no field to show through, so both windows go back to 0.
  expectPixels(k.compose(), {{140, 60, 0}, {30, 300, 0}});
}

// Frame row y shows row y + scroll, wrapping at 384 rather than at the full height: with 250, row
// 133 shows 383, row 134 shows 0 and row 399 shows 649 - 384 = 265.
TEST(Compose, TheIntroScrollWrapsTheRows) {
  kitPlay k;
  k.task.openWindow(16, 1, 63, 5);
  Picture still = k.compose();
  inside(k.task).showing.scroll = 250;
  Picture f = k.compose();
  EXPECT_TRUE(sameRow(f, 0, still, 250));
  EXPECT_TRUE(sameRow(f, 133, still, 383));
  EXPECT_TRUE(sameRow(f, 134, still, 0));
  EXPECT_TRUE(sameRow(f, 399, still, 265));
  // ScreenLine goes the other way, from a line of the unscrolled picture to where it now appears:
  // 300 - 250 = 50, and 24 + 384 - 250 = 158.
  EXPECT_EQ(k.game.ScreenLine(300), 50);
  EXPECT_EQ(k.game.ScreenLine(24), 158);
  inside(k.task).showing.scroll = 390;
  f = k.compose();
  // Past 384 the first part runs to the end of the frame instead: rows 390 to 399 fill ten rows,
  // then row 0 follows.
  EXPECT_EQ(firstPart(390), 10);
  EXPECT_TRUE(sameRow(f, 0, still, 390));
  EXPECT_TRUE(sameRow(f, 10, still, 0));
  inside(k.task).showing.scroll = 0;
  EXPECT_EQ(k.game.ScreenLine(300), 300);
}

TEST(Compose, AShakeMovesThePixelsLeft) {
  kitPlay k;
  inside(k.task).field.shown[1 + ScreenColumns * 3] = 237;  // x 32 to 63 of rows 96 to 127 stay 14
  Picture still = k.compose();
  inside(k.task).showing.shake = 16;
  Picture f = k.compose();
  EXPECT_EQ(f.At(20, 100), still.At(36, 100));
  EXPECT_EQ(f.At(20, 100), 14);
  // The right cover moves in with the picture, since 610 + 16 = 626 lies in it. The left edge
  // stays covered as well, though column 21 of the field would otherwise land on x 5.
  expectPixels(f, {{610, 100, 16}, {5, 100, 16}});
  // The sign is turned round: a shake of 16 to the left is reported as an offset of -16.
  EXPECT_EQ(k.game.Shake(), -16);

  inside(k.task).battling.fight = std::make_shared<fight>();
  inside(k.task).battling.fight->palette.assign(16, base::Color{});
  inside(k.task).showing.shake = 0;
  still = k.compose();
  inside(k.task).showing.shake = 16;
  f = k.compose();
  // The shift runs on through the rows: the right end of a row takes the first 16 pixels of the
  // row below, and the last row, with none below, is filled with 14.
  for (int x = 624; x < 640; ++x) EXPECT_EQ(f.At(x, 399), 14) << x;
  for (int x = 624; x < 640; ++x) EXPECT_EQ(f.At(x, 398), still.At(x - 624, 399)) << x;
}

TEST(Compose, ASlideShowsOnlyTheTwoScreens) {
  kitPlay k;
  Picture before = solid(ScreenWidth, ScreenHeight, 9);
  // One column of another colour makes the movement visible: sliding east by 16 must bring it from
  // x 32 to x 16.
  for (int y = 0; y < ScreenHeight; ++y) before.Set(32, y, 8);
  inside(k.task).showing.sliding =
      std::make_shared<slide>(slide{.before = before, .direction = East, .distance = 16});
  Picture direct = solid(ScreenWidth, ScreenHeight, 14);
  inside(k.task).composeSlide(direct);
  // Composed directly there is no cover, so the new screen's first 16 columns can be seen from x
  // 624 on. Row 390 keeps the 14 it was filled with, as the slide does not reach it.
  expectPixels(direct, {{0, 50, 9}, {16, 50, 8}, {623, 50, 9}, {624, 5, 1}, {639, 20, 3}, {100, 390, 14}});

  // Opened during the slide so that it must not appear: (30, 50) stays 9, and its text is missing
  // from VisibleText.
  windowPtr w = k.task.openWindow(0, 1, 10, 5);
  w->put(2, 2, "ab");
  Picture f = k.compose();
  expectPixels(f, {{16, 50, 8}, {30, 50, 9}, {624, 50, 16}, {639, 50, 16}, {10, 10, 16}});
  EXPECT_TRUE(k.task.VisibleText().empty());

  inside(k.task).showing.sliding->direction = North;
  inside(k.task).showing.sliding->distance = 16;
  direct = solid(ScreenWidth, ScreenHeight, 14);
  inside(k.task).composeSlide(direct);
  // The new screen comes in from above: its last 16 rows at the top.
  expectPixels(direct, {{40, 0, 3}, {40, 15, 3}, {40, 16, 9}, {40, 383, 9}});
}

TEST(Compose, ATileOfThePatterns) {
  kitPlay k;
  Picture t = inside(k.task).field.tiles->tile(1);
  EXPECT_EQ(t.palette, inside(k.task).field.tiles->chips.front().palette);
  expectPixels(t, {{0, 0, 1}, {16, 0, 2}, {0, 16, 3}, {31, 31, 4}});
  // No pattern is set for 237, so the tile comes back filled with index 0, which is transparent.
  Picture none = inside(k.task).field.tiles->tile(237);
  EXPECT_TRUE(std::all_of(none.pixels.begin(), none.pixels.end(), [](std::uint8_t v) { return v == 0; }));
}

// A play's composition stands in for its frame and texts: every change of what they show changes it, and
// what shows nothing new leaves it the same.
TEST(Compose, TheCompositionChangesWithEveryChangeOfTheFrame) {
  auto figure = std::make_shared<const Picture>(solid(32, 32, 6));
  struct Case {
    const char* what;
    std::function<void(kitPlay&)> change;
    bool changes;  // the frame
  } cases[] = {
      {"nothing", [](kitPlay&) {}, false},
      {"a cell's tile", [](kitPlay& k) { inside(k.task).field.shown[40] = 237; }, true},
      {"a figure's place", [](kitPlay& k) { inside(k.task).field.objects[1].view.x = 4; }, true},
      {"a figure's picture",
       [](kitPlay& k) {
         inside(k.task).field.objects[1].view.picture = std::make_shared<const Picture>(solid(32, 32, 7));
       },
       true},
      {"a figure's picture for a copy of it",
       [](kitPlay& k) {
         // The same pixels behind another pointer: the composition must compare pictures by
         // content, or this case would count as a change.
         inside(k.task).field.objects[1].view.picture =
             std::make_shared<const Picture>(*inside(k.task).field.objects[1].view.picture);
       },
       false},
      {"a figure gone", [](kitPlay& k) { inside(k.task).field.count = 1; }, true},
      {"the clock, under a standing figure", [](kitPlay& k) { inside(k.task).clock += 1; }, false},
      {"the clock, under a gliding figure",
       [](kitPlay& k) {
         view& v = inside(k.task).field.objects[1].view;
         v.step = 1, v.walkUpdates = 3, v.walkStages = 1;
         inside(k.task).clock += 1;
       },
       true},
      {"the fade", [](kitPlay& k) { inside(k.task).showing.fade = 5; }, true},
      {"the tone", [](kitPlay& k) { inside(k.task).State.Tone = toneRed; }, true},
      {"the shake", [](kitPlay& k) { inside(k.task).showing.shake = 16; }, true},
      {"the scroll", [](kitPlay& k) { inside(k.task).showing.scroll = 100; }, true},
      {"a blank screen", [](kitPlay& k) { inside(k.task).showing.blank = true; }, true},
      {"the wipe", [](kitPlay& k) { inside(k.task).battling.wiped = 20; }, true},
      {"a fight",
       [](kitPlay& k) {
         inside(k.task).battling.fight = std::make_shared<fight>();
         inside(k.task).battling.fight->palette.assign(16, base::Color{});
       },
       true},
      {"a window opened", [](kitPlay& k) { k.task.openWindow(0, 10, 9, 13); }, true},
      {"a window moved", [](kitPlay& k) { inside(k.task).windowing.windows.front()->Left = 14; }, true},
      {"a window's text", [](kitPlay& k) { inside(k.task).windowing.windows.front()->put(20, 3, "ab"); },
       true},
      {"a window's highlight", [](kitPlay& k) { inside(k.task).windowing.windows.front()->Highlight = 3; },
       true},
      {"a window's vitals", [](kitPlay& k) { inside(k.task).windowing.windows.front()->vitals = true; },
       true},
      {"a window's cursor shown",
       [](kitPlay& k) { inside(k.task).windowing.windows.front()->Cursor->Shown = true; }, true},
      {"a window's picture",
       [](kitPlay& k) {
         inside(k.task).windowing.windows.front()->picture = std::make_shared<const Picture>(solid(8, 8, 3));
       },
       true},
      {"the wait mark's blink", [](kitPlay& k) { inside(k.task).clock += markBlinkUpdates; }, true},
  };
  for (const Case& c : cases) {
    kitPlay k;
    // Object 1 is the last of the two that count, so lowering count to 1 removes exactly this
    // figure.
    inside(k.task).field.objects[1].view = view{.picture = figure, .x = 3, .y = 3};
    inside(k.task).field.count = 2;
    // Several cases change windows.front(), so this window must be open before c.change runs. The
    // cursor starts hidden and the wait mark on, which gives their cases something to change.
    windowPtr w = k.task.openWindow(16, 1, 63, 5);
    w->Cursor = std::make_shared<Cursor>(Cursor{.Column = 20, .Line = 2});
    w->waiting = true;  // its mark shown
    const Composition before = k.game.Composed();
    const Picture was = k.compose();
    const std::vector<Text> texts = k.game.VisibleText();
    c.change(k);
    const Composition after = k.game.Composed();
    const Picture is = k.compose();
    // The texts go over the frame.
    EXPECT_EQ(is.pixels != was.pixels || is.palette != was.palette || k.game.VisibleText() != texts,
              c.changes)
        << c.what;
    // Tested in both directions: a composition that misses a change would leave an old frame
    // standing, and one that differs without cause would make an unchanged frame look new.
    EXPECT_EQ(after == before, !c.changes) << c.what;
  }

  kitPlay k;
  inside(k.task).showing.sliding =
      std::make_shared<slide>(slide{.before = solid(ScreenWidth, ScreenHeight, 9)});
  EXPECT_FALSE(k.game.Composed() == k.game.Composed()) << "a slide is never taken as still";
}

#ifndef NDEBUG
// The scrolls are the first values on either side of 0 to 399. The test is compiled only without
// NDEBUG, the macro that switches assert off, and the threadsafe style runs the dying statement in
// a freshly started process.
TEST(ComposeDeathTest, AScrollPastTheFrameIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int scroll : {-1, 400}) {
    kitPlay k;
    inside(k.task).showing.scroll = scroll;
    EXPECT_DEATH(k.compose(), "") << scroll;
  }
}
#endif

}  // namespace
}  // namespace classic
