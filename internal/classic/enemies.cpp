/*
 * Decodes enemy records and pictures from the game's data files. loadEnemies reads the whole
 * record table and passes one slice for each place of the group to parseEnemy, while
 * loadEnemyPicture builds its picture from planar bytes without touching the records.
 */
#include "internal/classic/enemies.h"

#include <algorithm>

#include <fmt/format.h>

#include "internal/classic/state.h"
#include "internal/classic/work_files.h"

namespace classic {

enemy parseEnemy(base::ByteView raw) {
  // Nothing in the record fills status or maxHP, so both keep their zero defaults.
  enemy e;
  e.name = decodeText(raw.first(nameBytes));
  e.picture = raw[17];
  e.hp = base::S16(raw, 18);
  e.attack = base::S16(raw, 20);
  e.defence = base::S16(raw, 22);
  e.quickness = base::S16(raw, 24);
  e.exp = base::S16(raw, 26);
  e.gold = base::S16(raw, 28);
  std::copy_n(raw.begin() + 30, e.resists.size(), e.resists.begin());
  std::copy_n(raw.begin() + 34, e.actions.size(), e.actions.begin());
  e.flags = raw[39];
  return e;
}

base::Result<std::array<enemy, groupSize>> loadEnemies(const base::FileView& data, int group) {
  if (group < 0 || group >= enemyGroups)
    return base::Error::New(fmt::format("invalid enemy group {}", group));
  BASE_ASSIGN_OR_RETURN(base::Bytes bytes, read(data, "ENEMY.DAT", enemyFileBytes));
  std::array<enemy, groupSize> enemies;
  for (int i = 0; i < groupSize; i++) {
    // Groups lie back to back: group 2, place 3 is record 13, at byte 520. The last record, 159,
    // ends at byte 6400, which is the size asked of the read.
    enemies[static_cast<size_t>(i)] = parseEnemy(
        base::ByteView(bytes).subspan(static_cast<size_t>((groupSize * group + i) * enemyBytes), enemyBytes));
  }
  return enemies;
}

std::shared_ptr<const Picture> loadEnemyPicture(const base::FileView& data, int number,
                                                const std::vector<base::Color>& palette) {
  // A row is 80 / 8 = 10 bytes, so each plane takes 960.
  auto bytes = read(data, fmt::format("ENEMY{:02d}.DAT", number), planeCount * enemyWidth / 8 * enemyHeight);
  if (!bytes.has_value()) return nullptr;
  return std::make_shared<const Picture>(planar(*bytes, enemyWidth, enemyHeight, palette));
}

}  // namespace classic
