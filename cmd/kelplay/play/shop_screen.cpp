#include "cmd/kelplay/play/shop_screen.h"

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

bool shopScreen::up() const { return g_.play->walk && g_.play->shop; }

void shopScreen::draw(frameSurface& screen) { g_.play->drawShop(screen); }

}  // namespace kelplay
