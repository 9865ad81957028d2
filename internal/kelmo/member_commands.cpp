/*
 * Carries out the script commands that change party members: experience and level, HP and MP,
 * conditions, worn equipment, known spells, and taking an item away. The commands write in place
 * into the records that roster->record hands out. Definitions are loaded before a record is
 * touched, so a failed load leaves the records as they were. Level changes go through
 * raiseExperience and lowerExperience, which recompute the figures too, while a changed equipment
 * slot has to be followed by updateEquipmentStats. A member number without a record is passed over
 * and still reported as Ok.
 */
#include <algorithm>

#include <fmt/format.h>

#include "internal/kelmo/inventory.h"
#include "internal/kelmo/members.h"
#include "internal/kelmo/party.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/script.h"

namespace kelmo {

namespace {

// The length includes the selector byte: 1 + 4 for an experience amount, 1 + 1 for a number of
// levels, 1 + 2 for HP or MP, and the selector alone for the rest. The range test relies on the HP
// and MP codes being consecutive.
size_t memberOperandLength(std::uint8_t op) {
  if (op == code(opcode::addExperience) || op == code(opcode::removeExperience)) return 5;
  if (op == code(opcode::levelUp) || op == code(opcode::levelDown)) return 2;
  if (op >= code(opcode::addHP) && op <= code(opcode::removeMP)) return 3;
  return 1;
}

// The sum arrives in 64 bits, so stored experience plus a full 32-bit operand cannot wrap round
// before it is cut to the limit.
std::uint32_t cappedXP(std::int64_t xp) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(xp, 0, experienceLimit));
}

}  // namespace

base::Status Scenario::memberCommand(std::uint8_t op, base::ByteView data) {
  if (op < code(opcode::addExperience) || op > code(opcode::revive))
    return base::Error::New(fmt::format("unsupported member command {:02x}", op));
  // This has to come before the operand is read: data[0] and the amounts at offset 1 are fetched
  // below without further checks.
  if (data.size() != memberOperandLength(op)) {
    return base::Error::New(fmt::format("unsupported member command operand length {}", data.size()));
  }
  if (!assets || !hasSave()) return base::Error::New("party definitions unavailable");
  // Both files are loaded for every command, so even a plain HP change fails when the item file is
  // missing.
  BASE_ASSIGN_OR_RETURN(base::Bytes player, loadPlayerData(*assets));
  BASE_ASSIGN_OR_RETURN(std::span<const Item> items, itemRecords());

  auto apply = [&](int member) {
    auto r = roster->record(member);
    base::ByteView def = memberDefinition(player, member);
    if (r.empty() || def.empty()) return;
    const std::int64_t xp = base::U32(r, recordXP);
    const std::int64_t hp = base::U16(r, recordHP);
    const std::int64_t mp = base::U16(r, recordMP);
    switch (op) {
      case code(opcode::addExperience):
        raiseExperience(r, def, items, cappedXP(xp + base::U32(data, 1)));
        break;
      case code(opcode::removeExperience):
        // The subtraction is signed, so taking more than the member has ends at 0 instead of a
        // huge unsigned value.
        lowerExperience(r, def, items,
                        static_cast<std::uint32_t>(std::max<std::int64_t>(xp - base::U32(data, 1), 0)),
                        quirks);
        break;
      case code(opcode::levelUp): {
        const int level = std::min<int>(r[recordLevel] + data[1], def[defMaxLevel]);
        // The experience becomes exactly the threshold, also when it was higher.
        raiseExperience(r, def, items, level >= 2 ? experienceThreshold(def, level) : 0);
        break;
      }
      case code(opcode::levelDown): {
        // The difference may be negative: level 4 lowered by 5 gives -1. A target below 2 means
        // experience 0, and lowerExperience stops at level 1.
        const int level = r[recordLevel] - data[1];
        lowerExperience(r, def, items, level >= 2 ? experienceThreshold(def, level) : 0, quirks);
        break;
      }
      case code(opcode::addHP):
        base::PutU16(r, recordHP,
                     static_cast<std::uint32_t>(
                         std::min<std::int64_t>(hp + base::U16(data, 1), base::U16(r, recordMaxHP))));
        break;
      case code(opcode::removeHP): {
        // Damage by script never knocks a member out.
        const std::int64_t amount = base::U16(data, 1);
        // With 120 HP, an amount of 20 leaves 100 and an amount of 500 leaves 1. A member already
        // at 0 stays there, since writing 1 would revive him.
        if (amount < hp) {
          base::PutU16(r, recordHP, static_cast<std::uint32_t>(hp - amount));
        } else if (hp != 0) {
          base::PutU16(r, recordHP, 1);
        }
        break;
      }
      case code(opcode::addMP):
        base::PutU16(r, recordMP,
                     static_cast<std::uint32_t>(
                         std::min<std::int64_t>(mp + base::U16(data, 1), base::U16(r, recordMaxMP))));
        break;
      case code(opcode::removeMP):
        base::PutU16(r, recordMP,
                     static_cast<std::uint32_t>(std::max<std::int64_t>(mp - base::U16(data, 1), 0)));
        break;
      case code(opcode::poison):
      case code(opcode::curePoison):
        r[recordPoison] = op == code(opcode::poison) ? 1 : 0;
        break;
      case code(opcode::paralyse):
      case code(opcode::cureParalysis):
        r[recordStone] = op == code(opcode::paralyse) ? 1 : 0;
        break;
      case code(opcode::knockOut):
        base::PutU16(r, recordHP, 0);
        r[recordAlive] = 0;
        // The condition bytes lie side by side from recordPoison on, so one fill clears them
        // together.
        std::fill_n(r.begin() + recordPoison, conditionCount, std::uint8_t{0});
        break;
      case code(opcode::revive):
        // HP decides, not the alive byte: a record with HP left is not changed, even when its
        // alive byte is 0.
        if (hp == 0) {
          base::PutU16(r, recordHP, 1);
          r[recordAlive] = 1;
        }
        break;
      default:
        break;
    }
  };

  if (data[0] == allPartySelector) {
    const std::vector<std::uint8_t> party = Party;
    for (std::uint8_t m : party) apply(m);
  } else {
    // A single number addresses the record directly, so a member who is not in the party can be
    // changed too.
    apply(data[0]);
  }
  // These commands can change the poison bytes, so the roster's poison note is brought up to date
  // once, after the last record is written.
  if (op == code(opcode::poison) || op == code(opcode::curePoison) || op == code(opcode::knockOut))
    roster->refreshPoison();
  return base::Ok();
}

