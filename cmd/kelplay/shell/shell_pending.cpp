#include "cmd/kelplay/shell/shell_pending.h"

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

void game::offerFirstRun(const std::string&, const std::string&) {}

// The field's own screens are not written yet: none is ever open, so none takes a frame.
bool game::updateShop(controls::Buttons) { return false; }
bool game::updateInventory(controls::Buttons) { return false; }
std::optional<base::Status> game::updateFieldMenu(controls::Buttons) { return std::nullopt; }
bool game::updateHistory(controls::Buttons) { return false; }
void game::openFieldMenu() {}
// A script that asks for a shop is told that none can open.
base::Status game::openShop() { return base::Error::New("shops are not available"); }

// Saves are written from the field menu, which does not exist yet, so none can be pending.
void playSession::waitForSave(std::ostream&) {}

}  // namespace kelplay
