#pragma once

#include <cstdint>
#include <string>

#include "internal/kelmo/location.h"

namespace kelmo {

// A battle request: the enemy group, the battle background and the song to play.
struct Encounter {
  std::uint8_t Group = 0;
  std::uint16_t Background = 0;
  std::string Music{};
  friend bool operator==(const Encounter&, const Encounter&) = default;
};

// An event battle a script asked for; a Background of 65535 means the ground under the player.
struct eventEncounter {
  Encounter request{};
  std::uint8_t operation = 0;  // 0x42, 0x43 or 0x44
  std::uint8_t branch = 0;
};

enum BattleResult : int { BattleActive = 0, BattleWon = 1, BattleEscaped = 2, BattleLost = 3 };

// One frame's field input.
struct FieldInput {
  kelmo::Direction Direction = Still;
  bool Confirm = false;
  bool Dash = false;
};

inline constexpr int encounterRegionSize = 16;
inline constexpr std::uint16_t nowhere = 65535;

}  // namespace kelmo
