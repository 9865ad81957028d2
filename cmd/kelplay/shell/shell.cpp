#include "cmd/kelplay/shell/shell.h"

#include <chrono>
#include <cstring>
#include <iostream>
#include <limits>
#include <thread>

#include <SDL.h>
#include <fmt/format.h>

#include "cmd/kelplay/audio/audio.h"
#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/debug/map_view.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/icons.h"
#include "cmd/kelplay/ground/shown_frame.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/launcher/recent.h"
#include "cmd/kelplay/play/battle/battle_screen.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/settings/settings_folders.h"
#include "cmd/kelplay/shell/entry.h"
#include "cmd/kelplay/shell/first_run.h"
#include "cmd/kelplay/shell/loop.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/base/quote.h"

namespace kelplay {

using controls::Buttons;

// The window-system class and instance name.
constexpr char applicationID[] = "kelplay";

game::game(shellWindow& window, devices& input, gamepads& pads, wallClock clock)
    : window(window), input(input), pads(pads), clock(std::move(clock)) {
  // Nothing drawn yet.
  drawn_.unknown();
}

base::Status game::Update() {
  toggleFullscreen();
  toggleEventBoxes();
  bool showCursor = !window.Focused();
  if (window.CursorShown() != showCursor) window.ShowCursor(showCursor);

  auto [keys, pad] = inputs();
  device.observe(keys, pad);
  controller = device.controller;
  Buttons held = keys | pad;
  Buttons pressed = held & ~lastInput;
  lastInput = held;
  // userActive also records the pointer, so it runs every frame.
  bool active = userActive(held);
  awake.update(clock(), working(), active);

  if (recommend) {
    auto [pad, connected] = connectedPad();
    updateRecommend(pressed, pad, connected);
    return {};
  }
  if (launcher) return updateLauncher(pressed);
  if (play) return leavingWork(play->update(held, pressed));
  if (classic) {
    classic->controller = controller;
    return leavingWork(classic->update(held, pressed));
  }
  return updateInspection(inspection, held, pressed);
}

void game::Draw(frameSurface& screen) {
  // What covers the work leaves its last frame no longer the one on screen.
  if (classic && (recommend || launcher)) classic->drawn = {};
  if (!keyed_) {
    next_.clear();
    if (drawOnChange) {
      picture(next_);
    } else {
      next_.unknown();
    }
  }
  keyed_ = false;
  std::swap(next_, drawn_);
  if (recommend) {
    recommend->draw(screen);
    return;
  }
  if (launcher) {
    launcher->draw(screen);
    return;
  }
  if (classic) {
    classic->draw(screen);
    return;
  }
  if (play && play->work().extensions.SmoothScroll) play->view().scrollCadence.observe(clock());
  if (play) {
    play->screens().draw(screen);
    if (runningBattle(*play) || play->walk()) drawDebug(screen);
    return;
  }
  if (inspection.terrain) drawInspection(inspection, screen);
}

bool game::Unchanged() {
  if (!recommend && !launcher && classic) return classic->unchanged();
  if (!drawOnChange) return false;
  next_.clear();
  picture(next_);
  keyed_ = true;
  if (!(next_ == drawn_)) return false;
  // The frame on screen stands for this pass's frame in the display's count too.
  if (play && play->work().extensions.SmoothScroll) play->view().scrollCadence.observe(clock());
  return true;
}

void game::picture(pictureKey& key) {
  if (recommend) {
    key.add(1);
    recommend->picture(key);
  } else if (launcher) {
    key.add(2);
    launcher->picture(key);
  } else if (play && !debugMode) {
    // The debug line follows the events the scripts run.
    key.add(3);
    play->picture(key);
  } else if (!play && !classic) {
    key.add(4);
    inspectionPicture(inspection, key);
  } else {
    // The first generation's host has its own test.
    key.unknown();
  }
}

int game::StillUpdates() const {
  // The debug line follows the events; a screen that is drawn every frame has no say.
  if (debugMode || !drawOnChange) return 0;
  if (recommend || launcher) return std::numeric_limits<int>::max();
  if (play) return play->stillUpdates();
  return 0;
}

// The prompt covers the work, so the display need not stay awake for it.
bool game::working() const { return recommend == nullptr && (play != nullptr || classic != nullptr); }

namespace {

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

// Without a runtime folder, or a socket path of its own, no Wayland compositor can be reached, and
// libwayland would say so on standard error: SDL is kept from looking for one.
void skipUnreachableWayland() {
  if (isSet(SDL_getenv("SDL_VIDEODRIVER")) || isSet(SDL_getenv("XDG_RUNTIME_DIR"))) return;
  const char* socket = SDL_getenv("WAYLAND_DISPLAY");
  if (socket != nullptr && socket[0] == '/') return;
  std::string drivers;
  bool skipped = false;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    std::string name = SDL_GetVideoDriver(i);
    if (name == "wayland") {
      skipped = true;
      continue;
    }
    drivers += (drivers.empty() ? "" : ",") + name;
  }
  if (skipped) SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// SDL falls back to its windowless drivers when it finds no display; a player nobody can see would run
// until killed. Only a driver the user chose may be windowless.
base::Status needDisplay() {
  if (isSet(SDL_getenv("SDL_VIDEODRIVER"))) return {};
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string name = driver != nullptr ? driver : "";
  if (name != "offscreen" && name != "dummy") return {};
  return base::Error::New(
      fmt::format("no display: SDL found no window system and picked its {} video driver (set DISPLAY or "
                  "WAYLAND_DISPLAY, or SDL_VIDEODRIVER to choose a driver)",
                  base::Quote(name)));
}

// Before SDL starts: the screen saver stays the system's business unless a work asks to hold it, and
// pad buttons are named by position, so that Nintendo pads do not swap confirm and cancel.
void prepareSDL() {
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  // SDL reads the X11 and Wayland class names from the environment only.
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", applicationID, 1);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", applicationID, 1);
#ifdef _WIN32
  SDL_RegisterApp(applicationID, 0, nullptr);
#endif
  skipUnreachableWayland();
  SDL_SetMainReady();
}

class sdlSession {
 public:
  sdlSession() : ok_(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) == 0) {}
  ~sdlSession() {
#ifdef _WIN32
    SDL_UnregisterApp();
#endif
    SDL_Quit();
  }
  sdlSession(const sdlSession&) = delete;
  sdlSession& operator=(const sdlSession&) = delete;
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

class shellDriver final : public loopDriver {
 public:
  shellDriver(game& g, gameWindow& window, frameSurface& frame, const runHooks& hooks)
      : game_(g), window_(window), frame_(frame), hooks_(hooks) {}

