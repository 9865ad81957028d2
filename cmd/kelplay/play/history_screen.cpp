#include "cmd/kelplay/play/history_screen.h"

#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

bool historyScreen::up() const { return g_.play->walk && g_.play->history; }

base::Status historyScreen::update(const frameInput& input) {
  playSession& s = *g_.play;
  if (s.history->update(input.pressed)) s.history.reset();
  return {};
}

void historyScreen::draw(frameSurface& screen) { g_.play->drawHistory(screen); }

}  // namespace kelplay
