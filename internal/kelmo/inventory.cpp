#include <algorithm>

#include "internal/kelmo/scenario.h"

namespace kelmo {

namespace {

constexpr int noItem = 255;

}  // namespace

int Scenario::itemQuantity(int id) const {
  if (!hasSave() || id < 0 || id >= noItem) return 0;
  for (int i = 0; i < inventorySize; i++) {
    const std::uint8_t* e = saved.data() + savedInventory + 2 * i;
    if (e[0] == id && e[1] > 0) return e[1];
  }
  return 0;
}

bool Scenario::hasItem(int id) const {
  if (!hasSave()) return false;
  if (id == noItem && !quirks.ignoresEquipment) return false;
  if (itemQuantity(id) > 0) return true;
  if (quirks.ignoresEquipment) return equipmentOfMember(id);
  for (std::uint8_t m : Party) {
    auto r = memberRecord(m);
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
  if (d + 45 > 33152) return true;
  if (!assets) return false;
  const bool magic = d + 40 >= 12672;
  const long base = magic ? 12672 : 2416;
  auto data = assets->ReadFile(magic ? "DAT_RPG/MAGIC.DAT" : "DAT_RPG/ITEM.DAT");
  if (!data.has_value()) return false;
  const long o = d - base;
  if (o < 0 || static_cast<long>(data->size()) < o + 45) return false;
  for (long i = o + 40; i < o + 45; i++) {
    if ((*data)[i] == 0) return true;
  }
  return false;
}

}  // namespace kelmo
