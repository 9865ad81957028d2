/*
 * Writes the Japanese help lines shown for items and spells. Item::Effect chooses the wording by
 * kind and passes equipment, recovery and casting items on to their own builders; casting items
 * share aim() with FieldSpell::Effect, so targets read the same in both. Names of stats,
 * conditions and points come from MenuWords, while sentence patterns and element letters are fixed
 * here. Conditions and elements travel as bytes whose low six bits count, and higher bits are
 * never named. Nothing here changes the item or spell.
 */
#include <fmt/format.h>

#include <string_view>

#include "internal/kelmo/items.h"
#include "internal/kelmo/spells.h"

namespace kelmo {

namespace {

// The full-width space parts groups within one line; inside a group the parts are joined by "、",
// "・" or a plain space.
constexpr std::string_view wideSpace = "\u3000";
constexpr int elementBits = 6;

std::string join(const std::vector<std::string>& parts, std::string_view by) {
  std::string out;
  for (size_t i = 0; i < parts.size(); i++) {
    if (i > 0) out += by;
    out += parts[i];
  }
  return out;
}

// The names of condition bits 0 to 5, joined with "、".
std::string conditionList(const MenuWords& words, std::uint8_t bits) {
  // Callers may pass a whole status or cure byte, since bits 6 and 7 are not looked at. For
  // example, 0x11 has bits 0 and 4 and gives the first and fifth condition names.
  std::vector<std::string> names;
  for (int c = 0; c < 6; c++) {
    if (bits & (1 << c)) names.push_back(words.Conditions[c]);
  }
  return join(names, "、");
}

// A share in tenths with one decimal, written from the integer.
std::string tenths(int share) { return fmt::format("{}.{}", share / 10, share % 10); }

}  // namespace

// Bits 6 and 7 are ignored: 0xC4 leaves only bit 2 and gives "Ｃ". No bits give an empty string.
std::string elementLetterList(std::uint8_t bits) {
  static const char* const letters[elementBits] = {"Ａ", "Ｂ", "Ｃ", "Ｄ", "Ｅ", "Ｆ"};
  std::vector<std::string> set;
  for (int e = 0; e < elementBits; e++) {
    if (bits & (1 << e)) set.push_back(letters[e]);
  }
  return join(set, "・");
}

// Packs the six element attributes into a byte, the form items already use, so both share one
// letter list. A spell without elements gives an empty string, label included, which the caller
// can test for.
std::string spellElements(const FieldSpell& spell) {
  std::uint8_t bits = 0;
  for (int e = 0; e < elementBits; e++) {
    if (spell.hasAttribute(spellElement + e)) bits = static_cast<std::uint8_t>(bits | (1 << e));
  }
  return bits == 0 ? "" : "属性" + elementLetterList(bits);
}

std::vector<std::string> Item::Effect(std::span<const FieldSpell> spells, const MenuWords& words) const {
  if (IsEquipment()) return equipmentEffect(words);
  if (IsRecovery()) return recoveryEffect(words);
  switch (kind) {
    case itemCasts:
      return {spellEffect(spells, "唱える")};
    case itemTeaches: {
      // The bound is checked before the table is read. A spell number past its end is treated like
      // a spell without a name and gets the general wording.
      const std::string name = spell < spells.size() ? spells[spell].Name : "";
      return {name.empty() ? "魔法を覚える" : fmt::format("魔法「{}」を覚える", name)};
    }
    case itemSwitches:
      return {"使うと、何かが起こる"};
    default:
      return {"特別な効果はないが、持っていることに意味がある品物"};
  }
}

// The first line is always there, with the stat bonuses or a sentence saying nothing changes. The
// second appears only if there is a hit chance, a condition or an element to show.
std::vector<std::string> Item::equipmentEffect(const MenuWords& words) const {
  std::vector<std::string> first;
  for (int k = 0; k < 4; k++) {
    // The sign is always written and counts towards the width of three: 12 gives "+12", 5 gives "
    // +5", and -120 simply runs wider.
    if (bonuses[k] != 0) first.push_back(fmt::format("{}{:+3d}", words.Stats[k], bonuses[k]));
  }
  std::vector<std::string> lines = {first.empty() ? "能力は変わらない" : join(first, " ")};
  std::vector<std::string> second;
  const bool weapon = kind == itemWeapon;
  if (weapon && hitChance > 0) second.push_back(fmt::format("命中率{:3d}%", hitChance));
  // Bit b names Conditions[b], though in battle bits 4 and 5 paralyse and knock out.
  if (weapon && (status & 0x3F) != 0) {
    second.push_back(fmt::format("{}を付ける({:3d}%)", conditionList(words, status), statusChance));
  }
  if ((element & 0x3F) != 0) {
    // The same element byte means attack on a weapon and halved damage on other equipment.
    second.push_back("属性" + elementLetterList(element) + (weapon ? "で攻撃" : "を半減"));
  }
  if (!second.empty()) lines.push_back(join(second, wideSpace));
  return lines;
}

std::vector<std::string> Item::recoveryEffect(const MenuWords& words) const {
  std::vector<std::string> parts;
  const bool revives = (cure & cureRevives) != 0;
  if (revives) {
    // A revived member gets at least 1 HP, so an item with hp 0 still shows 1. The amount is part
    // of this sentence, which is why the plain HP recovery is skipped.
    parts.push_back(fmt::format("倒れた仲間を{}{:3d}で生き返らせる", words.Health, std::max(hp, 1)));
  } else if (hp > 0) {
    parts.push_back(fmt::format("{}を{:3d}回復", words.Health, hp));
  }
  if (mp > 0) parts.push_back(fmt::format("{}を{:3d}回復", words.MagicPoints, mp));
  // The mask drops the revival bit, which would otherwise let a purely reviving item add an empty
  // list of cures.
  if ((cure & 0x3F) != 0) parts.push_back(conditionList(words, cure) + "を治す");
  const std::string joined = parts.empty() ? "効果なし" : join(parts, "。");
  // The revival sentence already says whom it helps, so only the others get the "one ally" or
  // "whole party" prefix.
  std::vector<std::string> lines = {
      revives ? joined : (AffectsParty() ? "味方全員" : "味方1人") + std::string("の") + joined};
  if (!consumable) lines.push_back("使っても減らない");
  return lines;
}

std::string Item::spellEffect(std::span<const FieldSpell> spells, std::string_view verb) const {
  // For a missing or nameless spell the target and the note about not being used up are left out
  // as well.
  if (spell >= spells.size() || spells[spell].Name.empty()) return "魔法を" + std::string(verb);
  const FieldSpell& s = spells[spell];
  std::string line = fmt::format("魔法「{}」を{}({})", s.Name, verb, s.aim());
  if (!consumable) line += "。使っても減らない";
  return line;
}

std::string FieldSpell::aim() const {
  switch (target) {
    case targetMember:
      return "味方1人";
    case targetParty:
      return "味方全員";
    case targetEnemy:
      return "敵1体";
    case targetEnemies:
      return "敵全体";
    case targetTeleport:
      return "行き先を選ぶ";
    case targetExit:
      return "登録した出口へ行く";
    default:
      return "何かが起こる";
  }
}

// Gives two lines, the target with the effects and then the power figures. The same attribute
// reads in opposite ways by target: on allies it heals, cures and raises stats, on enemies it
// damages, inflicts and lowers them.
std::vector<std::string> FieldSpell::Effect(const MenuWords& words) const {
  // Relies on the targets that are not fighters being numbered from targetTeleport upwards.
  // Unknown higher values end here too, and their attributes and power are not shown.
  if (target >= targetTeleport) return {aim()};
  std::uint8_t conditions = 0;
  for (int c = 0; c < 6; c++) {
    if (hasAttribute(spellCondition + c)) conditions = static_cast<std::uint8_t>(conditions | (1 << c));
  }
  std::vector<std::string> stats;
  for (int k = 0; k < 4; k++) {
    if (hasAttribute(spellStat + k)) stats.push_back(words.Stats[k]);
  }
  const bool attacking = target == targetEnemy || target == targetEnemies;
  std::vector<std::string> parts;
  if (!attacking) {
    if (hasAttribute(spellHeals)) parts.push_back(words.Health + "を回復");
    if (conditions != 0) parts.push_back(conditionList(words, conditions) + "を治す");
    if (hasAttribute(spellDeath)) parts.push_back("蘇生");
    if (!stats.empty()) parts.push_back(join(stats, "、") + "を上げる");
  } else {
    if (hasAttribute(spellHeals)) parts.push_back(words.Health + "ダメージ");
    if (hasAttribute(spellDrainsMind)) parts.push_back(words.MagicPoints + "ダメージ");
    if (conditions != 0) parts.push_back(conditionList(words, conditions) + "を付ける");
    if (hasAttribute(spellDeath)) parts.push_back("即死させる");
    if (hasAttribute(spellAbsorbs)) parts.push_back("与えた分を吸収");
    if (!stats.empty()) parts.push_back(join(stats, "、") + "を下げる");
    // Elements, like piercing and the success rate below, are shown for attacks only, even if a
    // supporting spell has them set.
    if (std::string elements = spellElements(*this); !elements.empty()) parts.push_back(elements);
    if (hasAttribute(spellPiercing)) parts.push_back(words.Stats[1] + "を無視");
  }
  if (hasAttribute(spellSacrifice)) parts.push_back("自分のＨＰで威力が決まり、自分は倒れる");

  std::string first = aim();
  if (!parts.empty()) first += std::string(wideSpace) + join(parts, "、");
  // The base power is shown even at 0, while a stat factor appears only when positive. Factors are
  // in tenths, so 15 reads "×1.5".
  std::vector<std::string> second = {fmt::format("基本パワー{:3d}", base)};
  if (attack > 0) second.push_back(words.Stats[0] + "×" + tenths(attack));
  if (spirit > 0) second.push_back(words.Stats[2] + "×" + tenths(spirit));
  if (attacking) second.push_back(fmt::format("成功率{:3d}%", hit));
  return {first, join(second, wideSpace)};
}

}  // namespace kelmo
