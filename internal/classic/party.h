#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "internal/classic/state.h"
#include "internal/classic/windows.h"

namespace classic {

// More status bits besides Poisoned and Paralyzed.
inline constexpr std::uint8_t sealed = 4;
inline constexpr std::uint8_t confused = 8;
inline constexpr std::uint8_t asleep = 16;

// The windows the party panels stand in.
inline constexpr int partyLeft = 22;
inline constexpr int partyTop = 3;
inline constexpr int partyRight = 75;
inline constexpr int partyBottom = 8;

// The mark after a member's name; empty for a living member without a shown condition.
std::string condition(const Member& m);

// The changes that a piece of gear makes to attack, defence and quickness, in that order.
using abilityChange = std::array<int, 3>;

// One of the three abilities that gear changes, as the ability panel shows it.
struct abilityRow {
  std::string label;
  int line = 0;
  int offset = 0;
  int value = 0;
  int bare = 0;

  std::string text() const;
  std::string paren() const;
  int parenAt() const;
  int deltaAt() const;
  int end(std::optional<int> change) const;
};

struct abilityLayout {
  int gear = 18;
  int gearWidth = 0;
  int shift = 0;
  friend bool operator==(const abilityLayout&, const abilityLayout&) = default;
};

inline constexpr std::array<const char*, gearSlots> gearLabels{"武器／", "　鎧／", "　盾／", "　兜／",
                                                               "指輪／"};

std::pair<std::string, Mark> deltaText(int change);

// m with nothing worn.
Member bareMember(const Member& m);

}  // namespace classic
