#pragma once

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cmd/kelplay/debug/map_view.h"
#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/ground/shown_frame.h"
#include "cmd/kelplay/ground/window.h"
#include "cmd/kelplay/input/input.h"
#include "cmd/kelplay/input/pad_glyphs.h"
#include "cmd/kelplay/play/session/play_host.h"
#include "cmd/kelplay/screen_lock/keep_awake.h"
#include "cmd/kelplay/text/menu_window.h"
#include "internal/base/error.h"
#include "internal/base/result.h"
#include "internal/controls/dualsense.h"
#include "internal/controls/mapping.h"
#include "internal/kelmo/actors.h"
#include "internal/kelmo/encounter.h"
#include "internal/kelmo/map.h"
#include "internal/kelmo/travel.h"
#include "internal/settings/settings.h"

namespace kelmo {
struct FieldSpell;
struct Item;
struct Scenario;
}  // namespace kelmo

namespace kelplay {

class frameSurface;
class gamepads;
struct classicGame;
struct dropLauncher;
class playSession;
struct recommendPrompt;

using wallClock = std::function<moment()>;

inline constexpr char launcherTitle[] = "Kelplay - Kelmora / KelmoraII player for Windows, macOS, Linux";

// The one application object that the game loop drives. Each update it handles the global keys, reads
// keys and pads into logical buttons and hands the frame to exactly one screen; drawing follows the same
// order of precedence.
class game final : public playHost {
 public:
  game(shellWindow& window, devices& input, gamepads& pads, wallClock clock);
  ~game();
  game(const game&) = delete;
  game& operator=(const game&) = delete;

  base::Status Update();
  void Draw(frameSurface& screen);
  // Whether a Draw now would give the frame the last one gave, told without drawing it: the first
  // generation's host by its composition, the other screens by their picture keys.
  bool Unchanged();
  // Adds what a Draw now would show to the key; unknown where a screen cannot tell.
  void picture(pictureKey& key);
  // How many of the coming updates change nothing that shows unless input comes: the launcher's and the
  // prompt's, the start pages' (playSession::stillUpdates); 0 elsewhere.
  int StillUpdates() const;

  // Buttons from the keyboard and from the pads (after mapping); none while the window is not focused.
  std::pair<controls::Buttons, controls::Buttons> inputs();
  // Records the pointer position.
  bool userActive(controls::Buttons held);
  void toggleFullscreen();

  // The steps that open and leave works, and apply settings.
  base::Status openSource(const std::string& source, const std::string& saveDir, std::int64_t mapID);
  // Opens the work as its generation (or map mapID for inspection) and gives the window title's label.
  base::Result<std::string> openView(base::ViewPtr data, base::ViewPtr saves, std::int64_t mapID);
  // Turns errLeaveWork into a return to the launcher the work came from, or the end of the program.
  base::Status leavingWork(base::Status st);
  // Drops the open work and everything of it.
  void releaseWork();
  void rememberWork(const std::string& source);
  // The E key switches the event outlines, in debug mode only.
  void toggleEventBoxes();
  // The second generation's map and event line, over a field or battle.
  void drawDebug(frameSurface& screen);
  void applySettingsFor(const std::string& work, const std::vector<std::string>& directories);
  // The first-run prompt's frame, and its answer written and applied.
  void updateRecommend(controls::Buttons pressed, padKind pad, bool connected);
  void answerRecommendation(bool recommended);
  // The family of the pad in use and whether one is connected.
  std::pair<padKind, bool> connectedPad() const;
  base::Status updateLauncher(controls::Buttons pressed);
  // Opens the path with the launcher's save folder and map number; a failure stays on the launcher.
  void launchWork(const std::string& path);
  // A work is being played.
  bool working() const;
  moment now() const override { return clock(); }
  bool eventOutlines() const override { return debugMode && showEvents; }

  mapInspection inspection;  // the map of a work opened with a map number
  std::vector<int> gamepadIDs;
  controls::DualSense* dualSense = nullptr;
  controls::Mapping padMapping = controls::DefaultMapping();
  controls::Buttons lastInput{};
  inputDevice device;
  bool controller = false;
  bool debugMode = false;
  bool showEvents = false;  // the event outlines are wanted
  // The switches applied last; a work opened next starts with them.
  settings::Extensions extensions;
  std::unique_ptr<playSession> play;
  std::unique_ptr<dropLauncher> launcher;
  // The launcher that opened the work; leaving returns to a new one like it.
  std::unique_ptr<dropLauncher> launchedFrom;
  std::string recentFile;
  std::unique_ptr<classicGame> classic;
  std::unique_ptr<recommendPrompt> recommend;  // takes every frame while it is open
  awakeKeeper awake;
  point pointer;
  doubleTap tap;
  std::string settingsWork;
  std::vector<std::string> settingsDirectories;

  // The surface that the open work's images are made for; set before a work opens.
  frameSurface* frame = nullptr;
  std::ostream* errors = &std::cerr;
  // Off: Unchanged tells no frame unchanged but the first generation's, and every frame is drawn.
  bool drawOnChange = true;

  shellWindow& window;
  devices& input;
  gamepads& pads;
  wallClock clock;

 private:
  pictureKey next_, drawn_;  // the key of the coming frame, and of the one drawn last
  bool keyed_ = false;       // next_ holds the coming frame's key
};

// What a run can be handed in place of the real thing, for tests.
struct runHooks {
  // Called after every update.
  std::function<void(game&, gameWindow&)> afterUpdate;
  std::function<std::unique_ptr<kelplay::inhibitor>()> newInhibitor;
  std::ostream* errors = nullptr;
};

base::Status runWith(const std::string& source, const std::string& saveDir, std::int64_t mapID,
                     const runHooks& hooks);

}  // namespace kelplay
