#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/classic/state.h"

namespace classic {

// Spell numbers with a field effect.
inline constexpr int allHeal = 3;
inline constexpr int warp = 5;
inline constexpr int revival = 6;
inline constexpr int cure = 7;

inline constexpr int spellEffect = 13;
inline constexpr int lateSpellEffect = 20;

// A spell of "MAGIC.DAT".
struct spellRecord {
  std::string Name;
  int Cost = 0;
  int Power = 0;
  friend bool operator==(const spellRecord&, const spellRecord&) = default;
};

// The kind an item acts as: a spell item whose value names no spell is no special kind.
inline std::uint8_t kindOf(const Item& item) {
  return item.Kind() == spellKind && item.Value() < 0 ? 0 : item.Kind();
}

// The spells that m knows, in ascending order.
inline std::vector<int> spells(const Member& m) {
  std::vector<int> known;
  for (int n = 0; n < magicCount; ++n) {
    if (m.Level() >= m.bytes[static_cast<std::size_t>(memberSpells + n)]) known.push_back(n);
  }
  return known;
}

}  // namespace classic
