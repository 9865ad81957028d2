/*
 * Runs the program's entry and its loop in process and checks what they leave behind in SDL, on
 * the error stream and in the exit status. runProgram swaps the run entry point for one that calls
 * runWith with hooks; these fill an observed record and queue a quit after the first update. The
 * remaining tests start SDL themselves, call one shell function directly and shut SDL down again.
 */
#include "cmd/kelplay/shell/shell.h"

#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include <gtest/gtest.h>

#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/screen_lock/keep_awake.h"
#include "cmd/kelplay/shell/entry.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/base/quote.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

// Appends each call to a log it does not own, so the order of calls can be compared after the run
// has destroyed the inhibitor itself.
struct recordingInhibitor final : inhibitor {
  explicit recordingInhibitor(std::vector<std::string>* log) : log(log) {}
  void hold() override { log->push_back("hold"); }
  void release() override { log->push_back("release"); }
  void close() override { log->push_back("close"); }
  std::vector<std::string>* log;
};

// Filled through references held by the hooks, so it must outlive the run. If the loop never
// starts, updates stays 0 and the strings stay empty.
struct observed {
  std::string title;
  std::string allowScreenSaver, buttonLabels;
  bool screenSaverEnabled = false;
  int updates = 0;
  std::vector<std::string> inhibitor;
};

// The program's entry with the real player, observed from inside its loop: the first update looks
// around and asks to quit.
int runProgram(std::vector<std::string> args, observed& seen, std::string& errText) {
  testkit::TempHome home;
  EntryPoints points = defaultEntryPoints();
  points.run = [&seen](const std::string& source, const std::string& saveDir, std::int64_t mapID) {
    runHooks hooks;
    hooks.newInhibitor = [&seen] { return std::make_unique<recordingInhibitor>(&seen.inhibitor); };
    hooks.afterUpdate = [&seen](game&, gameWindow& window) {
      // Only the first update records and asks to quit; a later one just raises the count, which
      // would show that the quit was seen late.
      if (seen.updates++ > 0) return;
      seen.title = SDL_GetWindowTitle(window.Handle());
      seen.allowScreenSaver = SDL_GetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER);
      seen.buttonLabels = SDL_GetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS);
      seen.screenSaverEnabled = SDL_IsScreenSaverEnabled();
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    };
    return runWith(source, saveDir, mapID, hooks);
  };
  std::ostringstream out, err;
  int status = entryMain(args, out, err, points);
  errText = err.str();
  return status;
}

TEST(Run, WithoutAWorkTheLauncherRunsUntilQuit) {
  observed seen;
  std::string err;
  EXPECT_EQ(runProgram({}, seen, err), 0);
  EXPECT_EQ(err, "");
  EXPECT_EQ(seen.title, "Kelplay - Kelmora / KelmoraII player for Windows, macOS, Linux");
  EXPECT_EQ(seen.updates, 1) << "the quit is seen before the next update";
  EXPECT_EQ(seen.allowScreenSaver, "1");
  EXPECT_EQ(seen.buttonLabels, "0");
  EXPECT_TRUE(seen.screenSaverEnabled);
  EXPECT_EQ(seen.inhibitor, std::vector<std::string>{"close"}) << "nothing held in the launcher";
}

// The error ends the run before the first update, yet the inhibitor must still be closed. The
// expected text quotes the path in the platform's own form.
TEST(Run, NamedWorkThatCannotOpenEndsWithStatusOneAfterTheWorkersStop) {
  observed seen;
  std::string err;
  EXPECT_EQ(runProgram({"some/work"}, seen, err), 1);
  EXPECT_EQ(err, "game data at " + base::Quote(testkit::NativePath("some/work")) +
                     ": open .: file does not exist\n");
  EXPECT_EQ(seen.updates, 0) << "the loop never started";
  EXPECT_EQ(seen.inhibitor, std::vector<std::string>{"close"});
}

TEST(PadMappings, TheCarriedLineIsForMacOSOnly) {
  // The mappings belong to SDL's game controller subsystem, so it has to be up before they are
  // applied.
  ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  std::ostringstream errors;
  applyPadMappings(errors);
  EXPECT_EQ(errors.str(), "");
  // SDL returns an allocated string, or null for an unknown pad; the text is copied before
  // SDL_free releases it.
  char* mapping =
      SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString("03000000ff1100003133000007010000"));
  std::string text = mapping != nullptr ? mapping : "";
  SDL_free(mapping);
#ifdef __APPLE__
  EXPECT_NE(text.find("GameWare PC Control Pad"), std::string::npos) << text;
#else
  // SDL may know the pad by itself; the carried line must not be what it uses here.
  EXPECT_EQ(text.find("GameWare PC Control Pad"), std::string::npos) << text;
#endif
  SDL_Quit();
}

#ifndef _WIN32
TEST(DisplayWish, TheLoopSwitchesSDLsScreenSaver) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // SDL 2 turns the screen saver off by default, so it is switched on first to make the later
  // change visible.
  SDL_EnableScreenSaver();
  auto system = newInhibition();
  ASSERT_TRUE(system->acquire().ok());
  EXPECT_TRUE(SDL_IsScreenSaverEnabled()) << "only the loop switches it";
  // Acquiring or dropping only changes the wish; SDL's state follows at the next applyDisplayWish,
  // which is why each check comes after that call.
  applyDisplayWish();
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  system->drop();
  applyDisplayWish();
  EXPECT_TRUE(SDL_IsScreenSaverEnabled());
  SDL_Quit();
}
#endif

}  // namespace
}  // namespace kelplay
