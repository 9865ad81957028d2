#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/error.h"
#include "internal/base/file_view.h"
#include "internal/base/image.h"
#include "internal/base/result.h"
#include "internal/kelmo/fighter.h"

namespace kelmo {

inline constexpr const char* enemyFile = "DAT_RPG/ENEMY.DAT";
inline constexpr int battleEnemySize = 80;
inline constexpr int battleEnemyEnd = 20480;
inline constexpr int battleGroupSize = 22;
inline constexpr int enemyFileBytes = battleEnemyEnd + 256 * battleGroupSize;
inline constexpr int groupPlaces = 5;
inline constexpr int reactionKinds = 7;

inline const base::Error ErrNoEnemies = base::Error::New("no enemies in the formation");

// One entry of an enemy's action list.
struct enemyAction {
  std::uint8_t kind = 0;
  std::uint8_t argument = 0;
  friend bool operator==(const enemyAction&, const enemyAction&) = default;
};

// Enemy action kinds.
inline constexpr std::uint8_t actAttack = 0;
inline constexpr std::uint8_t actSpell = 1;
inline constexpr std::uint8_t actGuard = 2;
inline constexpr std::uint8_t actFlee = 3;
inline constexpr std::uint8_t actDouble = 4;
inline constexpr std::uint8_t actCharge = 5;
inline constexpr std::uint8_t actPoison = 6;
// What the turn plays when every weight of the choice is 0: a plain attack.
inline constexpr std::uint8_t actFallback = 8;

// One enemy as "DAT_RPG/ENEMY.DAT" defines it. Its form is the id of the enemy it transforms into, an entry
// of the table it was loaded with, so that chains that lead back (A into B into A) need no owning cycle.
struct Enemy {
  std::string Name;
  std::int64_t HP = 0;
  std::int64_t MP = 0;
  std::int64_t Attack = 0;
  std::int64_t Defense = 0;
  std::int64_t Spirit = 0;
  std::int64_t Speed = 0;
  std::uint32_t Experience = 0;
  std::uint32_t Money = 0;
  std::uint8_t Graphic = 0;
  bool Large = false;
  int escapeChance = 0;
  int hitChance = 95;
  int criticalChance = 5;
  std::array<std::uint8_t, affinityCount> affinities{};
  std::vector<enemyAction> actions;
  bool revives = false;
  bool leader = false;
  int turns = 1;
  bool selfish = false;
  int form = -1;  // enemy id; -1 none
  std::int64_t formAt = 0;
  int dropChance = 0;
  std::uint8_t drop = 0;
  std::array<std::optional<std::uint8_t>, reactionKinds> reactions{};

  // A fresh fighter at full HP and MP.
  Fighter fighter() const;
  friend bool operator==(const Enemy&, const Enemy&) = default;
};

using enemyTable = std::map<int, Enemy>;

// Enemy id of the file's bytes, loading its transformation chain into cache; none for a record without an
// enemy (HP 0). The bytes must be a whole enemy file.
std::optional<Enemy> loadEnemy(base::ByteView file, int id, enemyTable& cache);
// The enemies of a group in group order; forms is given every enemy loaded, forms included.
base::Result<std::vector<Enemy>> loadEnemyGroup(const base::FileView& files, std::uint8_t group,
                                                enemyTable& forms);
base::Result<std::vector<Enemy>> LoadEnemyGroup(const base::FileView& files, std::uint8_t group);

// The 640x128 battle background "EBD_BKG/BKG%03d.EBD".
base::Result<base::PalettedImage> LoadBattleBackground(const base::FileView& files, int background);
// The enemy's masked bitmap in palette (16 colours), transparent outside its mask.
base::Result<base::RGBAImage> LoadEnemyGraphic(const base::FileView& files, const Enemy& enemy,
                                               const std::vector<base::Color>& palette);

}  // namespace kelmo
