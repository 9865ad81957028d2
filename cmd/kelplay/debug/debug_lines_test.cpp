/*
 * Pins down the debug texts by exact string and the drawing by single pixels. Box and outline
 * tests fill a frame with red or start from an empty buffer, draw once, and then sample points
 * just inside and just outside the expected edges. The expected coordinates follow from the row
 * height, character width and stroke inset in the drawing code, so a change there has to be
 * carried over here.
 */
#include "cmd/kelplay/debug/debug_lines.h"

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"
#include "internal/classic/game.h"

namespace kelplay {
namespace {

TEST(DebugLines, Texts) {
  classic::TurnTrace pictureless;
  pictureless.Figure = 7;
  pictureless.Turned = classic::South;
  // Each trace is a copy of an earlier one with a few fields changed, so a case differs from its
  // neighbor only in what it tests.
  classic::TurnTrace measured = pictureless;
  measured.Pictures = measured.Read = measured.Turns = true;
  measured.Overlap = 0.5f, measured.Colors = 0.25f, measured.New = 1.0f;
  classic::TurnTrace stands = measured;
  stands.Turns = false;
  stands.Why = "TOO FEW DOTS";
  classic::TurnTrace highBits = measured;
  highBits.Turned = static_cast<classic::Direction>(7);  // only the two low bits count: W
  classic::TurnTrace listed = pictureless;
  // Read stays false here, yet the line must say LISTED: that check comes before the one for
  // unread pictures.
  listed.Pictures = listed.Listed = true;

  struct Case {
    std::string got, want;
  } cases[] = {
      {debugLine(5, classic::EventTrace{}, false), "MAP 005  EVENT ---"},
      {debugLine(5, classic::EventTrace{3, 12, false}, true), "MAP 005  EVENT ---  LAST 012 (MAP 003)"},
      {debugLine(5, classic::EventTrace{5, 12, false}, true), "MAP 005  EVENT ---  LAST 012"},
      {debugLine(5, classic::EventTrace{5, 12, true}, true), "MAP 005  EVENT 012"},
      {turnLine(measured, true, false), "TALK OFF"},
      {turnLine(measured, false, true), "TALK ---"},
      {turnLine(pictureless, true, true), "TALK FIG 07 TO S  NO PICTURES OF DIRECTIONS  STANDS"},
      {turnLine(measured, true, true), "TALK FIG 07 TO S  DOTS 0.50  COLORS 0.25  NEW 1.00  TURNS"},
      {turnLine(stands, true, true),
       "TALK FIG 07 TO S  DOTS 0.50  COLORS 0.25  NEW 1.00  STANDS (TOO FEW DOTS)"},
      {turnLine(highBits, true, true), "TALK FIG 07 TO W  DOTS 0.50  COLORS 0.25  NEW 1.00  TURNS"},
      {turnLine(listed, true, true), "TALK FIG 07 TO S  STANDS (LISTED)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// The right edge is 6 × length + 8: 18 characters give 116 and 38 give 236. Row 0 starts at 384
// and row 1 sixteen pixels higher, at 368.
TEST(DebugLines, BoxFitsTheText) {
  struct Case {
    std::string text;
    int row, top, right;
  } cases[] = {
      {"MAP 005  EVENT ---", 0, 384, 116},
      {"MAP 005  EVENT ---  LAST 012 (MAP 003)", 1, 368, 236},
  };
  for (const Case& c : cases) {
    auto screen = frameSurface::New();
    ASSERT_TRUE(screen.has_value());
    const base::Color red{200, 0, 0, 255}, black{0, 0, 0, 255};
    (*screen)->Fill(red);
    drawDebugLine(**screen, c.text, c.row);
    EXPECT_EQ((*screen)->At(0, c.top), black) << c.text;
    // Right and bottom are exclusive, so the last black pixel is one short of them. It lies in the
    // margin, clear of the letters.
    EXPECT_EQ((*screen)->At(c.right - 1, c.top + 15), black) << c.text;
    EXPECT_EQ((*screen)->At(c.right, c.top), red) << c.text;
    EXPECT_EQ((*screen)->At(0, c.top - 1), red) << c.text;
  }
}

TEST(StrokeBoxes, OutlinesOnlyBoxesOnTheImage) {
  const int w = 64, h = 64;
  std::vector<std::uint32_t> image(w * h, 0);
  // The first box starts beyond the 64-pixel image and the second has no width. The buffer stays
  // all zero, so it can be used again below.
  strokeBoxes(image, w, h, {{100, 100, 132, 132}, {10, 10, 10, 40}});
  EXPECT_EQ(image, std::vector<std::uint32_t>(w * h, 0)) << "outside or empty: nothing drawn";

  strokeBoxes(image, w, h, {{10, 10, 42, 42}});
  auto alpha = [&](int x, int y) { return image[static_cast<size_t>(y) * w + x] >> 24; };
  // The top stroke runs from y = 10.5 to 12.5, which covers row 11 completely; a sample on row 10
  // or 12 would only be partly opaque. On the right it runs from 39.5 to 41.5, hence column 40.
  EXPECT_EQ(alpha(26, 11), 255u) << "top edge";
  EXPECT_EQ(alpha(11, 26), 255u) << "left edge";
  EXPECT_EQ(alpha(40, 26), 255u) << "right edge";
  EXPECT_EQ(alpha(26, 26), 0u) << "middle";
  EXPECT_EQ(alpha(10, 10), 0u) << "the corner is rounded off";
  // Row 14 lies past the stroke's inner edge at 12.5.
  EXPECT_EQ(alpha(26, 14), 0u) << "inside the stroke";
}

TEST(ClassicTraces, RowsAndOutlines) {
  const base::Color red{200, 0, 0, 255}, black{0, 0, 0, 255};
  classic::TurnTrace turn;
  struct Case {
    const char* what;
    bool inBattle, showEvents;
    bool row1, outline;
  } cases[] = {
      {"field: both rows", false, false, true, false},
      {"battle: only row 0", true, false, false, false},
      {"outlines when wanted", false, true, true, true},
  };
  for (const Case& c : cases) {
    auto screen = frameSurface::New();
    ASSERT_TRUE(screen.has_value());
    (*screen)->Fill(red);
    classicTraces traces;
    traces.map = 5;
    traces.inBattle = c.inBattle;
    // The decision is present but untraced, and turnToPlayer keeps its default of false. Row 1 is
    // still drawn, so only the battle flag can remove it.
    traces.turn = std::pair{turn, false};
    traces.showEvents = c.showEvents;
    traces.boxes = {{100, 100, 132, 132}};
    drawClassicTraces(**screen, traces);
    EXPECT_EQ((*screen)->At(0, 384), black) << c.what;
    EXPECT_EQ((*screen)->At(0, 368) == black, c.row1) << c.what;
    // The point is halfway along the box's top edge, one pixel down, where the stroke is fully
    // opaque. The next check takes the box's middle, which has to stay red because boxes are
    // outlined, not filled.
    EXPECT_EQ((*screen)->At(116, 101) != red, c.outline) << c.what;
    EXPECT_EQ((*screen)->At(116, 116), red) << c.what;
  }
}

}  // namespace
}  // namespace kelplay
