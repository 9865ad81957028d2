#include "cmd/kelplay/play/inventory_screen.h"

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

bool inventoryScreen::up() const { return g_.play->walk && g_.play->bag; }

base::Status inventoryScreen::update(const frameInput& input) {
  choose(input.pressed);
  g_.runTravel();
  return {};
}

void inventoryScreen::draw(frameSurface& screen) {
  // Its windows belong to the field menu, which they are drawn with.
  if (g_.play->field.page != fieldClosed) g_.play->drawInventory(screen);
}

}  // namespace kelplay
