/*
 * Turns the item file into 256 definitions and looks them up by id. LoadItems checks the size of
 * the whole file, then hands each 40-byte record to decodeItem, which fills that element of the
 * list; the first name that can't be decoded ends the load with its item number. itemDefinition
 * answers an id outside the list with one shared empty item.
 */
#include "internal/kelmo/items.h"

#include <fmt/format.h>

#include "internal/base/sjis.h"

namespace kelmo {

namespace {

constexpr size_t nameBytes = 17;

// Into its place in the list: 256 items are read for every battle and every loaded save.
base::Status decodeItem(base::ByteView r, int id, Item& item) {
  // Starts as the whole field, because a name of 17 bytes has no NUL to end it.
  base::ByteView name = r.first(nameBytes);
  for (size_t i = 0; i < nameBytes; i++) {
    if (r[i] == 0) {
      name = r.first(i);
      break;
    }
  }
  auto decoded = base::DecodeShiftJISStrict(name);
  if (!decoded.has_value()) return base::Wrap(decoded.error(), fmt::format("item {}", id));
  item.Name = std::move(decoded).value();
  item.kind = r[17];
  item.Price = base::U32(r, 18);
  // Several fields share bytes; which one means something depends on the kind.
  item.consumable = r[23] != 0;
  item.wearers = base::U16(r, 23);
  item.spell = r[24];
  item.element = r[25];
  item.hp = base::U16(r, 25);
  for (int k = 0; k < 4; k++) item.bonuses[k] = base::S16(r, 26 + 2 * k);
  item.mp = base::U16(r, 27);
  item.cure = r[29];
  item.flag = base::U16(r, 30);
  item.hitChance = r[34];
  item.status = r[35];
  item.statusChance = r[36];
  return base::Ok();
}

}  // namespace

base::Result<std::vector<Item>> LoadItems(const base::FileView& files) {
  BASE_ASSIGN_OR_RETURN(base::Bytes data, files.ReadFile(itemFile));
  if (data.size() != static_cast<size_t>(itemFileBytes)) {
    return base::Error::New(fmt::format("{}: invalid size {}", itemFile, data.size()));
  }
  std::vector<Item> items(itemCount);
  for (int id = 0; id < itemCount; id++) {
    const auto at = static_cast<size_t>(id);
    BASE_RETURN_IF_ERROR(
        decodeItem(base::ByteView(data).subspan(itemRecordBytes * at, itemRecordBytes), id, items[at]));
  }
  return items;
}

const Item& itemDefinition(std::span<const Item> items, int id) {
  // Static, so the returned reference stays valid. A reference into items lasts only as long as
  // the list behind it.
  static const Item empty;
  if (id < 0 || static_cast<size_t>(id) >= items.size()) return empty;
  return items[static_cast<size_t>(id)];
}

}  // namespace kelmo
