#include "cmd/kelplay/play/inventory_screen.h"

#include "cmd/kelplay/play/play_session.h"

namespace kelplay {

bool inventoryScreen::up() const { return s_.walk() && s_.bag; }

base::Status inventoryScreen::update(const frameInput& input) {
  choose(input.pressed);
  s_.runTravel();
  return {};
}

void inventoryScreen::draw(frameSurface& screen) {
  // Its windows belong to the field menu, which they are drawn with.
  if (s_.field.page != fieldClosed) s_.drawInventory(screen);
}

}  // namespace kelplay
