/*
 * Reports the battle screen as up while the session holds a battle.
 */
#include "cmd/kelplay/play/battle_screen.h"

#include "cmd/kelplay/play/play_session.h"

namespace kelplay {

bool battleScreen::up() const { return s_.battle != nullptr; }

}  // namespace kelplay
