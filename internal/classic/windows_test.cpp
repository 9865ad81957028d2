/*
 * Checks the window geometry, the stack and the text helpers. Most tests open windows through an
 * idle task and compare the whole VisibleText list or the whole stack, so order counts as well as
 * content. The probe function inside reaches the private stack, field and clock where a state has
 * to be set or read directly.
 */
#include <gtest/gtest.h>

#include "internal/classic/logic_task.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"
#include "internal/classic/windows.h"

namespace classic {
namespace {

// Builds a window that is on no stack, so making it drops nothing.
windowPtr windowAt(int left, int top, int right, int bottom) {
  auto w = std::make_shared<Window>();
  w->Left = left;
  w->Top = top;
  w->Right = right;
  w->Bottom = bottom;
  return w;
}

TEST(Windows, BoundsSnapToColumnPairs) {
  EXPECT_EQ(windowAt(3, 0, 8, 4)->Bounds(), (rectangle{16, 0, 80, 120}));
  EXPECT_EQ(windowAt(16, 1, 63, 5)->Bounds(), (rectangle{128, 24, 512, 144}));
}

TEST(Windows, UpperWindowsClipTextsCellByCell) {
  idleTask t;
  windowPtr lower = t.task.openWindow(2, 0, 40, 6);
  // Two characters at columns 11 to 12 and 13 to 14. The upper window ends at pixel 96, which is
  // column 12, so it cuts the first in half.
  lower->put(11, 2, "あい");
  lower->put(8, 3, "abcdefgh");  // cells 8 to 11 under the upper window
  lower->put(30, 2, "zz");
  lower->Highlight = 2;
  windowPtr upper = t.task.openWindow(4, 1, 11, 3);
  // The expected From of 96 and the run starting at column 12 both depend on this edge.
  ASSERT_EQ(upper->Bounds().x1, 96);
  upper->put(4, 2, "top");
  std::vector<Text> want{
      {.Column = 11, .Line = 2, .Value = "あ", .Inverse = true, .From = 96, .To = 104},
      {.Column = 13, .Line = 2, .Value = "い", .Inverse = true},
      {.Column = 12, .Line = 3, .Value = "efgh"},
      {.Column = 30, .Line = 2, .Value = "zz", .Inverse = true},
      {.Column = 4, .Line = 2, .Value = "top"},
  };
  EXPECT_EQ(t.task.VisibleText(), want);
}

TEST(Windows, AWindowBelowNeverHidesTheTextsAbove) {
  idleTask t;
  windowPtr big = t.task.openWindow(0, 0, 79, 15);
  windowPtr small = t.task.openWindow(10, 2, 20, 4);
  // Put before the big window's text, yet listed after it: the result follows the stack, not the
  // order of the calls.
  small->put(12, 3, "あ");
  big->put(30, 3, "b");
  EXPECT_EQ(t.task.VisibleText(), (std::vector<Text>{{.Column = 30, .Line = 3, .Value = "b"},
                                                     {.Column = 12, .Line = 3, .Value = "あ"}}));
}

TEST(Windows, OpeningDropsTheWindowsItCovers) {
  idleTask t;
  t.task.openWindow(10, 2, 20, 4);
  windowPtr again = t.task.openWindow(11, 2, 21, 4);  // the same pixels: columns snap to pairs
  EXPECT_EQ(inside(t.task).windowing.windows, (std::vector<windowPtr>{again}));

  windowPtr gold = t.task.openWindow(52, 13, 75, 14);
  windowPtr left = t.task.openWindow(0, 0, 9, 3);
  // Covers pixels 272 to 624 across and 0 to 384 down. The gold window at 416 to 608 lies within
  // and goes; the two windows further left stay.
  windowPtr wide = t.task.openWindow(34, 0, 77, 15);
  EXPECT_EQ(inside(t.task).windowing.windows, (std::vector<windowPtr>{again, left, wide}));

  // Overlaying a window drops nothing, so the wide one stays below it.
  t.task.overlayWindow(gold);
  t.task.overlayWindow(gold);  // already on the stack
  EXPECT_EQ(inside(t.task).windowing.windows, (std::vector<windowPtr>{again, left, wide, gold}));

  // A second entry for the same window, to show that withdrawing removes each of them.
  inside(t.task).windowing.windows.push_back(left);
  t.task.withdrawWindow(left);
  EXPECT_EQ(inside(t.task).windowing.windows, (std::vector<windowPtr>{again, wide, gold}));
}

TEST(Windows, EmptyBoundsAlwaysGo) {
  idleTask t;
  windowPtr kept = t.task.openWindow(0, 0, 9, 3);
  windowPtr top = t.task.openWindow(60, 10, 70, 12);
  inside(t.task).windowing.windows.push_back(windowAt(10, 5, 7, 6));  // right before left
  // This area holds neither good window, so only the one with empty bounds can go.
  t.task.dropWindows(rectangle{600, 380, 610, 390});
  EXPECT_EQ(inside(t.task).windowing.windows, (std::vector<windowPtr>{kept, top}));
}

TEST(Windows, RedrawingCellsResetsOnlyTheFieldsCellsAndDropsTheirWindows) {
  idleTask t;
  inside(t.task).field.buffer.fill(5);
  inside(t.task).field.shown.fill(9);
  windowPtr inside = t.task.openWindow(36, 8, 39, 9);  // pixels (288,192)-(320,240)
  windowPtr across = t.task.openWindow(30, 8, 39, 9);
  // In tiles, so it starts at pixel 288, while the across window starts at 240 and is kept. From
  // here the local window named inside hides the probe function, hence the qualified calls.
  classic::inside(t.task).redrawCells(rectangle{9, 6, 25, 14});  // reaches past the field's right and bottom
  for (int y = 0; y < ScreenRows; ++y) {
    for (int x = 0; x < ScreenColumns; ++x) {
      // Only columns 9 to 19 and rows 6 to 11 exist on the field within the area.
      bool reset = x >= 9 && y >= 6;
      EXPECT_EQ(classic::inside(t.task).field.shown[static_cast<size_t>(x + ScreenColumns * y)],
                reset ? 5 : 9)
          << x << "," << y;
    }
  }
  EXPECT_EQ(classic::inside(t.task).windowing.windows, (std::vector<windowPtr>{across}));
}

TEST(Windows, TheWaitingMarkerBlinksUnderTheWindow) {
  idleTask t;
  windowPtr w = t.task.openWindow(16, 1, 63, 5);
  w->waiting = true;
  // Its pixels, 240 to 416 by 96 to 168, take in the marker at 312, 130.
  t.task.openWindow(30, 4, 50, 6);  // the marker is not clipped
  Text marker{.Column = 39, .Line = 5, .Dy = markDy, .Value = "\u3000", .Badge = &waitingMarker};
  // The values sit on both sides of each change, at 30 and at 60.
  for (int clock : {0, 1, 29, 30, 45, 59, 60}) {
    inside(t.task).clock = clock;
    bool shown = clock < 30 || clock >= 60;
    EXPECT_EQ(t.task.VisibleText(), shown ? std::vector<Text>{marker} : std::vector<Text>{}) << clock;
  }
}

TEST(Windows, PutReplacesTheTextAtItsCell) {
  Window w;
  w.put(3, 1, "a");
  w.put(4, 1, "b");
  // The new value takes the old entry's place in the list rather than moving to its end.
  w.put(3, 1, "c");
  EXPECT_EQ(w.Texts, (std::vector<Text>{{.Column = 3, .Line = 1, .Value = "c"},
                                        {.Column = 4, .Line = 1, .Value = "b"}}));
}

TEST(Windows, DisplayWidthAndFullWidthForms) {
  struct {
    std::string_view text;
    // The emoji has no Shift_JIS form and so counts as two columns; half-width katakana is a
    // single byte and counts as one.
    int columns;
  } cases[] = {
      {"a", 1}, {"\\", 1}, {"ｱ", 1}, {"あ", 2}, {"　", 2}, {"\U0001F600", 2}, {"aあｱ", 4}, {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(textColumns(c.text), c.columns) << c.text;
  // Both ends of the converted range: the space and the tilde, 0x7E. The next check shows 0x7F
  // left as it is.
  EXPECT_EQ(wide(" ~"), "\u3000\uFF5E");
  EXPECT_EQ(wide("a\x7F"
                 "あ"),
            "ａ\x7F"
            "あ");
  EXPECT_EQ(goldText(1234), "Ｇ／\u3000\u3000\u3000\u3000１２３４");
}

}  // namespace
}  // namespace classic
