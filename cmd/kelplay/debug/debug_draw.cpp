/*
 * Connects the game's debug state to the drawing helpers: a key flips the outlines, and the trace
 * line and event boxes are drawn from the running scenario.
 */
#include <SDL.h>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/debug/debug_lines.h"
#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

void game::toggleEventBoxes() {
  if (debugMode && input.KeyJustPressed(SDL_SCANCODE_E)) showEvents = !showEvents;
  // Copied on every call, not just on a key press, so a classic host opened later also gets the
  // current choice.
  if (classic) classic->showEvents = showEvents;
}

void game::drawDebug(frameSurface& screen) {
  if (!debugMode || !play || !play->scenario) return;
  auto [event, traced] = play->scenario->TracedEvent();
  drawDebugLine(screen, debugLine(play->scenario->Map, event, traced), 0);
}

// Needs play, its scenario and terrain to be set. With smooth walking on, a box follows the
// figure's position at now instead of its map position.
void game::drawEventBoxes(frameSurface& screen, screenRect viewport, moment now) {
  std::vector<screenRect> boxes;
  for (const kelmo::EventBox& box : play->scenario->EventBoxes(*terrain, {})) {
    kelmo::Point pixels = box.Pixels;
    if (auto motion = play->actorWalks.find(box.EventID);
        play->extensions.SmoothCharacterWalk && motion != play->actorWalks.end()) {
      const point p = motion->second.motion.position(now, {pixels.X, pixels.Y});
      pixels = {p.x, p.y};
    }
    const point at = screenPosition(pixels);
    boxes.push_back(screenRect{at.x, at.y, at.x + 32, at.y + 32});
  }
  strokeBoxesOn(screen, viewport, boxes);
}

}  // namespace kelplay
