#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cmd/kelplay/input.h"
#include "cmd/kelplay/keep_awake.h"
#include "cmd/kelplay/shell_pending.h"
#include "cmd/kelplay/window.h"
#include "internal/base/error.h"
#include "internal/controls/dualsense.h"
#include "internal/controls/mapping.h"

namespace kelplay {

class frameSurface;
class gamepads;

using wallClock = std::function<moment()>;

inline constexpr char launcherTitle[] = "Kelplay - Kelmora / KelmoraII player for Windows, macOS, Linux";

// The one application object that the game loop drives. Each update it handles the global keys, reads
// keys and pads into logical buttons and hands the frame to exactly one screen; drawing follows the same
// order of precedence.
class game {
 public:
  game(shellWindow& window, devices& input, gamepads& pads, wallClock clock);

  base::Error Update();
  void Draw(frameSurface& screen);

  // Buttons from the keyboard and from the pads (after mapping); none while the window is not focused.
  std::pair<controls::Buttons, controls::Buttons> inputs();
  // Records the pointer position.
  bool userActive(controls::Buttons held);
  void toggleFullscreen();

  // The steps that open and leave works, and apply settings.
  base::Error openSource(const std::string& source, const std::string& saveDir, int mapID);
  void releaseWork();
  void applySettingsFor(const std::string& work, const std::vector<std::string>& directories);
  void offerFirstRun(const std::string& userDir, const std::string& programDir);
  base::Error updateLauncher(controls::Buttons pressed);
  // A work is being played.
  bool working() const;

  std::vector<int> gamepadIDs;
  controls::DualSense* dualSense = nullptr;
  controls::Mapping padMapping = controls::DefaultMapping();
  controls::Buttons lastInput{};
  inputDevice device;
  bool controller = false;
  bool debugMode = false;
  bool overlayMenu = false;
  bool messageHistory = false;
  std::unique_ptr<dropLauncher> launcher;
  std::string recentFile;
  awakeKeeper awake;
  point pointer;
  doubleTap tap;
  std::string settingsWork;
  std::vector<std::string> settingsDirectories;

  shellWindow& window;
  devices& input;
  gamepads& pads;
  wallClock clock;
};

// What a run can be handed in place of the real thing, for tests.
struct runHooks {
  // Called after every update.
  std::function<void(game&, gameWindow&)> afterUpdate;
  std::function<std::unique_ptr<kelplay::inhibitor>()> newInhibitor;
  std::ostream* errors = nullptr;
};

base::Error runWith(const std::string& source, const std::string& saveDir, int mapID, const runHooks& hooks);

}  // namespace kelplay
