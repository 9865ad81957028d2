/*
 * Lets the shop be up only while there is a field to walk and a shop is set.
 */
#include "cmd/kelplay/play/shop_screen.h"

#include "cmd/kelplay/play/play_session.h"

namespace kelplay {

bool shopScreen::up() const { return s_.walk() && s_.shop; }

void shopScreen::draw(frameSurface& screen) { s_.drawShop(screen); }

}  // namespace kelplay