  std::uint64_t counter() override { return SDL_GetPerformanceCounter(); }
  std::uint64_t frequency() override { return SDL_GetPerformanceFrequency(); }
  void delay(std::uint64_t ticks) override {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ticks * 1'000'000'000 / frequency()));
  }
  bool events() override {
    applyDisplayWish();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) return false;
      // Any event may change what the next update does (a key, the focus, a drop).
      pending_ = true;
      if (screenLost(e)) shown_.Forget();
      game_.input.handle(e);
      game_.pads.handle(e);
    }
    return true;
  }
  base::Status update() override {
    base::Status st = game_.Update();
    game_.input.endUpdate();
    pending_ = false;
    if (hooks_.afterUpdate) hooks_.afterUpdate(game_, window_);
    return st;
  }
  bool draw() override {
    if (shown_.Holds() && game_.Unchanged()) return false;
    drawFrame();
    if (!shown_.Take(frame_)) return false;
    window_.Present(frame_);
    return true;
  }
  void drawFrame() {
    frame_.Fill(base::Color{0, 0, 0, 255});
    game_.Draw(frame_);
  }
  bool vsync() override { return window_.VSync(); }
  int displayRate() override { return window_.DisplayRate(); }
  std::int64_t stillUpdates() override {
    if (!waits_) return 0;
    // SDL polls a pad, and the DualSense reader's buttons come without an event: neither wakes a wait.
    if (SDL_NumJoysticks() > 0 || (SDL_WasInit(SDL_INIT_SENSOR) != 0 && SDL_NumSensors() > 0)) return 0;
    if (game_.dualSense != nullptr && game_.dualSense->Current().second) return 0;
    return game_.StillUpdates();
  }
  void awaitInput(std::uint64_t ticks) override {
    // SDL waits in whole milliseconds, rounded up here: the wake-up comes within a millisecond or so of the
    // update falling due (one that comes early only makes the loop wait again).
    const std::uint64_t ms = (ticks * 1000 + frequency() - 1) / frequency();
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
  }
  bool inputPending() override { return pending_; }

 private:
  // Whether SDL can wait for the window system's events; on other drivers it would poll every millisecond.
  static bool eventsWait() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return false;
    for (const char* name : {"x11", "wayland", "windows", "cocoa"})
      if (std::strcmp(driver, name) == 0) return true;
    return false;
  }

  game& game_;
  gameWindow& window_;
  frameSurface& frame_;
  const runHooks& hooks_;
  shownFrame shown_;
  const bool waits_ = eventsWait();
  bool pending_ = false;  // events read since the last update
};

}  // namespace

