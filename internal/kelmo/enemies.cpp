/*
 * Reads enemies, their groups and their pictures from the game's data files. Loading a group
 * checks the file's length, looks up the ids in the group record and decodes each enemy through
 * loadEnemy, which follows transformations into a shared table. Enemies refer to their next form
 * by id, so the table is needed to resolve it. The picture loaders stand apart and need just a
 * number or a loaded enemy.
 */
#include "internal/kelmo/enemies.h"

#include <fmt/format.h>

#include "internal/kelmo/pictures.h"
#include "internal/kelmo/text.h"

namespace kelmo {

namespace {

constexpr int criticalTrait = 10;
constexpr int hitTrait = 11;
constexpr int twoTurns = 12;
constexpr int threeTurns = 13;
constexpr int firstReaction = 14;

base::ByteView enemyRecord(base::ByteView file, int id) {
  return file.subspan(static_cast<size_t>(battleEnemySize) * id, battleEnemySize);
}

Enemy decodeEnemy(base::ByteView r) {
  Enemy e;
  e.Name = textField(r.subspan(0, 16));
  e.Graphic = r[17];
  e.Experience = base::U32(r, 18);
  e.Money = base::U32(r, 22);
  e.HP = base::U32(r, 26);
  e.MP = base::U16(r, 30);
  e.Attack = base::U16(r, 32);
  e.Defense = base::U16(r, 34);
  e.Spirit = base::U16(r, 36);
  e.Speed = base::U16(r, 38);
  e.escapeChance = r[46];
  e.dropChance = r[47];
  e.drop = r[48];
  e.formAt = base::U32(r, 49);
  e.Large = r[70] != 0;
  // Four affinities share a byte, two bits each, highest bits first: n = 5 reads byte 41 shifted
  // right by 4.
  for (int n = 0; n < affinityCount; n++) e.affinities[n] = (r[40 + n / 4] >> (6 - 2 * (n % 4))) & 3;
  // Actions join the list in order; traits and reactions apply in order, so later entries override.
  for (int i = 0; i < 8; i++) {
    const std::uint8_t kind = r[54 + 2 * i];
    const std::uint8_t argument = r[55 + 2 * i];
    if (kind <= actPoison) {
      e.actions.push_back(enemyAction{kind, argument});
    } else if (kind == 7) {
      e.selfish = true;
    } else if (kind == 8) {
      e.revives = true;
    } else if (kind == 9) {
      e.leader = true;
    } else if (kind == criticalTrait) {
      e.criticalChance = 30;
    } else if (kind == hitTrait) {
      e.hitChance = 70;
    } else if (kind == twoTurns) {
      // max keeps three turns when a two-turn entry follows; the reverse order ends at three as
      // well.
      e.turns = std::max(e.turns, 2);
    } else if (kind == threeTurns) {
      e.turns = 3;
    } else if (kind >= firstReaction && kind < firstReaction + reactionKinds) {
      // Kinds 14 to 20 fill places 0 to 6. An argument of 0 still counts as set, unlike an empty
      // place, and kinds above 20 are ignored.
      e.reactions[kind - firstReaction] = argument;
    }
  }
  return e;
}

}  // namespace

Fighter Enemy::fighter() const {
  Fighter f;
  f.Name = Name;
  // Current and maximum values start equal, and base gets a second copy of the four battle stats.
  f.HP = f.MaxHP = HP;
  f.MP = f.MaxMP = MP;
  f.Attack = Attack;
  f.Defense = Defense;
  f.Spirit = Spirit;
  f.Speed = Speed;
  f.HitChance = hitChance;
  f.criticalChance = criticalChance;
  f.affinities = affinities;
  f.base = {Attack, Defense, Spirit, Speed};
  return f;
}

std::optional<Enemy> loadEnemy(base::ByteView file, int id, enemyTable& cache) {
  if (id < 0 || id > 255 || file.size() < static_cast<size_t>(battleEnemyEnd)) return std::nullopt;
  if (auto found = cache.find(id); found != cache.end()) return found->second;
  base::ByteView r = enemyRecord(file, id);
  if (base::U32(r, 26) == 0) return std::nullopt;
  Enemy e = decodeEnemy(r);
  const std::uint8_t form = r[53];
  // In the cache before its form is loaded, so that a chain leading back to it ends here.
  cache[id] = e;
  // For A into B into A, loading B finds A in the table and stops there; A then gets B as its
  // form. A form whose record has HP 0 leaves form at -1.
  if (form != 255 && loadEnemy(file, form, cache).has_value()) {
    e.form = form;
    // The table's entry was stored before the form was known, so it is updated along with the
    // returned copy.
    cache[id].form = form;
  }
  return e;
}

base::Result<std::vector<Enemy>> loadEnemyGroup(const base::FileView& files, std::uint8_t group,
                                                enemyTable& forms) {
  BASE_ASSIGN_OR_RETURN(base::Bytes data, files.ReadFile(enemyFile));
  // 20480 + 256 * 22 = 26112 bytes exactly, which keeps the reads below in range for every group
  // number.
  if (data.size() != static_cast<size_t>(enemyFileBytes)) {
    return base::Error::New(fmt::format("{}: invalid length {}", enemyFile, data.size()));
  }
  forms.clear();
  std::vector<Enemy> enemies;
  enemies.reserve(groupPlaces);
  const size_t record = static_cast<size_t>(battleEnemyEnd) + static_cast<size_t>(battleGroupSize) * group;
  for (int place = 0; place < groupPlaces; place++) {
    // The five ids are the last bytes of the 22-byte record: for group 2 it starts at 20524 and
    // they lie at 20541 to 20545.
    const std::uint8_t id = data[record + 17 + place];
    // Empty places are skipped, so an index in the result can differ from the place in the group.
    if (id == 255) continue;
    auto enemy = loadEnemy(data, id, forms);
    if (!enemy) return base::Error::New(fmt::format("group {} references inactive enemy {}", group, id));
    enemies.push_back(std::move(*enemy));
  }
  if (enemies.empty()) return base::Wrap(ErrNoEnemies, fmt::format("battle group {}", group));
  return enemies;
}

base::Result<std::vector<Enemy>> LoadEnemyGroup(const base::FileView& files, std::uint8_t group) {
  // The table ends with this call; callers that follow form ids need the overload that hands it
  // out.
  enemyTable forms;
  return loadEnemyGroup(files, group, forms);
}

base::Result<base::PalettedImage> LoadBattleBackground(const base::FileView& files, int background) {
  const std::string name = fmt::format("EBD_BKG/BKG{:03d}.EBD", background);
  BASE_ASSIGN_OR_RETURN(base::Bytes data, files.ReadFile(name));
  auto image = decodePlanar(data, 640, 128);
  if (!image.has_value()) return base::Wrap(image.error(), name);
  return image;
}

base::Result<base::RGBAImage> LoadEnemyGraphic(const base::FileView& files, const Enemy& enemy,
                                               const std::vector<base::Color>& palette) {
  const char* prefix = enemy.Large ? "ENL" : "ENS";
  const int width = enemy.Large ? 160 : 80;
  const int height = enemy.Large ? 128 : 96;
  const std::string name = fmt::format("EGD_{}/{}{:03d}.EGD", prefix, prefix, enemy.Graphic);
  // The four planes below give indexes up to 15, so a shorter palette would be read past its end.
  if (palette.size() < 16) {
    return base::Error::New(fmt::format("{}: palette must hold 16 colours, has {}", name, palette.size()));
  }
  BASE_ASSIGN_OR_RETURN(base::Bytes data, files.ReadFile(name));
  // One bit per pixel: 2560 bytes for a large enemy and 960 for a small one, making files of 12850
  // and 4850 bytes.
  const size_t plane = static_cast<size_t>(width) * height / 8;
  if (data.size() != 50 + 5 * plane) {
    return base::Error::New(fmt::format("{}: invalid enemy bitmap length {}", name, data.size()));
  }
  base::RGBAImage image(width, height);
  const std::uint8_t* mask = data.data() + 50;
  for (size_t i = 0; i < plane * 8; i++) {
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (i % 8));
    // The mask is the first of five planes; pixels without its bit are never set.
    if ((mask[i / 8] & bit) == 0) continue;
    int index = 0;
    for (int k = 0; k < 4; k++) {
      // Plane k supplies bit k of the colour index: bits in planes 0 and 2 give 1 + 4 = 5.
      if (mask[plane * (k + 1) + i / 8] & bit) index |= 1 << k;
    }
    image.Set(static_cast<int>(i % width), static_cast<int>(i / width), palette[index]);
  }
  return image;
}

}  // namespace kelmo
