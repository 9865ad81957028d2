/*
 * Changes what party members wear and applies items outside battle: recovery, spell casting, spell
 * teaching and switches. The methods work on the saved image through the roster's member records
 * and the carried inventory. Each first checks the item's kind, the target and the quantity held,
 * and a refusal leaves the save as it was. Items are paid for through SpendItem only after their
 * effect has taken place, while equipment moves between a record's slot and the inventory,
 * followed by a new calculation of the member's stats.
 */
#include <algorithm>
#include <cstring>

#include "internal/kelmo/inventory.h"
#include "internal/kelmo/members.h"
#include "internal/kelmo/party.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/spells.h"

namespace kelmo {

namespace {

constexpr int maxRestore = 999;

}  // namespace

bool Scenario::CanEquipItem(const Item& item, int target) const {
  if (!item.IsEquipment() || target < 0 || static_cast<size_t>(target) >= Party.size()) return false;
  // A party entry can hold a number that is no member, such as 12. It is refused before the shift,
  // which picks one bit per member: member 1 needs 0x0002 in wearers.
  const int member = Party[target];
  return member < memberCount && (item.wearers & (1u << member)) != 0;
}

bool Scenario::EquipItem(int id, std::span<const Item> items, int target) {
  if (!hasSave() || id < 0 || id > noItem) return false;
  const Item& item = itemDefinition(items, id);
  auto r = roster->at(target);
  if (r.empty() || !CanEquipItem(item, target)) return false;
  const int slot = item.EquipmentSlot();
  const std::uint8_t previous = r[recordEquip + slot];
  // Choosing the piece already worn moves nothing and succeeds only if another one is held.
  if (previous == id) return carried->quantity(id) > 0;
  // The exchange either happens whole or leaves the inventory exactly as it was.
  std::array<std::uint8_t, 2 * inventorySize> kept{};
  // The whole list of ids and quantities is copied, because adding the old piece back by itself
  // might not restore the order of the entries.
  std::memcpy(kept.data(), saved.data() + savedInventory, kept.size());
  // The new piece leaves first, so that with a full inventory its freed entry can take the old
  // one. The exchange fails if the new piece is not held or the old one's stack is full.
  const bool exchanged = carried->change(id, false) && (previous == noItem || carried->change(previous, true));
  if (!exchanged) {
    std::memcpy(saved.data() + savedInventory, kept.data(), kept.size());
    return false;
  }
  r[recordEquip + slot] = static_cast<std::uint8_t>(id);
  // The stats are worked out from the record, so the slot must already hold the new id.
  updateEquipmentStats(r, items);
  return true;
}

bool Scenario::RemoveEquipment(int target, int slot, std::span<const Item> items) {
  auto r = roster->at(target);
  if (r.empty() || slot < 0 || slot >= equipSlots) return false;
  const std::uint8_t piece = r[recordEquip + slot];
  // The piece goes into the inventory before the slot is emptied. If there is no room, the member
  // keeps it on and nothing is lost.
  if (piece == noItem || !carried->change(piece, true)) return false;
  r[recordEquip + slot] = noItem;
  updateEquipmentStats(r, items);
  return true;
}

void Scenario::SpendItem(int id, const Item& item) {
  // The result of the change is ignored, so callers must have checked that at least one is held.
  if (item.consumable) carried->change(id, false);
}

std::pair<std::vector<FieldSpellRecovery>, bool> Scenario::UseFieldRecovery(int id, const Item& item,
                                                                            std::span<Fighter> party,
                                                                            int target) {
  if (!item.IsRecovery() || carried->quantity(id) == 0) return {{}, false};
  size_t from = 0, to = party.size();
  // An item for the whole party ignores the target; any other narrows the range to that one
  // member.
  if (!item.AffectsParty()) {
    if (target < 0 || static_cast<size_t>(target) >= party.size()) return {{}, false};
    from = static_cast<size_t>(target);
    to = from + 1;
  }
  std::vector<FieldSpellRecovery> list;
  for (size_t i = from; i < to; i++) {
    Fighter& f = party[i];
    // recover changes the fighter in place, so the old state is kept to tell a revival from
    // healing and to find which conditions went away.
    const Fighter before = f;
    // A member the item does nothing for is neither reported nor stored.
    if (!f.recover(item)) continue;
    FieldSpellRecovery done;
    done.Target = static_cast<int>(i);
    done.Cured = f.CuredSince(before);
    if (before.HP > 0) {
      // What the item offers, not the points actually gained.
      done.Healed = (item.cure & cureRevives) != 0 ? 0 : std::min(item.hp, maxHeal);
      done.Restored = std::min(item.mp, maxRestore);
    } else {
      done.Revived = f.HP > 0;
    }
    list.push_back(std::move(done));
    roster->store(f);
  }
  if (list.empty()) return {{}, false};
  // One item is spent however many members it helped, and none if it helped nobody.
  SpendItem(id, item);
  return {std::move(list), true};
}

std::pair<std::vector<FieldSpellRecovery>, bool> Scenario::UseSpellItem(int id, const Item& item,
                                                                        const FieldSpell& spell,
                                                                        std::span<Fighter> party,
                                                                        int target) {
  if (!item.CastsSpell().second || party.empty() || carried->quantity(id) == 0) return {{}, false};
  auto result = applyFieldSpell(spell, party, 0, target);
  if (result.second) SpendItem(id, item);
  return result;
}

std::pair<LearnResult, base::Status> Scenario::LearnFromItem(const base::FileView& files, int id,
                                                             const Item& item, int index) {
  auto r = roster->at(index);
  // SpellUnfit with an ok status is a plain refusal; only a player file that cannot be loaded
  // gives an error. This check also comes before Party is indexed.
  if (!item.TeachesSpell().second || r.empty() || carried->quantity(id) == 0) return {SpellUnfit, base::Ok()};
  auto player = loadPlayerData(files);
  if (!player.has_value()) return {SpellUnfit, player.error()};
  base::ByteView def = memberDefinition(*player, Party[index]);
  // The slots are walked in order: a spell held only in a later slot than its list entry is learned again.
  for (int i = 0; i < spellSlots; i++) {
    if (r[recordSpells + i] == item.spell) return {SpellKnown, base::Ok()};
    if (def[defLearnSpells + i] == item.spell) {
      // Whatever spell the slot held before is overwritten. The book is spent only here, not when
      // the spell is already known.
      r[recordSpells + i] = item.spell;
      SpendItem(id, item);
      return {SpellLearned, base::Ok()};
    }
  }
  return {SpellUnfit, base::Ok()};
}

bool Scenario::SetSwitchFromItem(int id, const Item& item) {
  // The range check must come before Flags is indexed. A switch that is already on is set again
  // and still costs a consumable item.
  if (!item.SetsSwitch() || item.flag < 0 || item.flag >= flagCount || carried->quantity(id) == 0) return false;
  Flags[item.flag] = true;
  SpendItem(id, item);
  return true;
}

}  // namespace kelmo