base::Status runWith(const std::string& source, const std::string& saveDir, std::int64_t mapID,
                     const runHooks& hooks) {
  std::ostream& errors = hooks.errors != nullptr ? *hooks.errors : std::cerr;
  prepareSDL();
  sdlSession sdl;
  if (!sdl.ok()) return base::Error::New(std::string("SDL: ") + SDL_GetError());
  BASE_RETURN_IF_ERROR(needDisplay());
  // The audio output, opened by the first work with sound, closes before SDL does.
  struct audioShutdown {
    ~audioShutdown() { closeAudioOutput(); }
  } audioGuard;

  auto window = gameWindow::New();
  if (!window) return window.error();
  auto frame = frameSurface::New();
  if (!frame) return frame.error();
  if (base::Status st = setWindowIcon((*window)->Handle(), *windowIcons()); !st.ok())
    errors << st.error().Message() << '\n';
  // Only here: a later change of the files does not switch the window.
  if (loadSettings(settingsDirectories("")).settings.Fullscreen) (*window)->SetFullscreen(true);

  std::unique_ptr<controls::DualSense> dualSense = controls::DualSense::OpenDualSense();
  std::string recent = recentFilePath();
  // Printed once here, though every settings load looks the folders up again.
  std::string userDir = userSettingsDir(&errors);
  std::string programDir = executableDir(&errors);

  devices input;
  gamepads pads;
  game g(**window, input, pads, [] { return std::chrono::steady_clock::now(); });
  g.dualSense = dualSense.get();
  g.padMapping = controls::DefaultMapping();
  g.recentFile = recent;
  g.frame = frame->get();
  g.errors = &errors;
  g.recommend = firstRunPrompt(userDir, programDir);
  g.awake.inhibitor = hooks.newInhibitor ? hooks.newInhibitor() : newInhibitor();
  // The keep-awake worker stops first, so that its request is withdrawn; the reader's task is waited for
  // last.
  auto stopWorkers = [&] {
    g.awake.close();
    dualSense->Close();
  };

  if (!source.empty()) {
    if (base::Status st = g.openSource(source, saveDir, mapID); !st.ok()) {
      stopWorkers();
      return st;
    }
  } else {
    (*window)->SetTitle(launcherTitle);
    g.launcher = std::make_unique<dropLauncher>(saveDir, mapID, loadRecent(g.recentFile, errors));
    g.applySettingsFor("", settingsDirectories(""));
  }
  applyPadMappings(errors);

  shellDriver driver(g, **window, **frame, hooks);
  driver.drawFrame();
  (*window)->Show(**frame);
  base::Status result = runLoop(driver);

  // The work goes before the workers, so that a save still being written is waited for.
  g.releaseWork();
  stopWorkers();
  return result;
}

base::Status run(const std::string& source, const std::string& saveDir, std::int64_t mapID) {
  return runWith(source, saveDir, mapID, runHooks{});
}

}  // namespace kelplay
