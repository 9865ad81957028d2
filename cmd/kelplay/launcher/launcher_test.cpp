/*
 * Checks the launcher without opening a window. The cursor and label tests compare returned
 * values; the drawing tests paint on a frame in memory and probe single pixels or search small
 * areas for a colour. The expected coordinates follow from the layout numbers in draw, so a change
 * there has to be carried over here.
 */
#include "cmd/kelplay/launcher/launcher.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/launcher/recent.h"

namespace kelplay {
namespace {

using namespace controls;

std::vector<std::string> names(int n, const std::string& prefix = "/works/W") {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

TEST(LauncherCursor, MovesInColumnsOfTen) {
  struct moveCase {
    int from;
    Buttons press;
    int want;
  };
  // 25 entries make columns of 10, 10 and 5. From 17, Right would reach 27 and stays; from 5, Left
  // has no column to go to; Up and Down wrap at the ends.
  const moveCase cases[] = {
      {12, Right, 22}, {17, Right, 17}, {5, Left, 5}, {15, Left, 5}, {0, Up, 24}, {24, Down, 0}, {3, Down, 4},
  };
  for (const auto& c : cases) {
    dropLauncher l("", -1, names(25));
    l.cursor = c.from;
    // Without Confirm choose returns before it looks at the disk, so the made-up paths need not
    // exist.
    EXPECT_EQ(l.choose(c.press), std::nullopt);
    EXPECT_EQ(l.cursor, c.want) << "from " << c.from << " with " << c.press;
  }
}

TEST(LauncherLabels, NamesAreCutByCharactersToTheirRoom) {
  const std::string full = "作";  // 16 pixels
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct labelCase {
    std::string name, want;
  };
  // Two limits are at work: 13 narrow letters would fit 138 pixels but are more than 12
  // characters, while 9 wide ones take 144 pixels. Eight wide ones and "~" take 128 + 8 = 136.
  const labelCase cases[] = {
      {repeat("a", 12), repeat("a", 12)},        {repeat("a", 13), repeat("a", 11) + "~"},
      {repeat(full, 8), repeat(full, 8)},        {repeat(full, 9), repeat(full, 8) + "~"},
      {repeat(full, 20), repeat(full, 8) + "~"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(recentLabel(c.name, 138, textWidth), c.want) << c.name;
  EXPECT_EQ(recentLabel("abc", 0, textWidth), "~") << "no room for any character";
}

TEST(LauncherLabels, APathTooWideKeepsItsEnd) {
  dropLauncher l;
  std::string line;
  for (int i = 0; i < 70; ++i) line += static_cast<char>('a' + i % 26);
  // At 8 pixels a character, the dots take 24 and leave 504 of the 528, room for 63 letters.
  EXPECT_EQ(l.clipStart(line, 528), "..." + line.substr(70 - 63));
  EXPECT_EQ(l.clipStart(line.substr(0, 66), 528), line.substr(0, 66)) << "66 characters fit";
  EXPECT_EQ(l.clipStart("/作品/" + std::string(70, 'x'), 528), "..." + std::string(63, 'x'));
}

void expectPixel(frameSurface& f, int x, int y, base::Color want) {
  EXPECT_EQ(f.At(x, y), want) << "(" << x << ", " << y << ")";
}

bool anyPixel(frameSurface& f, screenRect r, base::Color c) {
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      if (f.At(x, y) == c) return true;
  return false;
}

// A launcher drawn on a frame of its own.
struct drawnLauncher {
  drawnLauncher() {
    auto f = frameSurface::New();
    // An ASSERT cannot be used in a constructor, so each test checks the frame itself before
    // drawing on it.
    EXPECT_TRUE(f.has_value());
    if (f) frame = std::move(*f);
  }
  dropLauncher launcher;
  std::unique_ptr<frameSurface> frame;
};

TEST(LauncherDrawing, TheListWithTheSelectedEntry) {
  drawnLauncher r;
  ASSERT_TRUE(r.frame);
  dropLauncher& l = r.launcher;
  l.recent = names(13);
  l.cursor = 12;
  l.draw(*r.frame);
  frameSurface& f = *r.frame;
  // Entry 12: column 1, row 2.
  expectPixel(f, 234, 160, launcherSelected);
  // The row is filled from 234, 160 up to but not including 406, 184, so this is its last pixel;
  // the next three lie just outside.
  expectPixel(f, 405, 183, launcherSelected);
  expectPixel(f, 233, 160, launcherInside);
  expectPixel(f, 406, 183, launcherInside);
  expectPixel(f, 234, 159, launcherInside);
  // The cursor is drawn from left + 68 and top + 117, here 172 + 68 = 240 and 48 + 117 = 165.
  EXPECT_TRUE(anyPixel(f, {240, 165, 254, 178}, launcherText)) << "the cursor";
  EXPECT_FALSE(anyPixel(f, {240, 160, 254, 165}, launcherText)) << "nothing above the cursor";
  EXPECT_TRUE(anyPixel(f, {260, 164, 300, 180}, launcherText)) << "the label";
  EXPECT_FALSE(anyPixel(f, {62, 112, 234, 136}, launcherSelected)) << "entry 0 is not selected";
  // The list's panel holds 10 rows.
  expectPixel(f, 56, 104, launcherBorder);
  expectPixel(f, 57, 105, launcherBorder);
  expectPixel(f, 58, 106, launcherInside);
  // The bottom edge is 24 * 10 + 120 = 360, itself outside the panel, although 13 entries are
  // listed.
  expectPixel(f, 583, 359, launcherBorder);
  expectPixel(f, 581, 357, launcherInside);
  expectPixel(f, 56, 360, launcherScreen);
  EXPECT_TRUE(anyPixel(f, {56, 366, 200, 382}, launcherCaption)) << "the selected path";
}

TEST(LauncherDrawing, WithoutRecentWorksTheDropPanel) {
  drawnLauncher r;
  ASSERT_TRUE(r.frame);
  dropLauncher& l = r.launcher;
  ASSERT_TRUE(l.recent.empty());
  l.notice = "作品が見つかりません";
  l.draw(*r.frame);
  frameSurface& f = *r.frame;
  expectPixel(f, 56, 84, launcherBorder);
  expectPixel(f, 57, 85, launcherBorder);
  expectPixel(f, 58, 86, launcherInside);
  expectPixel(f, 583, 287, launcherBorder);
  expectPixel(f, 56, 288, launcherScreen);
  // The three hint lines start at 136 and follow 36 pixels apart.
  for (int y : {136, 172, 208}) {
    EXPECT_TRUE(anyPixel(f, {56, y, 584, y + 16}, launcherText)) << "line at " << y;
    EXPECT_FALSE(anyPixel(f, {56, y - 4, 584, y - 1}, launcherText)) << "nothing just above " << y;
  }
  // Ten wide characters of 16 pixels reach from 56 to 216.
  EXPECT_TRUE(anyPixel(f, {56, 313, 216, 329}, launcherNotice));
  EXPECT_FALSE(anyPixel(f, {56, 300, 584, 313}, launcherNotice));
}

}  // namespace
}  // namespace kelplay
