#include "cmd/kelplay/play/menus/inventory_screen.h"

#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

bool inventoryScreen::up() const { return s_.walk() && bag_; }

base::Status inventoryScreen::update(const frameInput& input) {
  choose(input.pressed);
  s_.screens().find<fieldMenuScreen>()->runTravel();
  return {};
}

const fieldInventory* shownInventory(const playSession& s) {
  const inventoryScreen* inventory = s.screens().find<inventoryScreen>();
  return inventory ? inventory->bag() : nullptr;
}

}  // namespace kelplay
