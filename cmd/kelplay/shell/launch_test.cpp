/*
 * Drives updateLauncher with made-up drops and button presses, and checks whether a work opens or
 * the launcher stays with a notice. The rig feeds SDL drop events through the input and keeps the
 * recent list in a temporary home. Refusals before opening are told from failed openings by the
 * lines in errors: launchWork writes there, the earlier checks set the notice alone.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include <gtest/gtest.h>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/launcher/recent.h"
#include "cmd/kelplay/play/session_rig.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;
using namespace controls;

// A game showing a launcher, in a home of its own, with works made under root.
struct launcherRig : sessionRig {
  launcherRig() {
    // The members, home among them, are built before this body runs, so the path is asked for with
    // the temporary home already in place.
    g.recentFile = recentFilePath();
    g.launcher = std::make_unique<dropLauncher>("", -1, loadRecent(g.recentFile, errors));
  }

  // The items arrive between a begin and a completion.
  void drop(const std::vector<std::string>& paths) {
    SDL_Event e{};
    e.type = SDL_DROPBEGIN;
    input.handle(e);
    for (const std::string& p : paths) {
      e.type = SDL_DROPFILE;
      // SDL2 leaves drop.file to the receiver to release with SDL_free, so each event gets its own
      // copy from SDL's allocator.
      e.drop.file = SDL_strdup(p.c_str());
      input.handle(e);
    }
    e.type = SDL_DROPCOMPLETE;
    e.drop.file = nullptr;
    input.handle(e);
  }

  testkit::TempHome home;
  testkit::TempDir root;
};

TEST(LauncherDrops, OneWorkFolderOrArchiveOpens) {
  launcherRig r;
  tw::files lower = tw::classic();
  // The same work with its program's name in lower case; it must open like any other, as the last
  // step checks.
  lower.erase("RPG.EXE");
  lower["rpg.exe"] = base::Bytes{'M', 'Z'};
  tw::write(r.root.Path("Lower"), lower);
  tw::files dirExe = tw::classic();
  dirExe.erase("RPG.EXE");
  // Makes RPG.EXE a folder, which must not count as the program file.
  dirExe["RPG.EXE/INSIDE"] = base::Bytes{1};
  tw::write(r.root.Path("DirExe"), dirExe);
  // Has the file the folder check looks for but no usable work, so it fails only on opening.
  testkit::WriteFile(r.root.path(), "Junk/RPG.EXE", "MZ");
  testkit::WriteFile(r.root.path(), "a.lzh", "x");
  testkit::WriteFile(r.root.path(), "b.lzh", "x");

  struct dropCase {
    std::vector<std::string> items;
    std::string notice;
    int errorLines;
  };
  // The first four are refused by droppedGameSource and leave errors empty; the last two get
  // through to launchWork, which logs one line.
  const dropCase cases[] = {
      {{r.root.Path("a.lzh"), r.root.Path("b.lzh")},
       "作品フォルダー、LZH、ZIP、自己解凍 EXE のどれか1つをドロップしてください",
       0},
      {{r.root.Path("DirExe")}, "フォルダーに RPG.EXE が見つかりません", 0},
      {{r.root.Path("Missing")}, "ドロップされた項目を読み込めません", 0},
      // Tests run in their source folder, where this file is.
      {{"launch_test.cpp"}, "フォルダーの場所を取得できません", 0},
      // A file is judged only when it is opened.
      {{r.root.Path("a.lzh")}, "作品データを読み込めませんでした", 1},
      {{r.root.Path("Junk")}, "作品データを読み込めませんでした", 1},
  };
  for (const auto& c : cases) {
    // Cleared so that no case passes on what the one before it left.
    r.g.launcher->notice.clear();
    r.errors.str("");
    r.drop(c.items);
    ASSERT_TRUE(r.g.updateLauncher({}).ok());
    r.input.endUpdate();
    ASSERT_TRUE(r.g.launcher) << c.items[0];
    EXPECT_EQ(r.g.launcher->notice, c.notice) << c.items[0];
    const std::string err = r.errors.str();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.errorLines) << err;
    if (c.errorLines > 0) {
      // rfind from position 0 can match only at the start, so this tests for a prefix.
      EXPECT_EQ(err.rfind("game data at ", 0), 0u) << err;
    }
  }

  r.drop({r.root.Path("Lower")});
  ASSERT_TRUE(r.g.updateLauncher({}).ok());
  EXPECT_FALSE(r.g.launcher);
  ASSERT_TRUE(r.g.classic) << r.errors.str();
  ASSERT_TRUE(r.g.launchedFrom) << "kept for leaving";
}

TEST(LauncherRecent, ADeletedEntryStaysListed) {
  launcherRig r;
  // Neither folder exists. Confirm picks the first, and the choice is refused before launchWork,
  // which would have written an error line and set another notice.
  r.g.launcher->recent = {r.root.Path("Gone"), r.root.Path("Also")};
  ASSERT_TRUE(r.g.updateLauncher(Confirm).ok());
  ASSERT_TRUE(r.g.launcher);
  EXPECT_EQ(r.g.launcher->notice, "作品が見つかりません");
  EXPECT_EQ(r.g.launcher->recent.size(), 2u);
  EXPECT_EQ(r.errors.str(), "") << "the launcher's own checks only set the notice";
}

// A work chosen from the list, played and left: the launcher comes back with it first, and the settings
// of the work's home folder hold only while it is open.
TEST(LauncherRecent, AChosenWorkOpensAndComesBackFirst) {
  launcherRig r;
  tw::write(r.root.Path("First"), tw::classic());
  tw::write(r.root.Path("Second"), tw::classic());
  testkit::WriteFile(r.root.path(), "Second/settings.yml", "debugMode: true\n");
  // The latest remembered goes to the front, so the list reads First, Second.
  r.g.rememberWork(r.root.Path("Second"));
  r.g.rememberWork(r.root.Path("First"));
  // Built anew because the rig's launcher loaded its list before these entries were written;
  // "saves" and 3 are there to be recognised on return.
  r.g.launcher = std::make_unique<dropLauncher>("saves", 3, loadRecent(r.g.recentFile, r.errors));
  ASSERT_EQ(r.g.launcher->recent.size(), 2u);

  // Moves the cursor from First to Second, which Confirm then opens in a separate update.
  ASSERT_TRUE(r.g.updateLauncher(Down).ok());
  ASSERT_TRUE(r.g.updateLauncher(Confirm).ok());
  ASSERT_TRUE(r.g.classic) << r.errors.str();
  EXPECT_TRUE(r.g.debugMode) << "the work's own settings";
  EXPECT_EQ(r.g.settingsDirectories[1], r.root.Path("Second"));

  ASSERT_TRUE(r.g.leavingWork(errLeaveWork).ok());
  ASSERT_TRUE(r.g.launcher);
  EXPECT_EQ(r.g.launcher->saveDir, "saves");
  EXPECT_EQ(r.g.launcher->mapID, 3);
  EXPECT_EQ(r.g.launcher->cursor, 0);
  // Opening Second moved it ahead of First, and the cursor is back at 0, on the work just left.
  EXPECT_EQ(r.g.launcher->recent, (std::vector<std::string>{r.root.Path("Second"), r.root.Path("First")}));
  EXPECT_FALSE(r.g.debugMode) << "back at the launcher, without the work's folder";
  EXPECT_EQ(r.g.settingsDirectories[1], "");
  EXPECT_EQ(r.errors.str(), "");
}

// Cancel returns errTerminated, which runLoop takes as a normal end.
TEST(LauncherEscape, EndsTheProgram) {
  launcherRig r;
  EXPECT_TRUE(base::Is(r.g.updateLauncher(Cancel), errTerminated));
}

}  // namespace
}  // namespace kelplay
