#pragma once

#include <cstdint>
#include <vector>

#include "cmd/kelplay/play/menus/field_result.h"
#include "cmd/kelplay/text/menu_grid.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/spells.h"
#include "internal/kelmo/travel.h"

namespace kelplay {

enum memberMenuPage : std::uint8_t {
  memberEquipment = 0,
  memberEquipmentItems = 1,
  memberMagic = 2,
  memberMagicTarget = 3,
  memberMagicDestination = 4,
  memberMagicResult = 5,
};

// The equipment or magic pages of one party member, over the field menu.
struct memberMenu {
  memberMenuPage page = memberEquipment;
  int member = 0;  // index in the party list
  int slot = 0;
  menuGrid grid;  // over the candidates or the spells
  int target = 0;
  bool showTarget = false;
  bool closeField = false;  // closing this menu closes the field menu
  std::vector<kelmo::FieldDestination> destinations;
  menuGrid destGrid;
  // The slot's candidates; the entry with ID 255 takes the worn piece off.
  std::vector<kelmo::StockItem> items;
  std::vector<kelmo::Item> catalog;
  bool listed = false;  // a candidate list has been built
  std::vector<kelmo::FieldSpell> spells;
  fieldResult result;  // of a cast
};

}  // namespace kelplay
