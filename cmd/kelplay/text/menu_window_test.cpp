#include "cmd/kelplay/text/menu_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/text/text_draw.h"
#include "internal/base/utf8.h"

namespace kelplay {
namespace {

constexpr base::Color screenColor{1, 2, 3};
const menuColors colors{{10, 20, 30}, {40, 50, 60}, {200, 210, 220}};

std::unique_ptr<frameSurface> newScreen() {
  base::Result<std::unique_ptr<frameSurface>> s = frameSurface::New();
  EXPECT_TRUE(s.has_value()) << s.error().Message();
  (*s)->Fill(screenColor);
  return std::move(*s);
}

// The area as rows of letters: S screen, B background, I interior, T text, ? anything else.
std::vector<std::string> picture(frameSurface& screen, screenRect r) {
  std::vector<std::string> rows;
  for (int y = r.y0; y < r.y1; ++y) {
    std::string row;
    for (int x = r.x0; x < r.x1; ++x) {
      const base::Color c = screen.At(x, y);
      row += c == screenColor         ? 'S'
             : c == colors.background ? 'B'
             : c == colors.interior   ? 'I'
             : c == colors.text       ? 'T'
                                      : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

char letterAt(frameSurface& screen, int x, int y) { return picture(screen, {x, y, x + 1, y + 1})[0][0]; }

// Checks that the text was drawn at (x, y) in the text colour over the interior, glyph by glyph.
void expectText(frameSurface& screen, messageFont& font, std::string_view text, int x, int y) {
  base::ForEachRune(text, [&](char32_t c, size_t, size_t) {
    const base::RGBAImage& g = font.glyph(c);
    for (int gy = 0; gy < g.height; ++gy) {
      for (int gx = 0; gx < g.width; ++gx) {
        const char want = g.At(gx, gy).a == 255 ? 'T' : 'I';
        ASSERT_EQ(letterAt(screen, x + gx, y + gy), want)
            << "character " << static_cast<std::uint32_t>(c) << " pixel " << gx << "," << gy;
      }
    }
    x += g.width;
  });
}

messageFont boldFont() {
  messageFont f;
  f.bold = true;
  return f;
}

TEST(WindowFrame, HasAMarginABorderWithBackgroundCornersAndTheInterior) {
  auto screen = newScreen();
  colors.frame(*screen, {84, 244, 556, 364});
  const std::vector<std::string> topLeft = {
      "SSSSSSSS",  //
      "SBBBBBBB",  // y 240: the margin
      "SBBTTTTT",  // y 241: the corner pixel (81, 241) stays background
      "SBTTTTTT",  //
      "SBTTTTTT",  //
      "SBTTTIII",  // y 244: the inside starts at x 84
      "SBTTTIII",
  };
  EXPECT_EQ(picture(*screen, {79, 239, 87, 246}), topLeft);
  const std::vector<std::string> bottomRight = {
      "IIITTTBS",  // y 363: the last row inside
      "TTTTTTBS",  // y 364
      "TTTTTTBS",  // y 365: (558, 365) is border
      "TTTTTBBS",  // y 366: the corner pixel (558, 366) stays background
      "BBBBBBBS",  // y 367
      "SSSSSSSS",  // y 368: outside the window
  };
  EXPECT_EQ(picture(*screen, {553, 363, 561, 369}), bottomRight);
  struct Point {
    int x, y;
    char want;
  } points[] = {{81, 241, 'B'}, {558, 241, 'B'}, {81, 366, 'B'},  {558, 366, 'B'}, {82, 241, 'T'},
                {81, 242, 'T'}, {81, 365, 'T'},  {558, 365, 'T'}, {80, 240, 'B'},  {559, 367, 'B'},
                {79, 240, 'S'}, {560, 300, 'S'}, {84, 244, 'I'},  {555, 363, 'I'}};
  for (const Point& p : points) EXPECT_EQ(letterAt(*screen, p.x, p.y), p.want) << p.x << "," << p.y;
}

TEST(WindowFrame, ReplacesPixelsWithATranslucentInterior) {
  auto screen = newScreen();
  EXPECT_EQ(translucent({12, 34, 56, 255}), (base::Color{12, 34, 56, 191}));
  menuColors seeThrough = colors;
  seeThrough.interior = translucent(colors.interior);
  seeThrough.frame(*screen, {100, 100, 120, 120});
  // The fill does not blend over the border under it: the interior keeps its own colour.
  EXPECT_EQ(screen->At(110, 110), colors.interior);
}

TEST(MenuCursor, IsATriangleAndBlinks) {
  auto screen = newScreen();
  drawMenuCursor(*screen, 10, 20, colors.text);
  const std::vector<std::string> want = {
      "SSSSSSSSSSSSSSSS",  //
      "STTSSSSSSSSSSSSS",  // y 20
      "STTTTSSSSSSSSSSS",  //
      "STTTTTTSSSSSSSSS",  //
      "STTTTTTTTSSSSSSS",  //
      "STTTTTTTTTTSSSSS",  //
      "STTTTTTTTTTTTSSS",  //
      "STTTTTTTTTTTTTTS",  // y 26: the tip, 14 wide
      "STTTTTTTTTTTTSSS",  //
      "STTTTTTTTTTSSSSS",  //
      "STTTTTTTTSSSSSSS",  //
      "STTTTTTSSSSSSSSS",  //
      "STTTTSSSSSSSSSSS",  //
      "STTSSSSSSSSSSSSS",  // y 32
      "SSSSSSSSSSSSSSSS",  //
  };
  EXPECT_EQ(picture(*screen, {9, 19, 25, 34}), want);

  struct Case {
    int ticks, selected, want;
  } cases[] = {{0, 3, 3}, {20, 3, 3}, {21, 3, -1}, {30, 3, -1}, {20, -1, -1}};
  for (const Case& c : cases) EXPECT_EQ(menuCursor(c.ticks, c.selected), c.want) << c.ticks;
}

TEST(MenuList, DrawsLabelsAndTheCursorInBothBlinkPhases) {
  const std::vector<std::string> labels = {"アイテム", "まほう", "HP"};
  const screenRect inside{236, 148, 396, 236};
  for (int ticks : {0, 20, 21, 30}) {
    auto screen = newScreen();
    std::optional<messageFont> font;
    drawMenuList(*screen, font, inside, labels, menuCursor(ticks, 1), colors);
    ASSERT_TRUE(font.has_value());
    EXPECT_TRUE(font->bold);
    EXPECT_TRUE(font->bitmap.empty());
    messageFont reference = boldFont();
    for (int i = 0; i < 3; ++i) expectText(*screen, reference, labels[i], 264, 160 + 24 * i);
    const bool shown = ticks <= 20;
    // Row 1's cursor at (249, 185): its tip row spans 249 to 262.
    EXPECT_EQ(letterAt(*screen, 249, 191), shown ? 'T' : 'I') << ticks;
    EXPECT_EQ(letterAt(*screen, 262, 191), shown ? 'T' : 'I') << ticks;
    EXPECT_EQ(letterAt(*screen, 263, 191), 'I') << ticks;
    EXPECT_EQ(letterAt(*screen, 249, 167), 'I') << ticks;  // no cursor on row 0
  }
}

TEST(Dialogue, DrawsJapaneseLinesAndTheKeyWaitMark) {
  const std::vector<std::string> lines = {"こんにちは、旅の人。", "ようこそ ｶﾙﾃﾞｱ へ！"};
  struct Case {
    bool choicePending, waiting, mark;
  } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    auto screen = newScreen();
    std::optional<messageFont> font;
    drawDialogue(*screen, font, lines, c.choicePending, c.waiting, colors);
    messageFont reference = boldFont();
    expectText(*screen, reference, lines[0], 96, 256);
    expectText(*screen, reference, lines[1], 96, 280);
    const std::vector<std::string> mark = {
        "IIIIIIIIIIIIIIII",  // y 353
        "ITTTTTTTTTTTTTTI",  // y 354, x 313 to 326
        "IITTTTTTTTTTTTII",  //
        "IIITTTTTTTTTTIII",  //
        "IIIITTTTTTTTIIII",  //
        "IIIIITTTTTTIIIII",  //
        "IIIIIITTTTIIIIII",  //
        "IIIIIIITTIIIIIII",  // y 360: centred on x 320
        "IIIIIIIIIIIIIIII",  //
    };
    const std::vector<std::string> none(9, std::string(16, 'I'));
    EXPECT_EQ(picture(*screen, {312, 353, 328, 362}), c.mark ? mark : none) << c.choicePending << c.waiting;
  }
}

TEST(Dialogue, CutsLinesAtTheInside) {
  // A font whose every glyph is a solid block shows where drawing stops.
  std::optional<messageFont> solid(messageFont{});
  solid->bitmap.assign(fontTableSize, 0xFF);
  const std::vector<std::string> lines = {std::string(70, 'M'), "1", "2", "3", "五行目", "6"};
  auto screen = newScreen();
  drawDialogue(*screen, solid, lines, false, false, colors);
  EXPECT_EQ(letterAt(*screen, 555, 256), 'T');
  EXPECT_EQ(letterAt(*screen, 559, 256), 'B');  // the margin, past the line's cut
  EXPECT_EQ(letterAt(*screen, 570, 256), 'S');
  EXPECT_EQ(letterAt(*screen, 96, 363), 'T');  // the fifth line, top 352, shows to the inside's bottom
  EXPECT_EQ(letterAt(*screen, 96, 367), 'B');
  EXPECT_EQ(letterAt(*screen, 96, 370), 'S');
  EXPECT_EQ(letterAt(*screen, 145, 360), 'I');  // the fifth line is three glyphs wide
  // The clip is given back: later drawing reaches the whole screen.
  drawMenuCursor(*screen, 600, 380, colors.text);
  EXPECT_EQ(letterAt(*screen, 600, 380), 'T');
}

TEST(Choice, AreaFollowsTheWidestLabel) {
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    screenRect want;
  } cases[] = {
      {"yes and no", {"はい", "いいえ"}, {468, 84, 556, 148}},
      {"four options", {"a", "bb", "ccc", "dddd"}, {484, 84, 556, 196}},
      {"wider than 256", {"a", std::string(38, 'x')}, {260, 84, 556, 148}},
      {"exactly 256", {std::string(32, 'w')}, {260, 84, 556, 124}},
      {"none", {}, {516, 84, 556, 100}},
  };
  for (const Case& c : cases) EXPECT_EQ(choiceArea(c.labels), c.want) << c.name;
}

TEST(Choice, ShowsYesAndNoWithoutOptions) {
  for (int ticks : {0, 25}) {
    auto screen = newScreen();
    std::optional<messageFont> font;
    drawChoice(*screen, font, {}, 1, ticks, colors);
    EXPECT_EQ(letterAt(*screen, 463, 80), 'S');
    EXPECT_EQ(letterAt(*screen, 464, 80), 'B');
    EXPECT_EQ(letterAt(*screen, 559, 151), 'B');
    EXPECT_EQ(letterAt(*screen, 560, 151), 'S');
    messageFont reference = boldFont();
    expectText(*screen, reference, "はい", 496, 96);
    expectText(*screen, reference, "いいえ", 496, 120);
    EXPECT_EQ(letterAt(*screen, 481, 127), ticks == 0 ? 'T' : 'I');  // row 1's cursor, tip row
    EXPECT_EQ(letterAt(*screen, 481, 103), 'I');
  }
  auto screen = newScreen();
  std::optional<messageFont> font;
  const std::vector<std::string> options = {"たたかう", "にげる", "ようすをみる", "やめる"};
  drawChoice(*screen, font, options, 3, 0, colors);
  EXPECT_EQ(letterAt(*screen, 416, 199), 'B');  // inside (420, 84)-(556, 196)
  EXPECT_EQ(letterAt(*screen, 415, 199), 'S');
  EXPECT_EQ(letterAt(*screen, 433, 175), 'T');
}

TEST(Choice, AWideLabelRunsPastTheWindow) {
  std::optional<messageFont> solid(messageFont{});
  solid->bitmap.assign(fontTableSize, 0xFF);
  const std::vector<std::string> options = {std::string(38, 'x'), "y"};  // 304 pixels
  auto screen = newScreen();
  drawChoice(*screen, solid, options, 0, 0, colors);
  // The inside starts at 260, so the label starts at 288 and ends at 592, past the frame at 560.
  EXPECT_EQ(letterAt(*screen, 256, 100), 'B');
  EXPECT_EQ(letterAt(*screen, 287, 100), 'I');
  EXPECT_EQ(letterAt(*screen, 288, 100), 'T');
  EXPECT_EQ(letterAt(*screen, 575, 100), 'T');
  EXPECT_EQ(letterAt(*screen, 591, 100), 'T');
  EXPECT_EQ(letterAt(*screen, 592, 100), 'S');
}

TEST(GridArrows, ShowWhereMoreEntriesLie) {
  const screenRect inside{188, 44, 596, 180};
  const std::vector<std::string> left = {
      "SSSSSSSSSS",  // y 163
      "SSSSSSSTTS",  // y 164, x 198 to 199
      "SSSSSTTTTS",  //
      "SSSTTTTTTS",  //
      "STTTTTTTTS",  // y 167: the tip at x 192
      "SSSTTTTTTS",  //
      "SSSSSTTTTS",  //
      "SSSSSSSTTS",  // y 170
      "SSSSSSSSSS",  //
  };
  const std::vector<std::string> right = {
      "SSSSSSSSS",  // y 163
      "STSSSSSSS",  // y 164, x 584
      "STTTSSSSS",  //
      "STTTTTSSS",  //
      "STTTTTTTS",  // y 167: the tip at x 590
      "STTTTTSSS",  //
      "STTTSSSSS",  //
      "STSSSSSSS",  // y 170
      "SSSSSSSSS",  //
  };
  const std::vector<std::string> noLeft(9, std::string(10, 'S')), noRight(9, std::string(9, 'S'));
  struct Case {
    int first, length;
    bool left, right;
  } cases[] = {{0, 10, false, false},
               {0, 11, false, true},
               {5, 15, true, false},
               {5, 16, true, true},
               {0, 0, false, false}};
  for (const Case& c : cases) {
    auto screen = newScreen();
    drawGridArrows(*screen, inside, c.first, c.length, colors);
    EXPECT_EQ(picture(*screen, {191, 163, 201, 172}), c.left ? left : noLeft) << c.first << "/" << c.length;
    EXPECT_EQ(picture(*screen, {583, 163, 592, 172}), c.right ? right : noRight)
        << c.first << "/" << c.length;
  }
}

// The shapes of the engine's inventory entry and item definition that a grid window reads.
struct stockEntry {
  std::uint8_t ID = 0, Quantity = 0;
};
struct catalogItem {
  std::string Name;
};

TEST(Stock, DrawsTheShownPageWithCursorAndArrows) {
  std::vector<catalogItem> catalog(256);
  for (int id = 0; id < 256; ++id) catalog[id].Name = "品" + std::to_string(id);
  std::vector<stockEntry> entries;
  for (int i = 0; i < 17; ++i)
    entries.push_back({static_cast<std::uint8_t>(i + 100), static_cast<std::uint8_t>(i)});
  entries[7].ID = 255;
  const screenRect inside{188, 44, 596, 180};
  struct Case {
    bool active;
    int ticks;
    bool cursor;
  } cases[] = {{true, 0, true}, {true, 25, false}, {false, 25, true}};
  for (const Case& c : cases) {
    auto screen = newScreen();
    std::optional<messageFont> font;
    const menuGrid grid{13, 1};  // the page shows entries 5 to 14; the cursor on entry 13
    drawStock(*screen, font, inside, entries, catalog, grid, c.active, c.ticks, colors);
    messageFont reference = boldFont();
    // Entry 5: column 0, row 0; entry 12: column 1, row 2.
    expectText(*screen, reference, "品105", 224, 56);
    expectText(*screen, reference, "： 5", 352, 56);
    expectText(*screen, reference, "品112", 416, 104);
    expectText(*screen, reference, "：12", 544, 104);
    // Entry 7, with the id 255, is an empty cell.
    for (int x = 188; x < 380; ++x) ASSERT_EQ(letterAt(*screen, x, 104 + 4), 'I') << x;
    // The cursor on entry 13 (column 1, row 3) at (401, 129): its tip row is 135.
    EXPECT_EQ(letterAt(*screen, 401, 135), c.cursor ? 'T' : 'I') << c.active << c.ticks;
    EXPECT_EQ(letterAt(*screen, 209, 135), 'I');
    // Earlier columns exist; entries 15 and 16 lie beyond the page.
    EXPECT_EQ(letterAt(*screen, 192, 167), 'T');
    EXPECT_EQ(letterAt(*screen, 590, 167), 'T');
  }
  // A cursor on an empty cell past the list still shows there; a grid far outside the list draws no entry.
  auto screen = newScreen();
  std::optional<messageFont> font;
  drawStock(*screen, font, inside, entries, catalog, menuGrid{19, 3}, false, 0, colors);
  EXPECT_EQ(letterAt(*screen, 209, 159), 'T');  // entry 19: the page from 15, column 0, row 4
  drawStock(*screen, font, inside, entries, catalog, menuGrid{40, 8}, false, 0, colors);
  EXPECT_EQ(letterAt(*screen, 224 + 4, 56 + 8), 'I');
}

TEST(MessageFontDraw, ScalesByTheInkAndAdvancesByGlyph) {
  // The surfaces outlive the font, whose glyph images they own.
  auto screen = newScreen();
  auto other = newScreen();
  messageFont font;
  font.draw(*screen, "😀A", 10, 10, colors.text);
  font.draw(*screen, "?A", 10, 40, colors.text);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) ASSERT_EQ(screen->At(10 + x, 10 + y), screen->At(10 + x, 40 + y));
  }

  // Half-transparent ink blends over what is there.
  font.draw(*screen, "\x01", 100, 100, base::Color{255, 0, 0, 128});  // a diamond with ink at (3, 0)
  const base::Color c = screen->At(103, 100);
  EXPECT_NEAR(c.r, 128, 2);
  EXPECT_NEAR(c.g, 1, 2);
  EXPECT_EQ(screen->At(100, 100), screenColor);

  // The same font on another surface makes its images again.
  font.draw(*other, "A", 0, 0, colors.text);
  EXPECT_EQ(other->At(3, 1), colors.text);
}

}  // namespace
}  // namespace kelplay
