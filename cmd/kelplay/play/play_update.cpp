#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/loop.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

using controls::Buttons;

void playSession::applyScrollCadence() {
  const bool wanted = smoothScroll && refreshAt75Hz();
  if (wanted != walkAt75Hz && scenario && scenario->SetWalkAt75Hz(wanted)) walkAt75Hz = wanted;
}

base::Status game::updatePlay(Buttons held, Buttons pressed) {
  playSession& s = *play;
  s.applyScrollCadence();
  s.fullTileScroll = {};
  s.menuTicks = pressed ? 0 : (s.menuTicks + 1) % menuCursorPeriod;
  const int effect = s.keySound(pressed);
  base::Status result = updateGameState(held, pressed);
  // A script's exit command ends the program, even for a work opened from the launcher.
  if (s.scenario && s.scenario->ExitRequested) return errTerminated;
  if (result.ok()) s.updateAudio(effect, *errors);
  return result;
}

}  // namespace kelplay
