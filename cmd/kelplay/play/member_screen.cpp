/*
 * Runs a member's pages while the field menu has a member open, taking the buttons before travel
 * and drawing through the session.
 */
#include "cmd/kelplay/play/member_screen.h"

#include "cmd/kelplay/play/play_session.h"

namespace kelplay {

bool memberScreen::up() const {
  const playSession& s = s_;
  return s.walk() && s.field.page != fieldClosed && s.field.member;
}

base::Status memberScreen::update(const frameInput& input) {
  choose(input.pressed);
  s_.runTravel();
  return {};
}

void memberScreen::draw(frameSurface& screen) { s_.drawMemberMenu(screen); }

}  // namespace kelplay
