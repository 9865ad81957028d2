/*
 * Loads the game's wording from fixed-width fields of one data file. Each loader starts from the
 * built-in words, reads the file again and compares its size with the end of the part it wants. A
 * part is replaced as a whole or not at all, so the fields are cut without further length checks.
 * The part ends double as the starts of the next parts, which ties the constants together.
 */
#include "internal/kelmo/wording.h"

#include <optional>

#include "internal/base/bytes.h"
#include "internal/kelmo/text.h"

namespace kelmo {

namespace {

// Where each part of the file ends; a shorter file leaves that part to the defaults.
constexpr size_t menuEnd = 186;
// Equal to conditionStart, since the condition texts follow directly: 197 + 7 * 9 = 260.
constexpr size_t menuTailEnd = 260;
// 260 + 7 conditions * 4 texts * 33 bytes = 1184, which is also where the battle lines start.
constexpr size_t conditionsEnd = 1184;
constexpr size_t battleEnd = 1648;
constexpr size_t shopEnd = 1938;

constexpr size_t conditionStart = 260;
constexpr size_t conditionWidth = 33;
constexpr size_t lineWidth = 29;

// A failed read of whatever kind becomes nullopt, so callers treat it like a file that is too
// short.
std::optional<base::Bytes> readWords(const base::FileView& files) {
  auto data = files.ReadFile(wordFile);
  if (!data.has_value()) return std::nullopt;
  return std::move(data).value();
}

// Needs at + width to lie inside data; callers make sure by checking the size against the part's
// end first.
std::string field(const base::Bytes& data, size_t at, size_t width) {
  return textField(base::ByteView(data).subspan(at, width));
}

// The lines of a part in the order of its record.
template <typename Words, size_t N>
void fillLines(Words& words, std::string Words::*const (&members)[N], const base::Bytes& data, size_t start) {
  for (size_t i = 0; i < N; i++) words.*members[i] = field(data, start + lineWidth * i, lineWidth);
}

}  // namespace

ConditionWords DefaultConditionWords() {
  return ConditionWords{{
      {"は毒に侵された！", "は毒に侵された！", "は毒に侵されている！", "の毒が消えた！"},
      {"は暗闇に包まれた！", "を暗闇に包みこんだ！", "は暗闇に包まれている！", "は暗闇から抜け出した！"},
      {"は魔法を封じられた！", "の魔法を封じた！", "の魔法は封じられている！", "の魔法封じが解けた！"},
      {"は混乱してしまった！", "を混乱させた！", "は混乱している！", "は正気に戻った！"},
      {"は眠ってしまった！", "を眠らせた！", "は眠っている！", "は目を覚ました！"},
      {"は麻痺してしまった！", "を麻痺させた！", "は麻痺している！", "の麻痺が回復した！"},
      {"は倒れた！", "を倒した！", "は気絶している！", "の意識が戻った！"},
  }};
}

MenuWords LoadMenuWords(const base::FileView* files) {
  MenuWords words;
  if (files == nullptr) return words;
  auto data = readWords(*files);
  if (!data || data->size() < menuEnd) return words;
  const base::Bytes& d = *data;
  words.Health = field(d, 0, 11);
  words.MagicPoints = field(d, 11, 11);
  for (size_t i = 0; i < words.Stats.size(); i++) words.Stats[i] = field(d, 22 + 11 * i, 11);
  for (size_t i = 0; i < words.Equipment.size(); i++) words.Equipment[i] = field(d, 66 + 9 * i, 9);
  words.Currency = field(d, 111, 9);
  words.Fight = field(d, 120, 11);
  words.Auto = field(d, 131, 11);
  words.Escape = field(d, 142, 11);
  words.Attack = field(d, 153, 11);
  words.Magic = field(d, 164, 11);
  words.Items = field(d, 175, 11);
  // The words above are already replaced here; a file of 186 to 259 bytes keeps the defaults for
  // Defend and Conditions alone.
  if (d.size() < menuTailEnd) return words;
  words.Defend = field(d, 186, 11);
  for (size_t i = 0; i < words.Conditions.size(); i++) words.Conditions[i] = field(d, 197 + 9 * i, 9);
  return words;
}

ConditionWords LoadConditionWords(const base::FileView& files) {
  ConditionWords words = DefaultConditionWords();
  auto data = readWords(files);
  if (!data || data->size() < conditionsEnd) return words;
  for (size_t c = 0; c < words.size(); c++) {
    for (size_t k = 0; k < words[c].size(); k++) {
      // A condition takes 4 * 33 = 132 bytes: condition 2, column 1 starts at 260 + 264 + 33 =
      // 557.
      words[c][k] =
          field(*data, conditionStart + 4 * conditionWidth * c + conditionWidth * k, conditionWidth);
    }
  }
  return words;
}

BattleWords LoadBattleWords(const base::FileView& files) {
  BattleWords words;
  auto data = readWords(files);
  if (!data || data->size() < battleEnd) return words;
  // The order is that of the lines in the file; sixteen entries of 29 bytes end exactly at
  // battleEnd.
  static std::string BattleWords::*const members[] = {
      &BattleWords::Encounter, &BattleWords::Escaped,       &BattleWords::Trapped, &BattleWords::Attack,
      &BattleWords::Miss,      &BattleWords::Guard,         &BattleWords::Charge,  &BattleWords::Fled,
      &BattleWords::Revived,   &BattleWords::MagicFailed,   &BattleWords::Failed,  &BattleWords::Unaffected,
      &BattleWords::Critical,  &BattleWords::EnemyCritical, &BattleWords::Victory, &BattleWords::Defeat,
  };
  fillLines(words, members, *data, conditionsEnd);
  return words;
}

ShopWords LoadShopWords(const base::FileView* files) {
  ShopWords words;
  if (files == nullptr) return words;
  auto data = readWords(*files);
  if (!data || data->size() < shopEnd) return words;
  // Ten entries in file order, from battleEnd to shopEnd.
  static std::string ShopWords::*const members[] = {
      &ShopWords::Greeting, &ShopWords::Buy,  &ShopWords::Sell, &ShopWords::Price, &ShopWords::Confirm,
      &ShopWords::Bought,   &ShopWords::Sold, &ShopWords::Poor, &ShopWords::Full,  &ShopWords::Refused,
  };
  fillLines(words, members, *data, battleEnd);
  return words;
}

std::string Fill(std::string_view text, std::string_view value) {
  std::string out(text);
  // The marker is two characters, a backslash and an at sign, hence the 2 below. The inserted
  // value is not searched again.
  size_t at = out.find("\\@");
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

}  // namespace kelmo
