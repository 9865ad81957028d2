#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/bytes.h"

namespace testkit {

// Shift_JIS bytes of a UTF-8 text (every character must have a Shift_JIS form).
base::Bytes KelmoShiftJIS(std::string_view utf8);

// One 40-byte record of "DAT_RPG/ITEM.DAT". The fields that share bytes are written by kind: equipment
// (kinds 1 to 5) writes wearers, element, bonuses and the weapon fields; recovery (6, 7) writes consumable,
// HP, MP and cure bits; every other kind consumable, spell and flag.
struct KelmoItem {
  std::string name{};  // UTF-8, stored as Shift_JIS cut or NUL-padded to 17 bytes
  std::uint8_t kind = 0;
  std::uint32_t price = 0;
  bool consumable = true;
  std::uint16_t wearers = 0xFFFF;
  std::uint8_t element = 0;
  std::array<std::int16_t, 4> bonuses{};
  std::uint8_t hit = 0, status = 0, statusChance = 0;
  std::uint16_t hp = 0, mp = 0;
  std::uint8_t cure = 0;
  std::uint8_t spell = 0;
  std::uint16_t flag = 0;
  base::Bytes Bytes() const;
};

// "DAT_RPG/ITEM.DAT": items by id, the rest all zero.
struct KelmoItemFile {
  std::map<int, KelmoItem> items{};
  base::Bytes Bytes() const;
};

// One 80-byte record of "DAT_RPG/MAGIC.DAT".
struct KelmoSpell {
  std::string name{};  // UTF-8, 17 bytes stored
  std::uint8_t target = 0;
  std::uint16_t flag = 0;
  std::array<std::uint8_t, 3> attributes{};  // bytes 20 to 22, the first bit of each byte the highest
  std::uint16_t base = 0;
  std::uint8_t attack = 0, spirit = 0, spread = 0, hit = 100, cost = 0;
  std::uint8_t flashSwitch = 0;
  std::array<std::uint8_t, 3> flash{};
  std::uint8_t failure = 0;
  std::uint8_t sound = 0;
  std::string message{};  // UTF-8, 32 bytes stored

  // Sets attribute bit n (0 to 23).
  KelmoSpell& With(int bit);
  base::Bytes Bytes() const;
};

struct KelmoSpellFile {
  std::map<int, KelmoSpell> spells{};
  base::Bytes Bytes() const;
};

// One 80-byte enemy record of "DAT_RPG/ENEMY.DAT".
struct KelmoEnemy {
  std::string name{};  // UTF-8, 16 bytes stored
  std::uint8_t graphic = 0;
  std::uint32_t experience = 0, money = 0;
  std::uint32_t hp = 10;
  std::uint16_t mp = 0, attack = 0, defense = 0, spirit = 0, speed = 0;
  std::array<std::uint8_t, 20> affinities{};  // 0 to 3 each
  std::uint8_t escape = 0, dropChance = 0, drop = 255;
  std::uint32_t formAt = 0;
  std::uint8_t form = 255;
  // Eight entries of kind and argument; missing entries are kind 255 (ignored).
  std::vector<std::pair<std::uint8_t, std::uint8_t>> actions{};
  bool large = false;
  base::Bytes Bytes() const;
};

// "DAT_RPG/ENEMY.DAT": 256 enemies, then 256 groups of five ids (255 for an empty place).
struct KelmoEnemyFile {
  std::map<int, KelmoEnemy> enemies{};
  std::map<int, std::array<std::uint8_t, 5>> groups{};
  base::Bytes Bytes() const;
};

// "DAT_RPG/WORD.DAT" of a given length: texts placed at byte offsets, every other byte 0.
base::Bytes KelmoWordFile(size_t length, const std::map<size_t, std::string>& texts = {});

// An enemy bitmap "EGD_*": 50 ignored bytes, then mask and colour planes 0 to 3 of width*height/8 bytes
// each, built from one colour index per pixel (-1 transparent).
base::Bytes KelmoEnemyBitmap(int width, int height, const std::vector<int>& pixels);

}  // namespace testkit
