#include "cmd/kelplay/play/menus/member_screen.h"

#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

bool memberScreen::up() const { return s_.walk() && menu_; }

base::Status memberScreen::update(const frameInput& input) {
  choose(input.pressed);
  s_.screens().find<fieldMenuScreen>()->runTravel();
  return {};
}

const fieldResult* memberScreen::resultShown() const {
  return menu_ && menu_->page == memberMagicResult ? &menu_->result : nullptr;
}

}  // namespace kelplay
