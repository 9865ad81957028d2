/*
 * Draws the walking field with the running event's message over it, and builds the key that tells
 * one frame's picture from another's. picture() and draw() follow the same path: both move the
 * view's shared camera to the gliding, shaken position, pass over the figures with eachFigure(),
 * and put the camera back. picture() notes the moment it used, and the draw() after it shows that
 * same moment. draw() may begin a layer for the windows of the screens above, which drawAbove()
 * ends, so the two belong together around the drawing of those screens.
 */
#include "cmd/kelplay/play/field/field_screen.h"

#include <utility>

#include "cmd/kelplay/play/field/history_screen.h"
#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/text/debug_text.h"
#include "cmd/kelplay/text/text_draw.h"

namespace kelplay {

namespace {

// Corners, not a size: 608 by 384 pixels, which is 19 by 12 tiles of 32. Its middle, (320, 192),
// is also the middle of the player's tile when that is drawn at (304, 176).
constexpr screenRect fieldViewport{16, 0, 624, 384};
constexpr screenRect noticeBox{8, 8, 320, 32};

}  // namespace

bool fieldScreen::up() const { return s_.walk() != nullptr; }

std::optional<pageKeys> fieldScreen::keys(controls::Buttons) const {
  // The walking field is silent; the running event's message and choice windows are the session's.
  const kelmo::Scenario& scenario = *s_.scenario();
  if (scenario.Message.empty() && !scenario.Choice) return pageKeys{.silent = true};
  return std::nullopt;
}

// Lower figures come first, then the player, then the figures marked Above, so a later one covers
// an earlier one. A player marked Above moves to the very end.
template <typename Visit>
void fieldScreen::eachFigure(point raw, point drawn, Visit visit) {
  playSession& s = s_;
  if (!s.work().extensions.SmoothCharacterWalk) s.refillActors();
  // With raw x 100 and drawn x 92 the player's pixels shift by -8, just as the camera does, so the
  // distance between the two is unchanged.
  auto [player, shown] = s.playerActor();
  // The player keeps its place on the screen while the map glides around it.
  player.Pixels = player.Pixels + kelmo::Point{drawn.x - raw.x, drawn.y - raw.y};
  for (const kelmo::Actor& a : s.view().actors)
    if (!a.Above) visit(a);
  if (shown && !player.Above) visit(player);
  for (const kelmo::Actor& a : s.view().actors)
    if (a.Above) visit(a);
  if (shown && player.Above) visit(player);
}

void fieldScreen::picture(pictureKey& key) {
  playSession& s = s_;
  const bool menuOpen = s.screens().find<fieldMenuScreen>()->isOpen();
  // The outlines follow the events' records, which the key does not read.
  if (s.eventOutlines() && !menuOpen && !s.screens().find<historyScreen>()->isOpen()) {
    key.unknown();
    return;
  }
  const kelmo::Scenario& scenario = *s.scenario();
  const settings::Extensions& x = s.work().extensions;
  const moment now = x.SmoothScroll || x.SmoothCharacterWalk ? s.now() : moment{};
  keyedAt_ = now;
  // loadSceneImages() raises this count when it replaces the tiles, sheets and palette, so one
  // number stands for their pixels.
  key.add(s.drawing().images);
  key.add(std::shared_ptr<const void>(scenario.Terrain()));
  key.add(s.drawing().fieldTiles.enabled);
  key.add(x.OverlayMenu);
  // The tiles and the figures as the camera of the frame shows them.
  const point raw = s.view().camera;
  const point drawn = x.SmoothScroll ? s.view().scroll.position(now, raw) : raw;
  key.add(drawn.x + scenario.ShakeOffset());
  key.add(drawn.y);
  s.view().camera = point{drawn.x + scenario.ShakeOffset(), drawn.y};
  eachFigure(raw, drawn, [&](const kelmo::Actor& a) {
    key.add(std::uint8_t{1});  // one more figure
    key.add(a.Sheet);
    key.add(a.Frame);
    std::optional<placement> p = place(now, a);
    key.add(p.has_value());
    if (!p) return;
    key.add(p->at.x);
    key.add(p->at.y);
    key.add(p->parts.size());
    for (const kelmo::Rect& r : p->parts)
      for (int v : {r.Min.X, r.Min.Y, r.Max.X, r.Max.Y}) key.add(v);
  });
  // Ends the list. As a figure starts with 1, a shorter list cannot give the same sequence as a
  // longer one whose next values happen to match.
  key.add(std::uint8_t{0});
  // draw() reads its raw position from this same camera; left at x 104 for a raw 100 and a shake
  // of 4, it would be shaken again to 108.
  s.view().camera = raw;
  if (!scenario.Message.empty() || scenario.Choice) {
    key.add(scenario.Message.size());
    for (const std::string& line : scenario.Message) key.add(line);
    key.add(scenario.Choice);
    key.add(scenario.WaitingForDialogueInput());
    key.add(scenario.MoneyWindow);
    key.add(scenario.InnBalanceVisible());
    if (scenario.InnBalanceVisible()) {
      key.add(scenario.Money);
      key.add(s.work().currency);
    }
    if (scenario.Choice) {
      key.add(scenario.Options.size());
      for (const std::string& option : scenario.Options) key.add(option);
      key.add(menuCursor(s.cursors().menuTicks, s.cursors().choice));
    }
  }
  key.add(s.report().notice);
}

void fieldScreen::draw(frameSurface& screen) {
  playSession& s = s_;
  const bool menuOpen = s.screens().find<fieldMenuScreen>()->isOpen();
  kelmo::Scenario& scenario = *s.scenario();
  // The keyed moment goes before the clock's, so that the glide drawn is the one the key
  // describes. It serves one draw; without a key before it, the present moment is used.
  const moment now = s.work().extensions.SmoothScroll || s.work().extensions.SmoothCharacterWalk
                         ? keyedAt_.value_or(s.now())
                         : moment{};
  keyedAt_.reset();
  const point raw = s.view().camera;
  const point drawn = s.work().extensions.SmoothScroll ? s.view().scroll.position(now, raw) : raw;
  s.view().camera = drawn;
  s.view().camera.x += scenario.ShakeOffset();
  const base::Color background =
      s.drawing().palette.size() > 14 ? s.drawing().palette[14] : base::Color{0, 0, 0, 255};
  screen.Fill(background);
  {
    // The clip ends with this block, before the message window is drawn, so the window is not cut
    // at the field's edges.
    clipTo clip(screen, fieldViewport);
    if (!s.drawing().fieldTiles.enabled) {
      s.eachTile(fieldViewport,
                 [&](int, const image& tile, point at) { screen.DrawImage(tile, at.x, at.y); });
    } else if (base::Status st =
                   s.drawing().fieldTiles.draw(screen, fieldViewport, s.view().camera, *scenario.Terrain(),
                                               s.drawing().tiles, background);
               !st.ok()) {
      *s.report().errors << st.error().Message() << '\n';
    }
    eachFigure(raw, drawn, [&](const kelmo::Actor& a) { drawActor(screen, now, a); });
    if (s.eventOutlines() && !menuOpen && !s.screens().find<historyScreen>()->isOpen())
      s.drawEventBoxes(screen, fieldViewport, now);
  }
  s.view().camera = raw;
  // Without a layer the windows go straight onto the field, opaque.
  layered_ = s.work().extensions.OverlayMenu && layer_.begin(screen);
  if (s.work().extensions.OverlayMenu) s.drawing().seeThrough = layered_;
  if (!scenario.Message.empty() || scenario.Choice) s.drawMessage(screen);
}

void fieldScreen::drawAbove(frameSurface& screen) {
  playSession& s = s_;
  if (s_.work().extensions.OverlayMenu) s.drawing().seeThrough = false;
  if (layered_) layer_.end(screen);
  layered_ = false;
  // The layer has ended by now, so the notice goes onto the screen itself, over the windows drawn
  // into it.
  if (s.report().notice.empty()) return;
  screen.FillRect(noticeBox.x0, noticeBox.y0, noticeBox.x1, noticeBox.y1, base::Color{0, 0, 0, 255});
  if (debugTextDraws(s.report().notice)) {
    debugText(screen, s.report().notice, 12, 10);
  } else {
    // The menus' own notices are Japanese, which the debug text cannot show.
    clipTo clip(screen, noticeBox);
    drawText(s.drawing().font, screen, s.report().notice, 12, 12, base::Color{255, 255, 255, 255});
  }
}

}  // namespace kelplay
