#include "cmd/kelplay/play/battle_screen.h"

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

bool battleScreen::up() const { return g_.play->battle != nullptr; }

}  // namespace kelplay
