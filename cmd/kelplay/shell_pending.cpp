/*
 * Answers the launcher's questions and several of the game's steps with fixed results: opening a
 * source returns an error, and no work counts as being played. Only applySettingsFor changes the
 * game's state.
 */
#include "cmd/kelplay/shell_pending.h"

#include "cmd/kelplay/shell_game.h"

namespace kelplay {

bool fullscreenAtStart() { return false; }

std::string userSettingsDir() { return ""; }

std::string executableDir() { return ""; }

std::string recentFilePath() { return ""; }

std::vector<std::string> loadRecent(const std::string&) { return {}; }

std::vector<std::string> settingsDirectories(const std::string& home) {
  return {userSettingsDir(), home, executableDir()};
}

base::Error game::openSource(const std::string&, const std::string&, int) {
  return base::Error::New("opening a work is not available yet");
}

void game::releaseWork() {}

// Overwrites the mapping and the mode flags, so nothing set for the previous work carries over to
// this one.
void game::applySettingsFor(const std::string& work, const std::vector<std::string>& directories) {
  settingsWork = work;
  settingsDirectories = directories;
  padMapping = controls::DefaultMapping();
  debugMode = overlayMenu = messageHistory = false;
  awake.enabled = true;
}

void game::offerFirstRun(const std::string&, const std::string&) {}

base::Error game::updateLauncher(controls::Buttons) { return {}; }

bool game::working() const { return false; }

}  // namespace kelplay
