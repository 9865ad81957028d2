#include "cmd/kelplay/launcher/launcher.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include <gtest/gtest.h>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/launcher/recent.h"
#include "cmd/kelplay/play/session_rig.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/base/native_path.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;
using namespace controls;

// A game showing a launcher, in a home of its own, with works made under root.
struct launcherRig : sessionRig {
  launcherRig() {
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

std::vector<std::string> names(int n, const std::string& prefix = "/works/W") {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

TEST(LauncherCursor, MovesInColumnsOfTen) {
  struct moveCase {
    int from;
    Buttons press;
    int want;
  };
  const moveCase cases[] = {
      {12, Right, 22}, {17, Right, 17}, {5, Left, 5}, {15, Left, 5}, {0, Up, 24}, {24, Down, 0}, {3, Down, 4},
  };
  for (const auto& c : cases) {
    dropLauncher l("", -1, names(25));
    l.cursor = c.from;
    EXPECT_EQ(l.choose(c.press), std::nullopt);
    EXPECT_EQ(l.cursor, c.want) << "from " << c.from << " with " << c.press;
  }
}

TEST(LauncherLabels, NamesAreCutByCharactersToTheirRoom) {
  const std::string full = "作";  // 16 pixels
  auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct labelCase {
    std::string name, want;
  };
  const labelCase cases[] = {
      {repeat("a", 12), repeat("a", 12)},        {repeat("a", 13), repeat("a", 11) + "~"},
      {repeat(full, 8), repeat(full, 8)},        {repeat(full, 9), repeat(full, 8) + "~"},
      {repeat(full, 20), repeat(full, 8) + "~"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(recentLabel(c.name, 138, textWidth), c.want) << c.name;
  EXPECT_EQ(recentLabel("abc", 0, textWidth), "~") << "no room for any character";
}

TEST(LauncherLabels, APathTooWideKeepsItsEnd) {
  dropLauncher l;
  std::string line;
  for (int i = 0; i < 70; ++i) line += static_cast<char>('a' + i % 26);
  EXPECT_EQ(l.clipStart(line, 528), "..." + line.substr(70 - 63));
  EXPECT_EQ(l.clipStart(line.substr(0, 66), 528), line.substr(0, 66)) << "66 characters fit";
  EXPECT_EQ(l.clipStart("/作品/" + std::string(70, 'x'), 528), "..." + std::string(63, 'x'));
}

TEST(LauncherDrops, OneWorkFolderOrArchiveOpens) {
  launcherRig r;
  tw::files lower = tw::classic();
  lower.erase("RPG.EXE");
  lower["rpg.exe"] = base::Bytes{'M', 'Z'};
  tw::write(r.root.Path("Lower"), lower);
  tw::files dirExe = tw::classic();
  dirExe.erase("RPG.EXE");
  dirExe["RPG.EXE/INSIDE"] = base::Bytes{1};
  tw::write(r.root.Path("DirExe"), dirExe);
  testkit::WriteFile(r.root.path(), "Junk/RPG.EXE", "MZ");
  testkit::WriteFile(r.root.path(), "a.lzh", "x");
  testkit::WriteFile(r.root.path(), "b.lzh", "x");

  struct dropCase {
    std::vector<std::string> items;
    std::string notice;
    int errorLines;
  };
  const dropCase cases[] = {
      {{r.root.Path("a.lzh"), r.root.Path("b.lzh")},
       "作品フォルダー、LZH、ZIP、自己解凍 EXE のどれか1つをドロップしてください",
       0},
      {{r.root.Path("DirExe")}, "フォルダーに RPG.EXE が見つかりません", 0},
      {{r.root.Path("Missing")}, "ドロップされた項目を読み込めません", 0},
      // Tests run in their source folder, where this file is.
      {{"launcher_test.cpp"}, "フォルダーの場所を取得できません", 0},
      // A file is judged only when it is opened.
      {{r.root.Path("a.lzh")}, "作品データを読み込めませんでした", 1},
      {{r.root.Path("Junk")}, "作品データを読み込めませんでした", 1},
  };
  for (const auto& c : cases) {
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
  r.g.rememberWork(r.root.Path("Second"));
  r.g.rememberWork(r.root.Path("First"));
  r.g.launcher = std::make_unique<dropLauncher>("saves", 3, loadRecent(r.g.recentFile, r.errors));
  ASSERT_EQ(r.g.launcher->recent.size(), 2u);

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
  EXPECT_EQ(r.g.launcher->recent, (std::vector<std::string>{r.root.Path("Second"), r.root.Path("First")}));
  EXPECT_FALSE(r.g.debugMode) << "back at the launcher, without the work's folder";
  EXPECT_EQ(r.g.settingsDirectories[1], "");
  EXPECT_EQ(r.errors.str(), "");
}

TEST(LauncherEscape, EndsTheProgram) {
  launcherRig r;
  EXPECT_TRUE(base::Is(r.g.updateLauncher(Cancel), errTerminated));
}

void expectPixel(frameSurface& f, int x, int y, base::Color want) {
  EXPECT_EQ(f.At(x, y), want) << "(" << x << ", " << y << ")";
}

bool anyPixel(frameSurface& f, screenRect r, base::Color c) {
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      if (f.At(x, y) == c) return true;
  return false;
}

TEST(LauncherDrawing, TheListWithTheSelectedEntry) {
  launcherRig r;
  dropLauncher& l = *r.g.launcher;
  l.recent = names(13);
  l.cursor = 12;
  l.draw(*r.frame);
  frameSurface& f = *r.frame;
  // Entry 12: column 1, row 2.
  expectPixel(f, 234, 160, launcherSelected);
  expectPixel(f, 405, 183, launcherSelected);
  expectPixel(f, 233, 160, launcherInside);
  expectPixel(f, 406, 183, launcherInside);
  expectPixel(f, 234, 159, launcherInside);
  EXPECT_TRUE(anyPixel(f, {240, 165, 254, 178}, launcherText)) << "the cursor";
  EXPECT_FALSE(anyPixel(f, {240, 160, 254, 165}, launcherText)) << "nothing above the cursor";
  EXPECT_TRUE(anyPixel(f, {260, 164, 300, 180}, launcherText)) << "the label";
  EXPECT_FALSE(anyPixel(f, {62, 112, 234, 136}, launcherSelected)) << "entry 0 is not selected";
  // The list's panel holds 10 rows.
  expectPixel(f, 56, 104, launcherBorder);
  expectPixel(f, 57, 105, launcherBorder);
  expectPixel(f, 58, 106, launcherInside);
  expectPixel(f, 583, 359, launcherBorder);
  expectPixel(f, 581, 357, launcherInside);
  expectPixel(f, 56, 360, launcherScreen);
  EXPECT_TRUE(anyPixel(f, {56, 366, 200, 382}, launcherCaption)) << "the selected path";
}

TEST(LauncherDrawing, WithoutRecentWorksTheDropPanel) {
  launcherRig r;
  dropLauncher& l = *r.g.launcher;
  ASSERT_TRUE(l.recent.empty());
  l.notice = "作品が見つかりません";
  l.draw(*r.frame);
  frameSurface& f = *r.frame;
  expectPixel(f, 56, 84, launcherBorder);
  expectPixel(f, 57, 85, launcherBorder);
  expectPixel(f, 58, 86, launcherInside);
  expectPixel(f, 583, 287, launcherBorder);
  expectPixel(f, 56, 288, launcherScreen);
  for (int y : {136, 172, 208}) {
    EXPECT_TRUE(anyPixel(f, {56, y, 584, y + 16}, launcherText)) << "line at " << y;
    EXPECT_FALSE(anyPixel(f, {56, y - 4, 584, y - 1}, launcherText)) << "nothing just above " << y;
  }
  EXPECT_TRUE(anyPixel(f, {56, 313, 216, 329}, launcherNotice));
  EXPECT_FALSE(anyPixel(f, {56, 300, 584, 313}, launcherNotice));
}

}  // namespace
}  // namespace kelplay
