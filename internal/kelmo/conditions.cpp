/*
 * Evaluates the five-byte conditions of event scripts against the current game state.
 * eventCondition reads the kind from the first byte and answers flags, variables, tiles, items and
 * money itself; kinds about a member's record go through memberCondition, which chooses whom to
 * ask, to memberHolds, which tests one record. Unknown kinds and short input count as false, and
 * just a variable index out of range is an error.
 */
#include <algorithm>

#include <fmt/format.h>

#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/party.h"
#include "internal/kelmo/scenario.h"

namespace kelmo {

namespace {

// Shares the operand byte with member numbers, so 12 and 13 cannot name single members.
constexpr int anyMember = 12;
constexpr int allParty = 13;

// Indexes the record without a bounds check; callers must rule out an empty one first.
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
      return base::U16(r, recordHP) >= value;
    case 17:
      return base::U16(r, recordHP) == base::U16(r, recordMaxHP);
    case 18:
      return base::U16(r, recordMP) >= value;
    case 19:
      return base::U16(r, recordMP) == base::U16(r, recordMaxMP);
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

// Any member is false and whole party is true when the party is empty. A missing record counts as
// not fulfilling the condition.
bool Scenario::memberCondition(int kind, int selector, int value) const {
  if (!hasSave()) return false;
  if (selector == anyMember || selector == allParty) {
    for (std::uint8_t m : Party) {
      auto r = roster->record(m);
      bool holds = !r.empty() && memberHolds(r, kind, value);
      if (selector == anyMember && holds) return true;
      if (selector == allParty && !holds) return false;
    }
    return selector == allParty;
  }
  auto r = roster->record(selector);
  return !r.empty() && memberHolds(r, kind, value);
}

}  // namespace kelmo

namespace kelmo {

namespace {

// Kinds 7 and 8: codes 0 to 2 the X axis, 3 to 5 the Y axis; equal, at least, at most.
bool compareTile(Point p, int code, int value) {
  // Without this, code 6 would pass for a Y test, since 6 % 3 is 0.
  if (code > 5) return false;
  const int v = code < 3 ? p.X : p.Y;
  switch (code % 3) {
    case 0:
      return v == value;
    case 1:
      return v >= value;
    default:
      return v <= value;
  }
}

// Codes 0 to 3 become 2, 4, 6, 8. The cast wraps: 129 gives 260, which is 4 again.
std::uint8_t facingTest(std::uint8_t code) { return static_cast<std::uint8_t>(2 * code + 2); }

}  // namespace

base::Result<bool> Scenario::eventCondition(base::ByteView d) const {
  if (d.size() < 5) return false;
  const int kind = d[0];
  const int value16 = base::U16(d, 2);
  switch (kind) {
    case 0:
    case 1: {
      const int flag = base::U16(d, 1);
      // The range test must come before the lookup. A flag past the table counts as off, so kind 1
      // is true for it.
      const bool on = flag < flagCount && Flags[flag];
      return kind == 0 ? on : !on;
    }
    case 2:
    case 3:
    case 4: {
      if (d[1] >= variableCount) {
        return base::Error::New(fmt::format("invalid event condition operands {:02x}{:02x}{:02x}{:02x}{:02x}",
                                            d[0], d[1], d[2], d[3], d[4]));
      }
      // The operand is unsigned, 0 to 255, so a negative variable never equals it.
      const int v = Variables[d[1]], value = d[2];
      return kind == 2 ? v == value : kind == 3 ? v >= value : v <= value;
    }
    case 5:
      return directionCode(Facing) == facingTest(d[1]);
    case 6: {
      // An event that is not found yields an empty record and thus false.
      auto r = record(machine->selectEvent(d[1]));
      return !r.empty() && r[recFacing] == facingTest(d[2]);
    }
    case 7:
      return compareTile(Tile, d[1], d[2]);
    case 8: {
      auto r = record(machine->selectEvent(d[1]));
      return !r.empty() && compareTile(Point{r[recX], r[recY]}, d[2], d[3]);
    }
    case 9:
      return hasItem(d[1]);
    case 10:
      // Takes all four operand bytes, low first: F4 01 00 00 is 500.
      return Money >= base::U32(d, 1);
    case 11:
    case 12:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
      return memberCondition(kind, d[1], value16);
    case 13:
      return Party.size() == d[1];
    case 14:
      return std::find(Party.begin(), Party.end(), d[1]) != Party.end();
    case 23:
      return hasSave() && saved[savedTransaction] != 0;
    default:
      return false;
  }
}

}  // namespace kelmo
