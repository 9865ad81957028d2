/*
 * Keeps the carried items as pairs of id and count bytes inside the save image, and builds trading
 * and possession tests on them. An entry with count 0 is free, whatever its id. Scenario changes
 * the stock through carriedItems::change one piece at a time, and touches money only after that
 * change has succeeded. Possession also looks at what the party wears, or follows a separate rule
 * under the item quirk.
 */
#include "internal/kelmo/inventory.h"

#include <algorithm>

#include "internal/kelmo/party.h"
#include "internal/kelmo/save_image.h"
#include "internal/kelmo/scenario.h"

namespace kelmo {

// The other methods ask this before computing an offset, so an image of another size acts as an
// empty inventory that cannot be changed.
bool carriedItems::present() const { return image.size() == saveBytes; }

int carriedItems::quantity(int id) const {
  if (!present() || id < 0 || id >= noItem) return 0;
  for (int i = 0; i < inventorySize; i++) {
    const std::uint8_t* e = image.data() + savedInventory + 2 * i;
    if (e[0] == id && e[1] > 0) return e[1];
  }
  return 0;
}

std::vector<StockItem> carriedItems::list() const {
  std::vector<StockItem> list;
  if (!present()) return list;
  for (int i = 0; i < inventorySize; i++) {
    const std::uint8_t* e = image.data() + savedInventory + 2 * i;
    if (e[0] != noItem && e[1] > 0) list.push_back(StockItem{e[0], e[1]});
  }
  return list;
}

// Adds or removes one piece. The whole list is searched before a free entry is used, because the
// item's stack may lie behind a gap. A full stack refuses the piece instead of opening a second
// entry.
bool carriedItems::change(int id, bool add) {
  if (!present() || id < 0 || id >= noItem) return false;
  std::uint8_t* entries = image.data() + savedInventory;
  int firstFree = -1;
  for (int i = 0; i < inventorySize; i++) {
    std::uint8_t* e = entries + 2 * i;
    if (e[1] == 0) {
      if (firstFree < 0) firstFree = i;
      continue;
    }
    if (e[0] != id) continue;
    if (add) {
      if (e[1] >= stackLimit) return false;
      e[1]++;
    } else if (--e[1] == 0) {
      // Compacting moves later entries forward, so e may now point at another item; the method has
      // to return without using it again.
      compact();
    }
    return true;
  }
  // Reached only when the item is not held: nothing to remove, or no free entry to add it to.
  if (!add || firstFree < 0) return false;
  entries[2 * firstFree] = static_cast<std::uint8_t>(id);
  entries[2 * firstFree + 1] = 1;
  return true;
}

// Closes gaps in place and keeps the order: counts 2, 0, 3 become 2, 3, 0. kept never passes i, so
// no entry is overwritten before it is read.
void carriedItems::compact() {
  if (!present()) return;
  std::uint8_t* entries = image.data() + savedInventory;
  int kept = 0;
  for (int i = 0; i < inventorySize; i++) {
    if (entries[2 * i + 1] == 0) continue;
    entries[2 * kept] = entries[2 * i];
    entries[2 * kept + 1] = entries[2 * i + 1];
    kept++;
  }
  for (int i = kept; i < inventorySize; i++) {
    entries[2 * i] = noItem;
    entries[2 * i + 1] = 0;
  }
}

void carriedItems::moveToEnd(int id) {
  if (!present() || id < 0 || id >= noItem || quantity(id) == 0) return;
  // With the gaps closed, the held entries form one run from the start, which the count below
  // depends on.
  compact();
  std::uint8_t* entries = image.data() + savedInventory;
  int held = 0;
  while (held < inventorySize && entries[2 * held + 1] > 0) held++;
  int at = -1;
  for (int i = 0; i < held; i++) {
    if (entries[2 * i] == id) at = i;
  }
  if (at < 0) return;
  // Saved first, because the shift overwrites this entry. Moving A in A, B, C gives B, C, C and
  // then B, C, A.
  const std::uint8_t quantity = entries[2 * at + 1];
  std::copy(entries + 2 * (at + 1), entries + 2 * held, entries + 2 * at);
  entries[2 * (held - 1)] = static_cast<std::uint8_t>(id);
  entries[2 * (held - 1) + 1] = quantity;
}

std::vector<StockItem> Scenario::Inventory() const { return carried->list(); }

void Scenario::DiscardItem(int id) {
  // Each success lowers a count, so the loop ends once none is left.
  while (carried->change(id, false)) {
  }
}

void Scenario::MoveItemToEnd(int id) { carried->moveToEnd(id); }

bool Scenario::BuyItem(int id, std::uint32_t price) {
  // The price is checked first, so an item is never added that cannot be paid for, and a full
  // stack costs nothing.
  if (Money < price || !carried->change(id, true)) return false;
  Money -= price;
  saved[savedTransaction] = 1;
  return true;
}

bool Scenario::SellItem(int id, std::uint32_t price) {
  if (price == 0 || !carried->change(id, false)) return false;
  // Half the price, rounded down but at least 1: 3 pays 1, 5 pays 2.
  const std::uint64_t paid = price > 3 ? price / 2 : 1;
  // Added in 64 bits, so the sum cannot wrap before it is cut to the limit.
  Money = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{Money} + paid, moneyLimit));
  saved[savedTransaction] = 1;
  return true;
}

bool Scenario::hasItem(int id) const {
  if (!hasSave()) return false;
  if (id == noItem && !quirks.ignoresEquipment) return false;
  if (carried->quantity(id) > 0) return true;
  if (quirks.ignoresEquipment) return equipmentOfMember(id);
  for (std::uint8_t m : Party) {
    auto r = roster->record(m);
    if (r.empty()) continue;
    if (std::find(r.begin() + recordEquip, r.begin() + recordEquip + equipSlots, id) !=
        r.begin() + recordEquip + equipSlots) {
      return true;
    }
  }
  return false;
}

// The possession test of the builds with the item quirk. Their runtime indexes the member table with the
// item id, so what it finds lies in whatever data follows; the reads here are the same, but bounded.
bool Scenario::equipmentOfMember(int id) const {
  if (id >= 0 && id <= 13) return memberCondition(11, id, 0);
  const long d = 200L * id;
  // With 200 bytes per id, this is true from id 166 on, without reading a file.
  if (d + 45 > 33152) return true;
  if (!assets) return false;
  // Ids up to 63 read ITEM.DAT and 64 onwards MAGIC.DAT. Id 64 gives d = 12800 and o = 128, so
  // bytes 168 to 172 are tested.
  const bool magic = d + 40 >= 12672;
  const long base = magic ? 12672 : 2416;
  auto data = assets->ReadFile(magic ? "DAT_RPG/MAGIC.DAT" : "DAT_RPG/ITEM.DAT");
  if (!data.has_value()) return false;
  const long o = d - base;
  if (o < 0 || static_cast<long>(data->size()) < o + 45) return false;
  for (long i = o + 40; i < o + 45; i++) {
    // A single zero among the five bytes counts as holding the item.
    if ((*data)[i] == 0) return true;
  }
  return false;
}

}  // namespace kelmo
