/*
 * Shows the play's picture from the screen's top left corner while walking; a frame's input
 * changes nothing here.
 */
#include "cmd/kelplay/play/picture_screen.h"

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

bool pictureScreen::up() const { return g_.play->walk && g_.play->picture; }

base::Status pictureScreen::update(const frameInput&) { return {}; }

// Dereferences the picture unchecked, so up() must hold.
void pictureScreen::draw(frameSurface& screen) { screen.DrawImage(*g_.play->picture, 0, 0); }

}  // namespace kelplay
