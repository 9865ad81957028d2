#include "cmd/kelplay/play/member_screen.h"

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

bool memberScreen::up() const {
  const playSession& s = *g_.play;
  return s.walk && s.field.page != fieldClosed && s.field.member;
}

base::Status memberScreen::update(const frameInput& input) {
  choose(input.pressed);
  g_.runTravel();
  return {};
}

void memberScreen::draw(frameSurface& screen) { g_.play->drawMemberMenu(screen); }

}  // namespace kelplay
