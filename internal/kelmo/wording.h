#pragma once

#include <array>
#include <string>
#include <string_view>

#include "internal/base/file_view.h"

namespace kelmo {

// The optional wording file; its parts that a short file lacks keep the built-in words.
inline constexpr const char* wordFile = "DAT_RPG/WORD.DAT";

struct MenuWords {
  std::string Health = "ＨＰ";
  std::string MagicPoints = "ＭＰ";
  std::string Currency = "Ｇ";
  std::string Magic = "魔法";
  std::string Items = "アイテム";
  std::string Fight = "戦う";
  std::string Auto = "おまかせ";
  std::string Escape = "逃げる";
  std::string Attack = "攻撃";
  std::string Defend = "身を守る";
  // By condition index; the seventh is the knocked-out state.
  std::array<std::string, 7> Conditions{"毒", "暗闇", "沈黙", "混乱", "睡眠", "麻痺", "気絶"};
  // Attack, defence, spirit, speed.
  std::array<std::string, 4> Stats{"攻撃力", "防御力", "精神力", "素早さ"};
  // By equipment slot.
  std::array<std::string, 5> Equipment{"武器", "鎧", "盾", "兜", "装飾品"};
  friend bool operator==(const MenuWords&, const MenuWords&) = default;
};

struct BattleWords {
  std::string Encounter = "敵と遭遇した！";
  std::string Escaped = "無事に逃げ出した‥‥";
  std::string Trapped = "逃げられない！";
  std::string Attack = "の攻撃！";
  std::string Miss = "は攻撃をかわした！";
  std::string Guard = "は身を守っている！";
  std::string Charge = "は力をためている！";
  std::string Fled = "は逃げてしまった‥‥";
  std::string Revived = "が生き返った！";
  std::string MagicFailed = "しかし魔法は効かなかった！";
  std::string Failed = "失敗してしまった！";
  std::string Unaffected = "には効かなかった！";
  std::string Critical = "会心の一撃！";
  std::string EnemyCritical = "痛恨の一撃！";
  std::string Victory = "戦闘に勝利した！";
  std::string Defeat = "負けてしまった‥‥";
  friend bool operator==(const BattleWords&, const BattleWords&) = default;
};

// "\@" in Price, Bought and Sold marks where Fill puts the price or the item's name.
struct ShopWords {
  std::string Greeting = "ご用は何ですか？";
  std::string Buy = "何を買いますか？";
  std::string Sell = "何を売りますか？";
  std::string Price = "ひとつ\\@になります。";
  std::string Confirm = "よろしいですか？";
  std::string Bought = "\\@を買いました";
  std::string Sold = "\\@を売りました";
  std::string Poor = "お金が足りません。";
  std::string Full = "これ以上持てません。";
  std::string Refused = "この品物は買い取れません。";
  friend bool operator==(const ShopWords&, const ShopWords&) = default;
};

// Columns of ConditionWords; every text follows a fighter's name.
inline constexpr int ConditionSuffered = 0;
inline constexpr int ConditionInflicted = 1;
inline constexpr int ConditionLasting = 2;
inline constexpr int ConditionEnded = 3;

// Seven conditions (the seventh is the knocked-out state) of four texts each.
using ConditionWords = std::array<std::array<std::string, 4>, 7>;
ConditionWords DefaultConditionWords();

// Each reads the file anew and never fails: a missing, unreadable or short file gives the built-in words
// of the parts it does not cover. Without a view the menu and shop words are the built-in ones.
MenuWords LoadMenuWords(const base::FileView* files);
BattleWords LoadBattleWords(const base::FileView& files);
ShopWords LoadShopWords(const base::FileView* files);
ConditionWords LoadConditionWords(const base::FileView& files);

// The wording text with its first "\@" replaced by value.
std::string Fill(std::string_view text, std::string_view value);

}  // namespace kelmo
