/*
 * Checks window drawing point by point on a 640x400 screen, and the ground, fill, tint and palette
 * helpers on small inputs. The frame tests fill the screen with 14, paint the ground as 0 and
 * expect the frame in 15, so a single value tells whether a point was untouched, cleared or drawn.
 */
#include <gtest/gtest.h>

#include "internal/classic/window_frames.h"

namespace classic {
namespace {

Picture screen(std::uint8_t index) {
  Picture p(640, 400);
  std::fill(p.pixels.begin(), p.pixels.end(), index);
  return p;
}

struct pixel {
  int x, y;
  int want;
};

void expectPixels(const Picture& p, std::initializer_list<pixel> pixels) {
  // All points share one source line, so the message has to name the point that failed.
  for (const pixel& px : pixels) EXPECT_EQ(p.At(px.x, px.y), px.want) << "at (" << px.x << "," << px.y << ")";
}

TEST(WindowFrames, BorderCornersCursorHighlightAndHeading) {
  Picture dst = screen(14);
  // These bounds cover x 16 to 79 and y 0 to 119. The highlight bar and the heading sit at fixed
  // places outside them, so their surroundings are still 14.
  Window w{.Left = 3, .Top = 0, .Right = 8, .Bottom = 4, .Highlight = 3, .vitals = true};
  w.Cursor = std::make_shared<Cursor>(Cursor{.Column = 6, .Line = 2, .Shown = true});
  drawFrame(dst, w, [&](const rectangle& r) { fill(dst, r, 0); });
  expectPixels(dst, {
                        // the outermost pixels stay background; the border runs one pixel inside
                        {15, 50, 14},
                        {16, 50, 0},
                        {17, 50, 15},
                        {20, 50, 15},
                        {21, 50, 0},
                        {79, 50, 0},
                        {78, 50, 15},
                        {80, 50, 14},
                        {40, 0, 0},
                        {40, 1, 15},
                        {40, 119, 0},
                        // the top-left corner's curve
                        {16, 0, 0},
                        {18, 1, 0},
                        {19, 1, 15},
                        {17, 3, 15},
                        {16, 3, 0},
                        // the bottom-right corner meets the right border
                        {78, 112, 15},
                        {79, 112, 0},
                        {72, 116, 15},
                        {79, 116, 0},
                        {75, 119, 0},
                        // the cursor's arrow
                        {52, 48, 15},
                        {53, 48, 15},
                        {51, 48, 0},
                        {54, 48, 0},
                        {48, 55, 15},
                        {60, 55, 15},
                        {61, 55, 0},
                        // the highlight bar
                        {352, 71, 15},
                        {624, 88, 15},
                        {351, 71, 14},
                        {625, 80, 14},
                        {400, 70, 14},
                        {400, 89, 14},
                        // "H" of the heading
                        {520, 248, 15},
                        {521, 248, 15},
                        {522, 248, 14},
                        {525, 248, 15},
                        {526, 248, 15},
                        {527, 248, 14},
                        {523, 251, 15},
                    });
}

// The points are ones the full window sets to 15. Inside the window the hidden cursor leaves
// ground, outside it the screen is untouched.
TEST(WindowFrames, AHiddenCursorAndNoExtrasDrawOnlyTheFrame) {
  Picture dst = screen(14);
  Window w{.Left = 3, .Top = 0, .Right = 8, .Bottom = 4};
  w.Cursor = std::make_shared<Cursor>(Cursor{.Column = 6, .Line = 2, .Shown = false});
  drawFrame(dst, w, [&](const rectangle& r) { fill(dst, r, 0); });
  expectPixels(dst, {{52, 48, 0}, {352, 71, 14}, {520, 248, 14}});
}

TEST(WindowFrames, APictureIsCopiedOpaqueAndClipped) {
  Picture dst = screen(14);
  // The picture starts at x 288, so 360 columns would reach 648 and the last 8 must be cut off at
  // the screen's edge.
  auto picture = std::make_shared<Picture>(360, 2);
  std::fill(picture->pixels.begin(), picture->pixels.end(), 7);
  // An index of 0 must replace the 14 below it instead of leaving it visible.
  picture->Set(0, 0, 0);
  Window w{.Left = 3, .Top = 0, .Right = 8, .Bottom = 4};
  w.picture = picture;
  drawFrame(dst, w, [&](const rectangle& r) { fill(dst, r, 0); });
  expectPixels(dst, {{288, 48, 0}, {289, 48, 7}, {639, 49, 7}, {287, 48, 14}, {288, 50, 14}});
}

// The first run starts at 2 * 8 = 16 and is three columns wide, one for the letter and two for the
// wide character, so it ends at 40; its top is 24 - 8 = 16. The second ignores column 12 and has
// its edges 100 and 60 put in order.
TEST(WindowFrames, TextCellsGetGroundExceptInverseRuns) {
  std::vector<rectangle> painted;
  drawTextCells(
      {
          {.Column = 2, .Line = 1, .Dy = -8, .Value = "aあ"},
          {.Column = 12, .Line = 2, .Value = "あ", .From = 100, .To = 60},
          {.Column = 20, .Line = 3, .Value = "inverse", .Inverse = true},
      },
      [&](const rectangle& r) { painted.push_back(r); });
  EXPECT_EQ(painted, (std::vector<rectangle>{{16, 16, 40, 32}, {60, 48, 100, 64}}));
}

TEST(WindowFrames, FillAndTintStayInsideThePicture) {
  Picture dst(8, 4), field(8, 4);
  for (std::size_t i = 0; i < field.pixels.size(); ++i) field.pixels[i] = static_cast<std::uint8_t>(i % 16);
  // Clipping leaves columns 0 to 2 of rows 0 and 1, so (2, 1) is the last point filled.
  fill(dst, {-5, -5, 3, 2}, 9);
  // Only columns 6 and 7 of rows 2 and 3 remain. The field holds 14 at (6, 3), so 30 is expected
  // there.
  tint(dst, field, {6, 2, 20, 20});
  EXPECT_EQ(dst.At(2, 1), 9);
  EXPECT_EQ(dst.At(3, 1), 0);
  EXPECT_EQ(dst.At(6, 3), field.At(6, 3) + 16);
  EXPECT_EQ(dst.At(5, 3), 0);
}

// At 0.75 a quarter of each colour is left over black. With the added half, 200, 100 and 10 give
// 50.5, 25.5 and 3, cut to 50, 25 and 3; white gives 64.25, cut to 64. The first 16 entries stay
// as they were.
TEST(WindowFrames, SeenThroughDimsTowardTheFirstColour) {
  std::vector<base::Color> colors(16, base::Color{255, 255, 255, 255});
  colors[0] = base::Color{0, 0, 0, 255};
  colors[1] = base::Color{200, 100, 10, 255};
  std::vector<base::Color> out = seenThrough(colors, 0.75);
  ASSERT_EQ(out.size(), 32u);
  EXPECT_EQ(out[1], colors[1]);
  EXPECT_EQ(out[16], (base::Color{0, 0, 0, 255}));
  EXPECT_EQ(out[17], (base::Color{50, 25, 3, 255}));
  EXPECT_EQ(out[31], (base::Color{64, 64, 64, 255}));
}

}  // namespace
}  // namespace classic
