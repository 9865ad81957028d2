#include "cmd/kelplay/shell/shell_pending.h"

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

// The field's own screens are not written yet: none is ever open, so none takes a frame.
bool game::updateInventory(controls::Buttons) { return false; }

// The screens that open over the field menu are not written yet: none opens, so the menu stays where it
// is.
base::Status game::openInventory() { return base::Error::New("the item menu is not available"); }
bool playSession::inventoryOpen() const { return false; }
void playSession::drawInventory(frameSurface&) {}
// The menus that own a result window are not written yet: none shows one, and no move is made.
const fieldResult* playSession::inventoryResultShown() const { return nullptr; }
const fieldResult* playSession::memberResultShown() const { return nullptr; }
bool game::travel(const kelmo::FieldDestination&) { return false; }

}  // namespace kelplay
