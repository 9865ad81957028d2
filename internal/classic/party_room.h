#pragma once

// The work's rules for the party: items, spells, levels and the battle song.

#include <cstddef>
#include <cstdint>
#include <span>

#include "internal/classic/magic.h"
#include "internal/classic/state.h"

namespace classic {

class partyRoom {
 public:
  partyRoom() = default;
  explicit partyRoom(const rules& work) : tables(work) {}

  // The id's top bit is cleared, so every id names one of the records.
  const Item& item(int id) const { return tables.items[static_cast<std::size_t>(id & 0x7F)]; }
  std::span<const Item> items() const { return tables.items; }
  // Any number names a record: only its low five bits count, so a spell item's negative value does too.
  spellRecord spell(int number) const;
  // 0 for an empty gear place.
  int gearValue(const Member& m, int place) const {
    std::uint8_t id = m.bytes[static_cast<std::size_t>(memberGear + place)];
    return id >= noItem ? 0 : item(id).Value();
  }
  int defence(const Member& m) const {
    return m.Level() * m.bytes[memberStats + 2] + gearValue(m, 1) + gearValue(m, 2) + gearValue(m, 3) + 10;
  }
  // The encounter group of a screen below encounterBytes.
  int encounters(int screen) const { return tables.encounters[static_cast<std::size_t>(screen)]; }
  std::uint8_t battleSong() const { return tables.battleSong; }
  std::uint8_t worldLimit() const { return tables.worldLimit; }

 private:
  rules tables;

  friend struct taskProbe;
};

}  // namespace classic
