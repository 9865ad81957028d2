/*
 * Flips the event boxes by key, in debug mode only, and draws the debug line on top row 0 when a
 * play with a scenario is there.
 */
#include <SDL.h>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/debug/debug_lines.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

void game::toggleEventBoxes() {
  if (debugMode && input.KeyJustPressed(SDL_SCANCODE_E)) showEvents = !showEvents;
  // Copied on each call, not just on a flip, so a host made since then gets the current value too.
  if (classic) classic->showEvents = showEvents;
}

void game::drawDebug(frameSurface& screen) {
  if (!debugMode || !play || !play->scenario()) return;
  auto [event, traced] = play->scenario()->TracedEvent();
  drawDebugLine(screen, debugLine(play->scenario()->Map, event, traced), 0);
}

}  // namespace kelplay
