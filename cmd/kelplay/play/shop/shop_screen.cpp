#include "cmd/kelplay/play/shop/shop_screen.h"

#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

bool shopScreen::up() const { return s_.walk() && view_; }

const shopView* shownShop(const playSession& s) {
  const shopScreen* shop = s.screens().find<shopScreen>();
  return shop ? shop->view() : nullptr;
}

}  // namespace kelplay
