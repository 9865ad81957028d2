#include "cmd/kelplay/play/battle_screen.h"

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

bool battleScreen::up() const { return g_.play->battle != nullptr; }

base::Status battleScreen::update(const frameInput& input) {
  g_.updateBattle(input.held, input.pressed);
  return {};
}

void battleScreen::draw(frameSurface& screen) { g_.drawBattle(screen); }

}  // namespace kelplay
