#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/image.h"
#include "internal/base/result.h"
#include "internal/classic/work_files.h"

namespace classic {

inline constexpr int enemyBytes = 40;
inline constexpr int enemyGroups = 32;
inline constexpr int groupSize = 5;
inline constexpr int enemyFileBytes = enemyBytes * enemyGroups * groupSize;
inline constexpr int enemyWidth = 80;
inline constexpr int enemyHeight = 96;

// One enemy of a battle. A record whose hp is 0 is an empty place in its group.
struct enemy {
  std::string name;
  std::uint8_t status = 0;
  std::uint8_t picture = 0;
  int hp = 0;
  int maxHP = 0;
  int exp = 0;
  int gold = 0;
  int attack = 0;
  int defence = 0;
  int quickness = 0;
  std::array<std::uint8_t, 4> resists{};
  std::array<std::uint8_t, 5> actions{};
  std::uint8_t flags = 0;
};

// One 40-byte record of "ENEMY.DAT".
enemy parseEnemy(base::ByteView raw);
// The five enemies of a group (0 to 31) from "ENEMY.DAT".
base::Result<std::array<enemy, groupSize>> loadEnemies(const base::FileView& data, int group);
// "ENEMY%02d.DAT" in the given palette; none when it cannot be read or has the wrong size.
std::shared_ptr<const Picture> loadEnemyPicture(const base::FileView& data, int number,
                                                const std::vector<base::Color>& palette);

}  // namespace classic
