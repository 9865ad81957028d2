#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "internal/base/image.h"
#include "internal/classic/enemies.h"
#include "internal/classic/state.h"
#include "internal/classic/work_files.h"

namespace classic {

inline constexpr int enemyTop = 128;
inline constexpr int enemySlots = groupSize;

// Fighter slots: the party's four, then the enemies'; a side is named by its first slot.
inline constexpr int fighterCount = 9;
inline constexpr int enemyStart = 4;
inline constexpr int noFighter = -1;

// An enemy picture's state.
inline constexpr int pictureGone = 0;
inline constexpr int pictureShown = 1;
inline constexpr int pictureWhite = 2;

// Actions: 0 to 31 cast that spell, itemAction plus an item id uses that item.
inline constexpr int attackAction = -1;
inline constexpr int fleeAction = -2;
inline constexpr int autoAction = -3;
inline constexpr int itemAction = 32;
inline constexpr int guardAction = 51;
inline constexpr int hideAction = 52;
inline constexpr int leaveAction = 53;
inline constexpr int chargeAction = 54;
inline constexpr int explodeAction = 55;
inline constexpr int drainAction = 56;
inline constexpr int idleAction = 57;

// Enemy flags.
inline constexpr std::uint8_t clumsy = 1;
inline constexpr std::uint8_t fierce = 2;
inline constexpr std::uint8_t turncoat = 4;
inline constexpr std::uint8_t attackSelf = 8;
inline constexpr std::uint8_t supportSelf = 16;
inline constexpr std::uint8_t doubleMagic = 32;
inline constexpr std::uint8_t reviving = 64;
inline constexpr std::uint8_t twice = 128;

inline constexpr int actionBitCount = 40;
inline constexpr int introStart = 250;
inline constexpr int introStep = 10;
inline constexpr int enemiesEffect = 14;

inline bool isParty(int slot) { return slot >= 0 && slot < enemyStart; }
inline bool isEnemy(int slot) { return slot >= enemyStart && slot < fighterCount; }
// The place in the fight's per-slot arrays, and in its enemies.
inline std::size_t at(int slot) { return static_cast<std::size_t>(slot); }
inline std::size_t enemyAt(int slot) { return static_cast<std::size_t>(slot - enemyStart); }

// The party slots an enemy's attack is drawn from.
inline constexpr std::array<int, 16> partyWeights{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2};

// Bit n of an enemy's spell or action bits.
template <std::size_t N>
bool bit(const std::array<std::uint8_t, N>& bits, int n) {
  auto at = static_cast<std::size_t>(n / 8);
  return at < N && (bits[at] & (0x80 >> (n % 8))) != 0;
}

// What a party caster aims a spell at, by spell number.
inline constexpr int wholeParty = 0;
inline constexpr int oneMember = 1;
inline constexpr int oneEnemy = 2;
inline constexpr int allEnemies = 4;
inline constexpr std::array<int, 32> spellTargets{1, 1, 1, 0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 1, 1,
                                                  1, 2, 2, 2, 2, 2, 2, 4, 4, 4, 2, 2, 2, 4, 4, 4};

// Results of a spell that end it without a report.
inline constexpr int spellNoSpirit = 32767;
inline constexpr int spellResisted = 32766;
inline constexpr int spellSealed = 32765;
inline constexpr int spellHidden = 32764;

// The spells that spread over a whole side.
inline bool anyEnemySpell(int number) {
  int n = number & 31;
  return n == 3 || n == 4 || (n >= 23 && n <= 25) || n >= 29;
}

// A battle value after a spell took amount from it.
inline int changeAbility(int value, int amount) {
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{value} - amount, 0, 9999));
}

// Battle values of one party slot.
struct fighterStats {
  int attack = 0;
  int defence = 0;
  int quickness = 0;
  int luck = 0;
};

// The battle in progress.
struct fight {
  std::array<enemy, enemySlots> enemies{};  // packed from 0; the rest all zero
  std::array<fighterStats, 4> stats{};
  std::array<std::shared_ptr<const Picture>, enemySlots> pictures{};
  std::array<int, enemySlots> left{};
  std::array<int, enemySlots> shown{};
  int action = 0;
  int target = 0;
  std::array<int, 4> commands{autoAction, autoAction, autoAction, autoAction};
  bool auto_ = false;
  std::array<int, fighterCount> targets{};
  std::array<bool, fighterCount> hidden{};
  std::array<bool, fighterCount> guarding{};
  std::array<bool, fighterCount> ready{};
  std::array<int, fighterCount> order{};
  std::vector<base::Color> palette{};  // the battle's colours while it exists
};

// What one turn came to: ended, the battle is over with result; again, both sides still stand after
// an action.
struct turnResult {
  int result = 0;
  bool ended = false;
  bool again = false;
};

}  // namespace classic
