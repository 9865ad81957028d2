/*
 * Says when the shop is on the screen and which key presses count there, and hands out the view of
 * an open shop.
 */
#include "cmd/kelplay/play/shop/shop_screen.h"

#include "cmd/kelplay/play/session/menu_sounds.h"
#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

using namespace controls;

bool shopScreen::up() const { return s_.walk() && view_; }

// Needs an open shop, since view_ is read without asking.
std::optional<pageKeys> shopScreen::keys(Buttons pressed) const {
  const bool blocked = s_.messageWaits() || !view_->message.empty();
  return pageKeys{.blocked = blocked,
                  .cancels = (pressed & (Cancel | Menu)) && !blocked,
                  .sideways = view_->page == shopSell && view_->message.empty()};
}

const shopView* shownShop(const playSession& s) {
  const shopScreen* shop = s.screens().find<shopScreen>();
  return shop ? shop->view() : nullptr;
}

}  // namespace kelplay
