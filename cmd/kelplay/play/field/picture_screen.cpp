/*
 * Draws the session's event picture from the top left corner; draw dereferences it unchecked, so
 * up() has to hold first.
 */
#include "cmd/kelplay/play/field/picture_screen.h"

#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

bool pictureScreen::up() const { return s_.walk() && s_.drawing().picture; }

base::Status pictureScreen::update(const frameInput&) { return {}; }

void pictureScreen::draw(frameSurface& screen) { screen.DrawImage(*s_.drawing().picture, 0, 0); }

void pictureScreen::picture(pictureKey& key) { key.add(s_.drawing().images); }

}  // namespace kelplay
