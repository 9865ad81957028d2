#include "cmd/kelplay/shell/shell_pending.h"

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

// Using an item is not written yet: the item menu closes.
void game::applyInventoryItem(int) { play->bag.reset(); }
// The menus that own a result window are not written yet: none shows one, and no move is made.
const fieldResult* playSession::inventoryResultShown() const { return nullptr; }
const fieldResult* playSession::memberResultShown() const { return nullptr; }
bool game::travel(const kelmo::FieldDestination&) { return false; }

}  // namespace kelplay
