#include "cmd/kelplay/shell/shell_pending.h"

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

// Using an item is not written yet: the item menu closes.
void game::applyInventoryItem(int) { play->bag.reset(); }
// The item menu that owns a result window is not written yet: it shows none.
const fieldResult* playSession::inventoryResultShown() const { return nullptr; }

}  // namespace kelplay
