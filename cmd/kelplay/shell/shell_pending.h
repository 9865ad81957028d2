#pragma once

// Stand-ins for the parts of the player that are not written yet: each goes when its own file lands.

#include <cstdint>
#include <string>
#include <vector>

namespace kelplay {

class frameSurface;

// The launcher: for now an empty frame under the launcher's title.
struct dropLauncher {
  std::string saveDir;
  std::int64_t mapID = -1;
  std::vector<std::string> recent;

  void draw(frameSurface&) const {}
};

// Settings of no particular work: at their defaults, so not full screen.
bool fullscreenAtStart();

// The user settings folder and the program's folder: unknown, so there is no first-run prompt and no
// recent list.
std::string userSettingsDir();
std::string executableDir();
std::string recentFilePath();
std::vector<std::string> loadRecent(const std::string& path);
std::vector<std::string> settingsDirectories(const std::string& home);

}  // namespace kelplay
