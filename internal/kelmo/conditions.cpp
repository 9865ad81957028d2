#include <algorithm>

#include "internal/kelmo/scenario.h"

namespace kelmo {

namespace {

constexpr int anyMember = 12;
constexpr int allParty = 13;

bool memberHolds(std::span<const std::uint8_t> r, int kind, int value) {
  switch (kind) {
    case 11:
      return value <= 255 && std::find(r.begin() + recordEquip, r.begin() + recordEquip + equipSlots,
                                       value) != r.begin() + recordEquip + equipSlots;
    case 12:
      return value <= 255 && std::find(r.begin() + recordSpells, r.begin() + recordSpells + spellSlots,
                                       value) != r.begin() + recordSpells + spellSlots;
    case 15:
      return r[recordLevel] >= value;
    case 16:
      return get16(r, recordHP) >= value;
    case 17:
      return get16(r, recordHP) == get16(r, recordMaxHP);
    case 18:
      return get16(r, recordMP) >= value;
    case 19:
      return get16(r, recordMP) == get16(r, recordMaxMP);
    case 20:
      return r[recordPoison] != 0;
    case 21:
      return r[recordStone] != 0;
    case 22:
      return r[recordAlive] == 0;
    default:
      return false;
  }
}

}  // namespace

bool Scenario::memberCondition(int kind, int selector, int value) const {
  if (!hasSave()) return false;
  if (selector == anyMember || selector == allParty) {
    for (std::uint8_t m : Party) {
      auto r = memberRecord(m);
      bool holds = !r.empty() && memberHolds(r, kind, value);
      if (selector == anyMember && holds) return true;
      if (selector == allParty && !holds) return false;
    }
    return selector == allParty;
  }
  auto r = memberRecord(selector);
  return !r.empty() && memberHolds(r, kind, value);
}

}  // namespace kelmo
