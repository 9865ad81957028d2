/*
 * Ties the item menu to the session's screens: when it is up, how key presses count on its current
 * page, and what one update does. keys() expects an open menu.
 */
#include "cmd/kelplay/play/menus/inventory_screen.h"

#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/session/menu_sounds.h"
#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

using namespace controls;

bool inventoryScreen::up() const { return s_.walk() && bag_; }

std::optional<pageKeys> inventoryScreen::keys(Buttons pressed) const {
  const fieldResult* result = resultShown();
  // A running result takes no part in key sounds; once settled, it blocks them instead.
  if (result && result->busy()) return pageKeys{.silent = true};
  const bool blocked = s_.messageWaits() || result;
  return pageKeys{.blocked = blocked,
                  .cancels = (pressed & (Cancel | Menu)) && !blocked,
                  .sideways = bag_->page == inventoryItems || bag_->page == inventoryDestination};
}

base::Status inventoryScreen::update(const frameInput& input) {
  choose(input.pressed);
  // Runs after the keys, which may have closed the menu, so nothing here touches bag_ again.
  s_.screens().find<fieldMenuScreen>()->runTravel();
  return {};
}

const fieldInventory* shownInventory(const playSession& s) {
  const inventoryScreen* inventory = s.screens().find<inventoryScreen>();
  return inventory ? inventory->bag() : nullptr;
}

}  // namespace kelplay
