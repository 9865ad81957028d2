#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "internal/base/file_view.h"
#include "internal/base/result.h"
#include "internal/kelmo/wording.h"

namespace kelmo {

struct FieldSpell;

inline constexpr const char* itemFile = "DAT_RPG/ITEM.DAT";
inline constexpr int itemCount = 256;
inline constexpr int itemRecordBytes = 40;
inline constexpr int itemFileBytes = itemCount * itemRecordBytes;
inline constexpr std::uint8_t noItem = 255;
inline constexpr int stackLimit = 99;
inline constexpr std::uint32_t moneyLimit = 999999;

// Item kinds.
inline constexpr std::uint8_t itemWeapon = 1;
inline constexpr std::uint8_t itemAccessory = 5;
inline constexpr std::uint8_t itemRecovers = 6;
inline constexpr std::uint8_t itemRecoversParty = 7;
inline constexpr std::uint8_t itemCasts = 8;
inline constexpr std::uint8_t itemTeaches = 9;
inline constexpr std::uint8_t itemSwitches = 10;

// The cure bit that revives.
inline constexpr std::uint8_t cureRevives = 0x40;

// One of the 256 item definitions. Which fields mean something depends on the kind.
struct Item {
  std::string Name;
  std::uint32_t Price = 0;
  std::uint8_t kind = 0;
  bool consumable = false;
  int hp = 0;
  int mp = 0;
  std::uint8_t cure = 0;
  std::uint16_t wearers = 0;
  std::array<int, 4> bonuses{};  // attack, defence, spirit, speed
  std::uint8_t spell = 0;
  int flag = 0;
  std::uint8_t element = 0;
  int hitChance = 0;
  std::uint8_t status = 0;
  int statusChance = 0;

  bool IsEquipment() const { return kind >= itemWeapon && kind <= itemAccessory; }
  int EquipmentSlot() const { return IsEquipment() ? kind - 1 : -1; }
  bool IsRecovery() const { return kind == itemRecovers || kind == itemRecoversParty; }
  bool AffectsParty() const { return kind == itemRecoversParty; }
  std::pair<std::uint8_t, bool> CastsSpell() const { return {spell, kind == itemCasts}; }
  std::pair<std::uint8_t, bool> TeachesSpell() const { return {spell, kind == itemTeaches}; }
  bool SetsSwitch() const { return kind == itemSwitches; }

  // The help-window lines, in the work's menu words; spells are the 256 definitions in id order.
  std::vector<std::string> Effect(std::span<const FieldSpell> spells, const MenuWords& words) const;
  std::vector<std::string> equipmentEffect(const MenuWords& words) const;
  std::vector<std::string> recoveryEffect(const MenuWords& words) const;
  std::string spellEffect(std::span<const FieldSpell> spells, std::string_view verb) const;

  friend bool operator==(const Item&, const Item&) = default;
};

// One inventory entry as the menus see it.
struct StockItem {
  std::uint8_t ID = noItem;
  std::uint8_t Quantity = 0;
  friend bool operator==(const StockItem&, const StockItem&) = default;
};

// The 256 item definitions of "DAT_RPG/ITEM.DAT", in id order.
base::Result<std::vector<Item>> LoadItems(const base::FileView& files);

// The definition of id; an empty item for an id the list does not hold.
const Item& itemDefinition(std::span<const Item> items, int id);

}  // namespace kelmo
