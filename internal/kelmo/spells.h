#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "internal/base/file_view.h"
#include "internal/base/image.h"
#include "internal/base/result.h"
#include "internal/kelmo/fighter.h"
#include "internal/kelmo/wording.h"

namespace kelmo {

struct BattleImpact;

inline constexpr const char* spellFile = "DAT_RPG/MAGIC.DAT";
inline constexpr int spellCount = 256;
inline constexpr int spellRecordBytes = 80;
inline constexpr int spellFileBytes = spellCount * spellRecordBytes;

// Attribute bits; bit n lies in attribute byte n / 8 under the mask 0x80 >> n % 8.
inline constexpr int spellHeals = 0;
inline constexpr int spellDrainsMind = 1;
inline constexpr int spellCondition = 2;  // + condition 0 to 5
inline constexpr int spellDeath = 8;
inline constexpr int spellAbsorbs = 9;
inline constexpr int spellStat = 10;     // + stat 0 to 3
inline constexpr int spellElement = 14;  // + element 0 to 5
inline constexpr int spellSacrifice = 20;
inline constexpr int spellPiercing = 21;

// Target kinds.
inline constexpr std::uint8_t targetMember = 0;
inline constexpr std::uint8_t targetParty = 1;
inline constexpr std::uint8_t targetEnemy = 2;
inline constexpr std::uint8_t targetEnemies = 3;
inline constexpr std::uint8_t targetTeleport = 4;
inline constexpr std::uint8_t targetExit = 5;
inline constexpr std::uint8_t targetFlag = 6;

// One of the 256 spell definitions, shared by field magic and battle.
struct FieldSpell {
  std::string Name;  // empty: no spell in this slot
  std::string Message;
  int MPCost = 0;
  std::uint8_t target = 0;
  int flag = 0;
  std::uint8_t effect = 0;
  std::array<std::uint8_t, 3> flags{};
  bool revives = false;
  int base = 0;
  int attack = 0;  // shares of the caster's Attack and Spirit, in tenths
  int spirit = 0;
  int spread = 0;
  int hit = 0;
  std::uint8_t failure = 0;
  int sound = 0;
  ::base::Color flash{0, 0, 0, 0};

  bool hasAttribute(int n) const { return n >= 0 && n < 24 && (flags[n / 8] & (0x80 >> (n % 8))) != 0; }
  bool TargetsMember() const { return target == targetMember; }
  bool TargetsParty() const { return target == targetParty; }
  bool TargetsEnemy() const { return target == targetEnemy; }
  bool TargetsEnemies() const { return target == targetEnemies; }
  bool Teleports() const { return target == targetTeleport; }
  bool Exits() const { return target == targetExit; }
  bool SetsFlag() const { return target == targetFlag; }
  int Sound() const { return sound; }
  // Alpha 0: the spell has no flash.
  ::base::Color Flash() const { return flash; }
  // The help-window lines, in the work's menu words, and the wording of the spell's targets.
  std::vector<std::string> Effect(const MenuWords& words) const;
  std::string aim() const;
  // The line shown when a field spell did nothing; empty for spells without one.
  std::string FailureMessage(const BattleWords& words) const;

  // The strength of a heal or revival by caster (draws from rand).
  int amount(const Fighter& caster, const ::base::Rand& rand) const;
  // Heals, revives and cures target; the HP asked for.
  int recover(Fighter& target, const Fighter& caster, const ::base::Rand& rand) const;

  // Battle: a spell on one fighter of the caster's side, or of the other side; whether anything applied.
  bool support(const Fighter& caster, Fighter& target, BattleImpact& impact, const ::base::Rand& rand) const;
  bool assault(Fighter& caster, Fighter& target, BattleImpact& impact, const ::base::Rand& rand) const;
  std::int64_t damage(const Fighter& caster, const Fighter& target, int strength,
                      const ::base::Rand& rand) const;
  // How much an enemy wants to cast this on one fighter of its own side, or on a party member.
  int allyWeight(const Fighter& target) const;
  int opponentWeight(const Fighter& target) const;

  friend bool operator==(const FieldSpell&, const FieldSpell&) = default;
};

// The 256 definitions of "DAT_RPG/MAGIC.DAT" in id order.
base::Result<std::vector<FieldSpell>> loadSpells(const base::FileView& files);
base::Result<std::vector<FieldSpell>> LoadSpells(const base::FileView& files);

// The full-width letters of element bits 0 to 5 ("Ａ" to "Ｆ"), joined with "・".
std::string elementLetterList(std::uint8_t bits);
// "属性" and the letters of the spell's elements; empty without any.
std::string spellElements(const FieldSpell& spell);

// base (1 below 2) varied by spread twelfths at most, from 1 to 30000.
int spellRecoveryAmount(std::int64_t base, int spread, const ::base::Rand& rand);

}  // namespace kelmo
