/*
 * Shows the session's message history while there is one; when the history's update returns true
 * it is dropped, which takes the screen down.
 */
#include "cmd/kelplay/play/history_screen.h"

#include "cmd/kelplay/play/play_session.h"

namespace kelplay {

bool historyScreen::up() const { return s_.walk && s_.history; }

base::Status historyScreen::update(const frameInput& input) {
  playSession& s = s_;
  if (s.history->update(input.pressed)) s.history.reset();
  return {};
}

void historyScreen::draw(frameSurface& screen) { s_.drawHistory(screen); }

}  // namespace kelplay
