/*
 * Loads the settings for a work and hands them to the game and to whichever engine is running,
 * classic or play session. Values that loaded are applied even when some file failed; the failure
 * is then shown as a notice and written to the error stream.
 */
#include <string>
#include <vector>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/session/start_screen.h"
#include "cmd/kelplay/settings/settings_folders.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

void game::applySettingsFor(const std::string& work, const std::vector<std::string>& directories) {
  settingsWork = work;
  settingsDirectories = directories;
  loadedSettings loaded = loadSettings(directories);
  // Inverts the extensions that list this work as an exception.
  const settings::Settings s = loaded.settings.ForWork(work);
  const settings::Extensions& x = s.Extensions;

  padMapping = s.Mapping;
  debugMode = s.DebugMode;
  extensions = x;
  awake.enabled = s.PreventScreenLock;

  if (classic) {
    classicGame& c = *classic;
    c.debugMode = s.DebugMode;
    c.comforts = classicComforts(x);
    c.shiftDash = x.ShiftDash;
    c.bgmVolume = s.BGMVolume;
    c.seVolume = s.SEVolume;
  }

  if (play) {
    playSession& p = *play;
    p.work().extensions = x;
    if (p.sound().audio) p.sound().audio->setVolume(s.BGMVolume, s.SEVolume);
  }

  if (loaded.error.ok()) return;
  if (play) {
    // The start screen keeps its own copy, so the notice returns with the start page after the
    // report's has been cleared.
    play->screens().find<startScreen>()->keepNotice(settingsNoticeText);
    play->report().notice = settingsNoticeText;
  } else if (launcher) {
    launcher->notice = settingsNoticeText;
  }
  *errors << loaded.error.error().Message() << '\n';
}

}  // namespace kelplay
