/*
 * Answers whether the member menu is showing, which keys it takes and when its result window
 * counts, and passes each frame's input to the menu before any pending travel.
 */
#include "cmd/kelplay/play/menus/member_screen.h"

#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/session/menu_sounds.h"
#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

using namespace controls;

bool memberScreen::up() const { return s_.walk() && menu_; }

std::optional<pageKeys> memberScreen::keys(Buttons pressed) const {
  const fieldResult* result = resultShown();
  // A busy result window silences the keys; once settled it still blocks them.
  if (result && result->busy()) return pageKeys{.silent = true};
  const bool blocked = s_.messageWaits() || result;
  const memberMenuPage page = menu_->page;
  return pageKeys{
      .blocked = blocked,
      .cancels = (pressed & (Cancel | Menu)) && !blocked,
      .sideways = page == memberEquipmentItems || page == memberMagic || page == memberMagicDestination};
}

base::Status memberScreen::update(const frameInput& input) {
  choose(input.pressed);
  // Runs after the choice, which may have closed the menu, so nothing here reads menu_ afterwards.
  s_.screens().find<fieldMenuScreen>()->runTravel();
  return {};
}

const fieldResult* memberScreen::resultShown() const {
  return menu_ && menu_->page == memberMagicResult ? &menu_->result : nullptr;
}

}  // namespace kelplay
