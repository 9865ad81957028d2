#include "cmd/kelplay/play/field/field_frame_screen.h"

#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/shop/shop_screen.h"

namespace kelplay {

bool fieldFrameScreen::up() const { return s_.walk() != nullptr; }

base::Status fieldFrameScreen::update(const frameInput&) { return {}; }

void fieldFrameScreen::draw(frameSurface& screen) {
  playSession& s = s_;
  drawField(screen);
  // Drawn onto the screen and copied after, which gives the copy the same pixels as drawing into it.
  if (!s.work().extensions.SmoothScroll || s.screens().find<fieldMenuScreen>()->isOpen() || shownShop(s))
    return;
  if (!s.drawing().lastField) s.drawing().lastField.emplace();
  if (base::Status st = s.drawing().lastField->CopyScreen(screen); !st.ok()) {
    s.drawing().lastField.reset();
    *s_.report().errors << st.error().Message() << '\n';
  }
}

void fieldFrameScreen::picture(pictureKey& key) {
  playSession& s = s_;
  // The copy kept for a battle's still is the frame drawn last, which a skipped frame would draw again.
  if (const fieldResult* r = fieldResultShown(s); r && r->flashShown()) {
    key.add(true);
    key.add(r->flash);
    return;
  }
  key.add(false);
  key.add(s.fieldBrightness());
  s.screens().picture(key, this);
}

void fieldFrameScreen::drawField(frameSurface& screen) {
  playSession& s = s_;
  if (const fieldResult* r = fieldResultShown(s); r && r->flashShown()) {
    screen.Fill(r->flash);
    return;
  }
  const int level = s.fieldBrightness();
  if (level == fullBrightness) {
    s.screens().draw(screen, this);
    return;
  }
  // The unlit frame is the screen itself, passed in place; cleared, it reads as the filter reads nothing.
  screen.Fill(base::Color{0, 0, 0, 255});
  s.screens().draw(screen, this);
  light(screen, level);
}

}  // namespace kelplay
