#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "internal/base/rand.h"

namespace kelmo {

struct Item;
struct FieldSpell;
struct BattleTurn;
struct BattleImpact;

// Why a spell cannot be cast.
enum CastBlock : int { CastFree = 0, CastNoPoints = 1, CastSilenced = 2 };

// Condition indices; a knocked-out fighter (HP 0) has deathCondition, which is never stored.
inline constexpr int poison = 0;
inline constexpr int darkness = 1;
inline constexpr int silence = 2;
inline constexpr int confusion = 3;
inline constexpr int sleep = 4;
inline constexpr int paralysis = 5;
inline constexpr int deathCondition = 6;
inline constexpr int conditionCount = 6;

inline constexpr int statCount = 4;
inline constexpr int affinityCount = 20;
// The six elements' affinities follow the others.
inline constexpr int elementAffinity = 14;
inline constexpr int elementCount = 6;
// The strength of a plain blow or spell, before its elements.
inline constexpr int normalStrength = 64;
inline constexpr std::int64_t maxDamage = 9999;
inline constexpr int maxHeal = 9999;

// A combatant on either side; party fighters mirror the member record of `member`. Figures are wide so
// that no enemy's 32-bit HP or a raised stat wraps.
struct Fighter {
  std::string Name;
  std::int64_t HP = 0;
  std::int64_t MaxHP = 0;
  std::int64_t Attack = 0;
  std::int64_t MP = 0;
  std::int64_t MaxMP = 0;
  std::int64_t Defense = 0;
  std::int64_t Speed = 0;
  std::int64_t Spirit = 0;
  int HitChance = 0;
  std::uint8_t Level = 0;
  std::uint8_t member = 0;
  bool guarding = false;
  std::uint8_t charge = 0;
  int criticalChance = 0;
  std::array<std::uint8_t, affinityCount> affinities{};
  std::array<std::uint8_t, conditionCount> conditions{};
  std::array<std::int64_t, statCount> base{};  // Attack, Defense, Spirit, Speed at the start of the battle
  std::uint8_t element = 0;
  std::uint8_t weaponStatus = 0;
  int statusChance = 0;

  // A recovery item's effect; whether anything applied.
  bool recover(const Item& item);
  // The condition to show: deathCondition at HP 0, else the highest one held, else -1.
  int Condition() const;
  bool CanUseSpells() const { return HP > 0 && conditions[paralysis] == 0; }
  // The conditions held in earlier and no longer, in increasing order.
  std::vector<int> CuredSince(const Fighter& earlier) const;

  // Battle rules of one fighter; every draw comes from rand in the order the rules give.
  // HP 0, no conditions, no charge, stats back to their start.
  void defeat();
  // The condition that costs this action (-1: it may act) and whether the fighter woke.
  std::pair<int, bool> skipTurn(const ::base::Rand& rand);
  // Silence, then darkness, wearing off at the first action of a round.
  std::vector<int> shakeOff(const ::base::Rand& rand);
  void applyPoison(const ::base::Rand& rand);
  // A physical action of behaviour (an enemy action kind, 0 for members) at targets[target].
  void strike(BattleTurn& turn, std::span<Fighter> targets, int target, int behaviour,
              const ::base::Rand& rand);
  // One blow: the target's impact and whether it was critical.
  std::pair<BattleImpact, bool> melee(Fighter& target, const ::base::Rand& rand);
  void weaponEffects(Fighter& target, BattleImpact& impact, const ::base::Rand& rand);
  CastBlock castBlock(const FieldSpell& spell) const;
  // Whether condition (6: knocked out) takes hold at strength (64 plain).
  bool afflict(int condition, int strength, const ::base::Rand& rand);
  // Attack, Defense, Spirit, Speed by index.
  std::int64_t& stat(int k);
  std::int64_t stat(int k) const { return const_cast<Fighter*>(this)->stat(k); }

  friend bool operator==(const Fighter&, const Fighter&) = default;
};

// One member's figures for the status and equipment screens.
struct PartyMemberDetails {
  std::array<int, statCount> Stats{};
  std::array<int, statCount> BaseStats{};
  std::array<std::uint8_t, 5> Equipment{255, 255, 255, 255, 255};
  std::array<std::uint8_t, 30> Magic = [] {
    std::array<std::uint8_t, 30> slots{};
    slots.fill(255);
    return slots;
  }();
  std::uint32_t Experience = 0;
  std::uint32_t NextExperience = 0;
  friend bool operator==(const PartyMemberDetails&, const PartyMemberDetails&) = default;
};

// What a spell or item did to one member outside battle.
struct FieldSpellRecovery {
  int Target = 0;
  int Healed = 0;
  int Restored = 0;
  bool Revived = false;
  std::vector<int> Cured{};
  friend bool operator==(const FieldSpellRecovery&, const FieldSpellRecovery&) = default;
};

enum LearnResult : int { SpellLearned = 0, SpellKnown = 1, SpellUnfit = 2 };

// Whether i names a fighter of side.
inline bool onSide(const std::vector<Fighter>& side, int i) {
  return i >= 0 && static_cast<std::size_t>(i) < side.size();
}

}  // namespace kelmo
