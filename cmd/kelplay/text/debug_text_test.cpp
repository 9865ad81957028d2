/*
 * Draws a short text into a real frame surface and reads pixels back, both at chosen points of the
 * glyphs and over areas that must stay black. A second test checks the yes-or-no answer of
 * debugTextDraws without a surface.
 */
#include "cmd/kelplay/text/debug_text.h"

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"

namespace kelplay {
namespace {

TEST(DebugText, LatinOneLettersInSixPixelCellsOnSixteenPixelLines) {
  auto frame = frameSurface::New();
  ASSERT_TRUE(frame.has_value()) << frame.error().Message();
  frameSurface& f = **frame;
  const base::Color black{0, 0, 0, 255}, white{255, 255, 255, 255};
  f.Fill(black);
  // é, a letter beyond Latin-1, C; then C again on the next line.
  debugText(f,
            "\xC3\xA9\xE3\x81\x82"
            "C\nC",
            100, 50);
  // Looks for white in a half-open area: x1 and y1 themselves are not read.
  auto inked = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (f.At(x, y) == white) return true;
    return false;
  };
  // The first C is the third character, so its cell starts at x = 100 + 2 * 6 = 112; the second
  // starts at (100, 50 + 16 = 66).
  struct Case {
    const char* what;
    int x, y;
    bool white;
  } cases[] = {
      {"the acute accent of é", 103, 52, true},
      {"the bar of é", 101, 57, true},
      {"C's top, two rows under the line's top", 113, 52, true},
      {"C's left side", 112, 55, true},
      {"inside C", 114, 55, false},
      {"C's top on the next line", 101, 68, true},
      {"C's left side on the next line", 100, 71, true},
  };
  for (const Case& c : cases) EXPECT_EQ(f.At(c.x, c.y) == white, c.white) << c.what;
  EXPECT_FALSE(inked(106, 50, 112, 66)) << "a letter beyond Latin-1 takes its cell and draws nothing";
  EXPECT_FALSE(inked(0, 0, 640, 50)) << "nothing above the first line";
  EXPECT_FALSE(inked(118, 50, 640, 400)) << "nothing right of the last cell";
}

// A tab lies within Latin-1 but its glyph has no ink, so it counts as not drawn.
TEST(DebugText, DrawsATextOnlyWhenEveryCharacterHasAGlyph) {
  struct Case {
    const char* text;
    bool draws;
  } cases[] = {
      {"Could not start battle", true},
      {"caf\xC3\xA9 \xC2\xA0\nnext line", true},
      {"\xE3\x81\x82", false},
      {"settings.yml \xE3\x82\x92", false},
      {"tab\t", false},
  };
  for (const Case& c : cases) EXPECT_EQ(debugTextDraws(c.text), c.draws) << c.text;
}

}  // namespace
}  // namespace kelplay
