#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "internal/base/bytes.h"

namespace testkit {

// One 80-byte second-generation member record, field by field.
struct KelmoRecord {
  std::uint8_t level = 1;
  bool alive = true;
  std::array<std::uint8_t, 6> conditions{};  // poison, darkness, silence, confusion, sleep, paralysis
  std::uint32_t xp = 0;
  std::uint32_t nextXP = 0;
  std::uint16_t hp = 10, maxHP = 10, mp = 0, maxMP = 0;
  std::array<std::uint16_t, 4> base{};   // attack, defense, spirit, speed
  std::array<std::uint16_t, 4> stats{};  // the same with equipment
  std::array<std::uint8_t, 5> equip{255, 255, 255, 255, 255};
  std::array<std::uint8_t, 30> spells = filled255<30>();
  std::uint16_t sheet = 0;
  std::uint8_t frame = 0;
  std::array<std::uint8_t, 2> tail{};

  base::Bytes Bytes() const;

  template <size_t N>
  static std::array<std::uint8_t, N> filled255() {
    std::array<std::uint8_t, N> a{};
    a.fill(255);
    return a;
  }
};

// One 200-byte member definition of "DAT_RPG/PLAYER.DAT".
struct KelmoDefinition {
  KelmoRecord start;
  std::string name;  // raw bytes (Shift_JIS), cut or NUL-padded to 16
  std::uint8_t maxLevel = 99;
  std::uint8_t breakLevel = 0;
  std::uint8_t xpFactor = 0;
  std::uint8_t xpSlope = 10;
  std::uint8_t xpOffset = 0;
  std::array<std::uint16_t, 6> base{};    // max HP, max MP, attack, defense, spirit, speed
  std::array<std::uint16_t, 6> growth{};  // the same order
  std::array<std::uint8_t, 30> learnLevels{};
  std::array<std::uint8_t, 30> learnSpells = KelmoRecord::filled255<30>();

  base::Bytes Bytes() const;
};

// The places and switches that the starting block and the save image share (image bytes 960 to 1639).
struct KelmoPlace {
  int map = 0;
  std::uint8_t x = 0, y = 0;
  std::uint8_t level = 32;
  std::uint8_t facing = 2;  // keypad code
  std::uint8_t lift = 0;
  std::uint8_t vehicle = 0;
  bool hidden = false;
  std::uint8_t palette = 0;
  std::string music{};      // raw, NUL-padded to 8
  std::string walkMusic{};  // raw, NUL-padded to 8
  std::vector<std::uint8_t> party{0};
  int partyCount = -1;  // -1: party.size()
  std::uint32_t money = 0;
  std::uint16_t steps = 0;
  bool encountersOff = false;
  bool exitLock = false;
  bool teleportLock = false;
  bool reducedMenu = false;
  // Any other bytes, by image offset (960 to 1639 for a starting block).
  std::map<int, std::uint8_t> raw{};
};

// "DAT_RPG/PLAYER.DAT": twelve definitions and a starting block; the block's start map is place.map.
struct KelmoPlayerFile {
  std::array<KelmoDefinition, 12> members{};
  KelmoPlace place;
  base::Bytes Bytes() const;
};

// An 8112-byte save image.
struct KelmoSave {
  std::array<KelmoRecord, 12> members{};
  KelmoPlace place;
  std::map<int, std::uint8_t> flags{};  // flag index → stored byte
  std::map<int, std::int16_t> variables{};
  std::vector<std::pair<std::uint8_t, std::uint8_t>> inventory{};  // id, quantity, from the front
  base::Bytes Bytes() const;
};

}  // namespace testkit
