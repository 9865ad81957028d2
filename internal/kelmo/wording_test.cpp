/*
 * Checks the wording loaders against files built in memory, then Fill and the text decoding
 * beneath them. everyField gives each field a label of its own, and the tests compare the loaded
 * members with those labels or with the built-in words. Offsets and lengths are written out as
 * numbers, so a wrong constant in the loaders cannot cancel itself out here.
 */
#include "internal/kelmo/wording.h"

#include <gtest/gtest.h>

#include "internal/kelmo/text.h"
#include "internal/testkit/kelmo_battle.h"

namespace kelmo {
namespace {

// A view that holds the given bytes under the one path the loaders ask for.
std::shared_ptr<base::MemoryView> wordsOf(const base::Bytes& file) {
  auto view = std::make_shared<base::MemoryView>();
  view->Add(wordFile, file);
  return view;
}

// Covers both ways of having no file: a view without it, and no view at all where the loader takes
// a pointer.
TEST(Wording, MissingFileGivesTheBuiltInWords) {
  base::MemoryView empty;
  MenuWords menu = LoadMenuWords(&empty);
  EXPECT_EQ(menu, MenuWords{});
  EXPECT_EQ(menu.Health, "ＨＰ");
  EXPECT_EQ(menu.Conditions[6], "気絶");
  EXPECT_EQ(menu.Equipment[4], "装飾品");
  EXPECT_EQ(LoadMenuWords(nullptr), MenuWords{});
  EXPECT_EQ(LoadShopWords(nullptr), ShopWords{});
  EXPECT_EQ(LoadShopWords(&empty).Price, "ひとつ\\@になります。");
  EXPECT_EQ(LoadBattleWords(empty).Defeat, "負けてしまった‥‥");
  ConditionWords conditions = LoadConditionWords(empty);
  EXPECT_EQ(conditions[3][ConditionEnded], "は正気に戻った！");
  EXPECT_EQ(conditions[6][ConditionInflicted], "を倒した！");
}

// Every field of the file holds a text of its own, so a misplaced offset or a swapped member shows.
std::map<size_t, std::string> everyField() {
  std::map<size_t, std::string> texts;
  const std::pair<size_t, size_t> menu[] = {
      {0, 11},  {11, 11}, {22, 11},  {33, 11},  {44, 11},  {55, 11},  {66, 9},   {75, 9},   {84, 9},  {93, 9},
      {102, 9}, {111, 9}, {120, 11}, {131, 11}, {142, 11}, {153, 11}, {164, 11}, {175, 11}, {186, 11}};
  // Menu labels carry their offset, so a failed comparison names the field that was really read.
  for (auto [at, width] : menu) texts[at] = "m" + std::to_string(at);
  for (size_t i = 0; i < 7; i++) texts[197 + 9 * i] = "c" + std::to_string(i);
  // The label holds condition, then column: w21 sits at 260 + 2 * 132 + 33 = 557.
  for (size_t c = 0; c < 7; c++) {
    for (size_t k = 0; k < 4; k++)
      texts[260 + 132 * c + 33 * k] = "w" + std::to_string(c) + std::to_string(k);
  }
  for (size_t i = 0; i < 16; i++) texts[1184 + 29 * i] = "b" + std::to_string(i);
  for (size_t i = 0; i < 10; i++) texts[1648 + 29 * i] = "s" + std::to_string(i);
  return texts;
}

TEST(Wording, FieldsLandInTheirMembers) {
  // 1938 is the shortest length that covers all parts.
  auto view = wordsOf(testkit::KelmoWordFile(1938, everyField()));
  MenuWords m = LoadMenuWords(view.get());
  EXPECT_EQ(m.Health, "m0");
  EXPECT_EQ(m.MagicPoints, "m11");
  EXPECT_EQ(m.Stats, (std::array<std::string, 4>{"m22", "m33", "m44", "m55"}));
  EXPECT_EQ(m.Equipment, (std::array<std::string, 5>{"m66", "m75", "m84", "m93", "m102"}));
  EXPECT_EQ(m.Currency, "m111");
  EXPECT_EQ(m.Fight, "m120");
  EXPECT_EQ(m.Auto, "m131");
  EXPECT_EQ(m.Escape, "m142");
  EXPECT_EQ(m.Attack, "m153");
  EXPECT_EQ(m.Magic, "m164");
  EXPECT_EQ(m.Items, "m175");
  EXPECT_EQ(m.Defend, "m186");
  EXPECT_EQ(m.Conditions, (std::array<std::string, 7>{"c0", "c1", "c2", "c3", "c4", "c5", "c6"}));

  ConditionWords c = LoadConditionWords(*view);
  EXPECT_EQ(c[0][0], "w00");
  EXPECT_EQ(c[2][ConditionLasting], "w22");
  // The last cell starts at 260 + 6 * 132 + 3 * 33 = 1151 and ends at 1184, so an error in either
  // stride shows here.
  EXPECT_EQ(c[6][ConditionEnded], "w63");

  BattleWords b = LoadBattleWords(*view);
  EXPECT_EQ(b.Encounter, "b0");
  EXPECT_EQ(b.Revived, "b8");
  EXPECT_EQ(b.MagicFailed, "b9");
  EXPECT_EQ(b.EnemyCritical, "b13");
  EXPECT_EQ(b.Defeat, "b15");

  ShopWords s = LoadShopWords(view.get());
  EXPECT_EQ(s.Greeting, "s0");
  EXPECT_EQ(s.Price, "s3");
  EXPECT_EQ(s.Refused, "s9");
}

// Takes each part's end together with the length one byte below it, because a single missing byte
// must leave the whole part at its defaults.
TEST(Wording, ShortFilesKeepTheDefaultsOfTheMissingParts) {
  struct Case {
    size_t length;
    bool menuHead, menuTail, conditions, battle, shop;
  };
  // The flags say which parts come from the file; the row of 4000 shows that bytes after the last
  // part do no harm.
  const Case cases[] = {
      {185, false, false, false, false, false}, {186, true, false, false, false, false},
      {259, true, false, false, false, false},  {260, true, true, false, false, false},
      {1183, true, true, false, false, false},  {1184, true, true, true, false, false},
      {1647, true, true, true, false, false},   {1648, true, true, true, true, false},
      {1937, true, true, true, true, false},    {1938, true, true, true, true, true},
      {4000, true, true, true, true, true},
  };
  const MenuWords menuDefault;
  const BattleWords battleDefault;
  const ShopWords shopDefault;
  const ConditionWords conditionDefault = DefaultConditionWords();
  for (const Case& tc : cases) {
    // Puts the file length into failure messages, which the loop would otherwise hide.
    SCOPED_TRACE(tc.length);
    auto view = wordsOf(testkit::KelmoWordFile(tc.length, everyField()));
    MenuWords m = LoadMenuWords(view.get());
    // The first and last fields of the menu's head must switch together; a mix would mean a
    // half-loaded part.
    EXPECT_EQ(m.Health, tc.menuHead ? "m0" : menuDefault.Health);
    EXPECT_EQ(m.Items, tc.menuHead ? "m175" : menuDefault.Items);
    EXPECT_EQ(m.Defend, tc.menuTail ? "m186" : menuDefault.Defend);
    EXPECT_EQ(m.Conditions[6], tc.menuTail ? "c6" : menuDefault.Conditions[6]);
    EXPECT_EQ(LoadConditionWords(*view)[6][3], tc.conditions ? "w63" : conditionDefault[6][3]);
    // Defeat is the last battle line, the one that touches the part's end.
    EXPECT_EQ(LoadBattleWords(*view).Defeat, tc.battle ? "b15" : battleDefault.Defeat);
    EXPECT_EQ(LoadShopWords(view.get()).Refused, tc.shop ? "s9" : shopDefault.Refused);
  }
}

TEST(Wording, FieldContents) {
  // Eleven non-zero bytes fill the field without a terminator; a field that begins with NUL is empty and
  // replaces the default; Shift_JIS is decoded.
  base::Bytes file = testkit::KelmoWordFile(1938, {{11, "ＭＰ"}, {1648, "いらっしゃい"}});
  // Fills bytes 0 to 10 completely. The next field begins at byte 11, so reading one byte too many
  // would add to the K.
  for (size_t i = 0; i < 11; i++) file[i] = static_cast<std::uint8_t>('A' + i);
  auto view = wordsOf(file);
  MenuWords m = LoadMenuWords(view.get());
  EXPECT_EQ(m.Health, "ABCDEFGHIJK");
  EXPECT_EQ(m.MagicPoints, "ＭＰ");
  // The length of the file decides whether a default is replaced, not what the field contains.
  EXPECT_EQ(m.Fight, "");
  EXPECT_EQ(LoadShopWords(view.get()).Greeting, "いらっしゃい");
  EXPECT_EQ(LoadShopWords(view.get()).Buy, "");
}

TEST(Wording, Fill) {
  EXPECT_EQ(Fill("\\@を買いました", "やくそう"), "やくそうを買いました");
  EXPECT_EQ(Fill("ひとつ\\@になります。", "120"), "ひとつ120になります。");
  // Only the first marker is filled; the second stays in the text as it is.
  EXPECT_EQ(Fill("\\@と\\@", "A"), "Aと\\@");
  EXPECT_EQ(Fill("そのまま", "A"), "そのまま");
  // Half a marker, or its two characters in reverse order, is plain text.
  EXPECT_EQ(Fill("\\", "A"), "\\");
  EXPECT_EQ(Fill("@\\", "A"), "@\\");
}

TEST(TextField, CutsAtNulAndNeverFails) {
  EXPECT_EQ(textField(testkit::KelmoShiftJIS("ポーション")), "ポーション");
  const base::Bytes cut = {'A', 'B', 0, 'C'};
  // The C after the NUL is leftover data and must not show.
  EXPECT_EQ(textField(cut), "AB");
  // A lead byte without its trail, and a pair that is no character, become U+FFFD; the rest stays.
  const base::Bytes broken = {'A', 0x81, ' ', 0x85, 0x9F, 0xB1};
  // The blank after 0x81 cannot be a trail byte, so it survives; 0x85 0x9F is consumed as one
  // pair; 0xB1 is a single-byte katakana, U+FF71.
  EXPECT_EQ(textField(broken), "A\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBD\xB1");
  const base::Bytes trailing = {'A', 0x82};
  // Here the lead byte is the last one, so the decoder must not look for a trail beyond the field.
  EXPECT_EQ(textField(trailing), "A\xEF\xBF\xBD");
  // No blanks are trimmed.
  EXPECT_EQ(textField(base::ToBytes(" X ")), " X ");
}

}  // namespace
}  // namespace kelmo