base::Status Scenario::equipmentCommand(std::uint8_t op, int member, int value) {
  if (!assets || !hasSave()) return base::Error::New("item definitions unavailable");
  auto r = roster->record(member);
  if (r.empty()) return base::Ok();
  BASE_ASSIGN_OR_RETURN(std::span<const Item> items, itemRecords());
  if (op == code(opcode::equip)) {
    // A negative slot means the item cannot be worn; the record then keeps its old figures as
    // well, because the recomputation below is skipped.
    const int slot = itemDefinition(items, value).EquipmentSlot();
    if (slot < 0) return base::Ok();
    // The runtime puts the piece on from nowhere and drops the one it replaces: scripts rely on both.
    r[recordEquip + slot] = static_cast<std::uint8_t>(value);
  } else if (op == code(opcode::unequip)) {
    if (value < 0 || value >= equipSlots) return base::Ok();
    // The piece goes back into the inventory when there is room; without room it is lost, as in the runtime.
    const std::uint8_t piece = r[recordEquip + value];
    if (piece != noItem) carried->change(piece, true);
    r[recordEquip + value] = noItem;
  } else {
    return base::Ok();
  }
  // The stored stats include the bonuses of the worn pieces, so they are rebuilt after the slot
  // has changed.
  updateEquipmentStats(r, items);
  return base::Ok();
}

base::Status Scenario::spellCommand(std::uint8_t op, int member, int spell) {
  if (!assets || !hasSave()) return base::Error::New("party definitions unavailable");
  auto r = roster->record(member);
  if (r.empty()) return base::Ok();
  if (op == code(opcode::forgetSpell)) {
    // The loop runs through to the end because the same spell may sit in several slots.
    for (int i = 0; i < spellSlots; i++) {
      if (r[recordSpells + i] == spell) r[recordSpells + i] = noItem;
    }
  } else if (op == code(opcode::learnSpell)) {
    BASE_ASSIGN_OR_RETURN(base::Bytes player, loadPlayerData(*assets));
    base::ByteView def = memberDefinition(player, member);
    // The slot follows the definition's list, not the first free place, because
    // partyRoster::recompute empties a slot whose spell differs from the list entry at the same
    // index. A spell the list lacks changes nothing.
    for (int i = 0; i < spellSlots; i++) {
      if (def[defLearnSpells + i] == spell) {
        r[recordSpells + i] = static_cast<std::uint8_t>(spell);
        break;
      }
    }
  }
  return base::Ok();
}

base::Status Scenario::takeEventItem(int item) {
  // noItem marks an empty slot, so letting it through would make the search below match a slot
  // with nothing in it.
  if (item < 0 || item >= noItem || !hasSave()) return base::Ok();
  if (carried->change(item, false)) return base::Ok();
  for (std::uint8_t m : Party) {
    auto r = roster->record(m);
    if (r.empty()) continue;
    auto worn = std::find(r.begin() + recordEquip, r.begin() + recordEquip + equipSlots, item);
    if (worn == r.begin() + recordEquip + equipSlots) continue;
    // Definitions are needed only when a worn piece is removed. They are fetched before the slot
    // is emptied, so an error leaves the piece on.
    if (!assets) return base::Error::New("item definitions unavailable");
    BASE_ASSIGN_OR_RETURN(std::span<const Item> items, itemRecords());
    *worn = noItem;
    updateEquipmentStats(r, items);
    return base::Ok();
  }
  return base::Ok();
}

}  // namespace kelmo
