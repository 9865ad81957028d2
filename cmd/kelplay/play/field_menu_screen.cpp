/*
 * Runs the field menu from session state: update passes the pressed buttons to choose, draw paints
 * the windows, and drawAbove adds the notice. With OverlayMenu the background is not filled, so
 * what lies below stays visible.
 */
#include "cmd/kelplay/play/field_menu_screen.h"

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/text/text_draw.h"

namespace kelplay {

bool fieldMenuScreen::up() const { return s_.walk() && s_.field.page != fieldClosed; }

bool fieldMenuScreen::coversField() const { return !s_.extensions.OverlayMenu; }

base::Status fieldMenuScreen::update(const frameInput& input) {
  base::Status st = choose(input.pressed);
  // Travel advances even when the choice failed; the caller still gets the choice's status.
  s_.runTravel();
  return st;
}

void fieldMenuScreen::draw(frameSurface& screen) {
  playSession& s = s_;
  const menuColors colors = s.fieldMenuColors();
  if (!s_.extensions.OverlayMenu) screen.Fill(colors.background);
  s.drawMenuWindows(screen, colors);
}

void fieldMenuScreen::drawAbove(frameSurface& screen) {
  playSession& s = s_;
  if (s.notice.empty()) return;
  const menuColors colors = s.fieldMenuColors();
  if (s_.extensions.OverlayMenu) colors.frame(screen, screenRect{44, 352, 596, 376});
  drawText(s.font, screen, s.notice, 52, 356, colors.text);
}

}  // namespace kelplay
