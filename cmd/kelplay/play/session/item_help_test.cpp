/*
 * Checks help text from the wrapping of a single string up to the pixels of the drawn window. The
 * wrapping cases need no session; the others make a play session, give it an in-memory file view
 * and ask its help for lines. Expected numbers rest on full-width characters being 16 pixels wide
 * and half-width ones 8. The window test reads single pixels just inside and just outside the
 * expected edges, so a change of margin or line height shows up there.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/play/menus/field_menu_rig.h"
#include "cmd/kelplay/play/session/item_help.h"
#include "internal/testkit/kelmo_battle.h"

namespace kelplay {
namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// 22 characters of 16 make exactly 352, which still fits; a 23rd would reach 368 and goes to the
// next line. With widths 16 and 400 the first character fills its line, and the other two share
// the second.
TEST(WrapDots, BreaksOnlyWhenTheNextCharacterWouldNotFit) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> widths;
    std::vector<std::string> lines;
  } cases[] = {
      {"empty", "", {352}, {""}},
      {"22 full-width fill 352 exactly", repeat("あ", 22), {352}, {repeat("あ", 22)}},
      {"the 23rd goes on", repeat("あ", 23), {352}, {repeat("あ", 22), "あ"}},
      {"too wide alone: an empty line first", "あ", {8}, {"", "あ"}},
      {"later lines take the last width", "あいう", {16, 400}, {"あ", "いう"}},
      {"half-width", "abc", {16}, {"ab", "c"}},
      // A cut three-byte sequence is two invalid bytes: two replacement characters of 8, kept as they came.
      {"invalid bytes",
       "\xE3\x81"
       "a",
       {16},
       {"\xE3\x81", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wrapDots(c.text, c.widths), c.lines);
  }
}

// Heals one member, cures every condition and is kept after use: two engine lines, the first 616 wide.
kelmo::Item keptCure() {
  kelmo::Item item;
  item.Name = "秘薬";
  item.kind = kelmo::itemRecovers;
  item.hp = 30;
  item.mp = 20;
  item.cure = 0x3F;
  return item;
}

TEST(HelpLines, EveryEngineLineStartsALineAndTheFirstWidthAgain) {
  playSession s;
  // The view holds no files, so the wording expected here is what the engine gives without them.
  s.work().data = std::make_shared<base::MemoryView>();
  const std::vector<std::string> engine = s.help().effectsOf(keptCure());
  ASSERT_EQ(engine.size(), 2u);
  ASSERT_EQ(engine[1], "使っても減らない");

  // The first engine line of 616 pixels breaks once at 400, and the second adds its own line,
  // which makes three.
  const std::vector<std::string> wide = s.help().effectLines(keptCure(), {400});
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_EQ(wide[0] + wide[1], engine[0]);
  EXPECT_EQ(wide[2], engine[1]) << "never joined to the short line before it";
  // One character of 16 stands on each engine line's first row and the rest fits in 1000, so two
  // engine lines give four.
  const std::vector<std::string> narrow = s.help().effectLines(keptCure(), {16, 1000});
  ASSERT_EQ(narrow.size(), 4u);
  EXPECT_EQ(narrow[0], "味");
  EXPECT_EQ(narrow[2], "使") << "the second engine line starts at the first width again";
  EXPECT_EQ(narrow[3], "っても減らない");

  kelmo::FieldSpell heal;
  heal.target = kelmo::targetMember;
  // At 64 pixels the target takes 16 + 16 + 8 + 16 = 56, and the four characters after it fill 64
  // exactly, which pushes the long-vowel mark to a third line.
  EXPECT_EQ(s.help().spellLines(heal, {64}), (std::vector<std::string>{"味方1人", "基本パワ", "ー  0"}));
}

TEST(HelpLines, SpellNamesComeFromTheSpellFileReadOnceAndSilently) {
  // The named spell sits at index 3, the id that the item casts; a table shifted by one would give
  // another line.
  testkit::KelmoSpellFile file;
  file.spells[3] = testkit::KelmoSpell{.name = "ヒール", .target = kelmo::targetMember};
  kelmo::Item casts;
  casts.kind = kelmo::itemCasts;
  casts.spell = 3;
  casts.consumable = true;

  struct Case {
    const char* name;
    base::Bytes spells;  // empty: no file
    std::string line;
  } cases[] = {
      {"read", file.Bytes(), "魔法「ヒール」を唱える(味方1人)"},
      {"missing", {}, "魔法を唱える"},
      {"short", base::Bytes(79), "魔法を唱える"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = std::make_shared<base::MemoryView>();
    // The missing case adds nothing to the view, which differs from the short case, where a file
    // is there but too small to read.
    if (!c.spells.empty()) view->Add("DAT_RPG/MAGIC.DAT", c.spells);
    // Each case needs a session of its own, because the first request settles the spell table for
    // the session's life.
    playSession s;
    s.work().data = view;
    EXPECT_EQ(s.help().effectsOf(casts), std::vector<std::string>{c.line});
    // Mending the file during the play changes nothing: the table is never read again.
    view->Add("DAT_RPG/MAGIC.DAT", file.Bytes());
    EXPECT_EQ(s.help().effectsOf(casts), std::vector<std::string>{c.line});
  }
}

TEST(HelpLines, TheWindowGrowsByLinesAndWrapsInsideItsMargins) {
  auto f = frameSurface::New();
  ASSERT_TRUE(f.has_value());
  frameSurface& screen = **f;
  const menuColors colors{menuBackground, menuInterior, menuText};
  playSession s;
  s.work().data = std::make_shared<base::MemoryView>();

  struct Case {
    // The inside ends at 188 plus the height: 16 for no lines, 3 * 24 + 16 = 88 for three.
    int lines, bottom;  // the inside's last row + 1
  } cases[] = {{0, 188 + 16}, {3, 188 + 88}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    screen.Fill(base::Color{0, 0, 0, 255});
    // The lines are empty strings, so no glyph can cover the pixels sampled below.
    const std::vector<std::string> lines(static_cast<size_t>(c.lines));
    s.help().drawHelpLines(screen, lines, itemHelpCorner, itemHelpWidth, colors);
    EXPECT_EQ(screen.At(300, c.bottom - 1), menuInterior);
    EXPECT_EQ(screen.At(300, c.bottom), menuText) << "the border starts below the inside";
    // The inside is 408 wide from 188, so column 595 is its last and 596 belongs to the border.
    EXPECT_EQ(screen.At(595, 200), menuInterior);
    EXPECT_EQ(screen.At(596, 200), menuText);
  }

  screen.Fill(base::Color{0, 0, 0, 255});
  s.help().drawEffectWindow(screen, keptCure(), itemHelpCorner, itemHelpWidth, colors);
  const std::vector<std::string> lines = s.help().effectLines(keptCure(), {352});
  ASSERT_EQ(lines.size(), 3u) << "616 pixels wrap once at 352";
  EXPECT_LE(textWidth(lines[0]), 352);
  // One more full-width character would not have fitted, so the line was broken no earlier than it
  // had to be.
  EXPECT_GT(textWidth(lines[0]) + 16, 352);
  // Text starts 28 in and 12 down from the corner, at 188 + 28 = 216 and 188 + 12 = 200, with rows
  // 24 apart.
  expectText(screen, lines[0], 216, 200, menuText);
  expectText(screen, lines[1], 216, 224, menuText);
  expectText(screen, "使っても減らない", 216, 248, menuText);
  EXPECT_EQ(screen.At(300, 275), menuInterior);
  EXPECT_EQ(screen.At(300, 276), menuText);
}

}  // namespace
}  // namespace kelplay
