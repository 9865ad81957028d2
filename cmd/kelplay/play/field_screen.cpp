/*
 * Draws the field: tiles first, then the actors around the player, then the scenario's message.
 * draw and drawAbove work as a pair: draw may begin the menu layer and notes that in layered_, and
 * drawAbove ends the layer before it paints the notice straight onto the screen.
 */
#include "cmd/kelplay/play/field_screen.h"

#include <utility>

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "cmd/kelplay/text/debug_text.h"
#include "cmd/kelplay/text/text_draw.h"

namespace kelplay {

namespace {

constexpr screenRect fieldViewport{16, 0, 624, 384};
constexpr screenRect noticeBox{8, 8, 320, 32};

}  // namespace

bool fieldScreen::up() const { return g_.play->walk != nullptr; }

void fieldScreen::draw(frameSurface& screen) {
  game& g = g_;
  playSession& s = *g.play;
  const bool menuOpen = s.field.page != fieldClosed;
  kelmo::Scenario& scenario = *s.scenario;
  const moment now = s.extensions.SmoothScroll || s.extensions.SmoothCharacterWalk ? g.clock() : moment{};
  const point raw = g.camera;
  const point drawn = s.extensions.SmoothScroll ? s.scroll.position(now, raw) : raw;
  // The camera holds the glided and shaken position for this drawing only. The raw one is put back
  // below, so neither offset builds up from frame to frame.
  g.camera = drawn;
  g.camera.x += scenario.ShakeOffset();
  const base::Color background = s.palette.size() > 14 ? s.palette[14] : base::Color{0, 0, 0, 255};
  screen.Fill(background);
  {
    clipTo clip(screen, fieldViewport);
    if (!s.fieldTiles.enabled) {
      g.eachTile(fieldViewport,
                 [&](int, const image& tile, point at) { screen.DrawImage(tile, at.x, at.y); });
    } else if (base::Status st =
                   s.fieldTiles.draw(screen, fieldViewport, g.camera, *g.terrain, g.tiles, background);
               !st.ok()) {
      *g.errors << st.error().Message() << '\n';
    }
    // Without smooth walking the figures are taken afresh from the scenario at each draw, handing
    // back the old list; with it, the list is used as it stands.
    if (!s.extensions.SmoothCharacterWalk) s.actors = scenario.Actors(*g.terrain, std::move(s.actors));
    // With raw.x 100 and drawn.x 96 the player's x drops by 4, so its distance from the camera is
    // unchanged.
    auto [player, shown] = s.playerActor();
    // The player keeps its place on the screen while the map glides around it.
    player.Pixels = player.Pixels + kelmo::Point{drawn.x - raw.x, drawn.y - raw.y};
    // The order gives the overlaps: lower figures, a lower player, upper figures, an upper player.
    // The player covers the figures of its own level.
    for (const kelmo::Actor& a : s.actors)
      if (!a.Above) drawActor(screen, now, a);
    if (shown && !player.Above) drawActor(screen, now, player);
    for (const kelmo::Actor& a : s.actors)
      if (a.Above) drawActor(screen, now, a);
    if (shown && player.Above) drawActor(screen, now, player);
    if (g.debugMode && g.showEvents && !menuOpen && !s.historyOpen())
      g.drawEventBoxes(screen, fieldViewport, now);
  }
  g.camera = raw;
  // Without a layer the windows go straight onto the field, opaque.
  layered_ = g.play->extensions.OverlayMenu && s.menuLayer.begin(screen);
  if (g.play->extensions.OverlayMenu) s.seeThrough = layered_;
  if (!scenario.Message.empty() || scenario.Choice) s.drawMessage(screen);
}

void fieldScreen::drawAbove(frameSurface& screen) {
  playSession& s = *g_.play;
  // Cleared whether or not a layer was begun, so that see-through drawing does not outlast the
  // menus.
  if (g_.play->extensions.OverlayMenu) s.seeThrough = false;
  if (layered_) s.menuLayer.end(screen);
  layered_ = false;
  if (s.notice.empty()) return;
  screen.FillRect(noticeBox.x0, noticeBox.y0, noticeBox.x1, noticeBox.y1, base::Color{0, 0, 0, 255});
  if (debugTextDraws(s.notice)) {
    debugText(screen, s.notice, 12, 10);
  } else {
    // The menus' own notices are Japanese, which the debug text cannot show.
    clipTo clip(screen, noticeBox);
    drawText(s.font, screen, s.notice, 12, 12, base::Color{255, 255, 255, 255});
  }
}

}  // namespace kelplay
