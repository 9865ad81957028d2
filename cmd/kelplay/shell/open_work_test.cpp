/*
 * Tests how works are opened, released and left, at two levels. runPlayer sends command-line
 * arguments through entryMain into the real loop and looks at the game and its SDL window on the
 * first update. The Opening fixture calls the game's own methods with a window that only records
 * its title. Both sum up what the game holds with held, and both write their works into temporary
 * folders first.
 */
#include "cmd/kelplay/shell/open_work.h"
#include "cmd/kelplay/shell/loop.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include <gtest/gtest.h>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/session/start_screen.h"
#include "cmd/kelplay/shell/entry.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/base/files.h"
#include "internal/base/quote.h"
#include "internal/classic/game.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;

// Keeps the last title it was given and answers everything else with constants. The starting value
// "untitled" shows whether SetTitle was ever called.
struct titleWindow final : shellWindow {
  std::string title = "untitled";
  bool Focused() const override { return true; }
  bool Fullscreen() const override { return false; }
  void SetFullscreen(bool) override {}
  bool CursorShown() const override { return false; }
  void ShowCursor(bool) override {}
  point CursorPosition() const override { return {}; }
  void SetTitle(const std::string& t) override { title = t; }
};

// What kind of work the game holds.
std::string held(const game& g) {
  // The words come in a fixed order, whatever order the members were filled in, so tests can
  // compare the whole string.
  std::string kinds;
  if (g.play) kinds += "play ";
  if (g.classic) kinds += "classic ";
  if (g.inspection.terrain) kinds += "terrain ";
  if (g.play && g.play->drawing().title) kinds += "title ";
  if (!g.inspection.tiles.empty()) kinds += "tiles ";
  if (g.launcher) kinds += "launcher ";
  // Each word ends in a space and the last one is cut off: "play title " becomes "play title".
  return kinds.empty() ? "nothing" : kinds.substr(0, kinds.size() - 1);
}

// One game with its surface, window and error stream. The game is given the window and devices, so
// they are declared before it and outlive it.
class Opening : public ::testing::Test {
 protected:
  Opening() : g(window, input, pads, [] { return moment{}; }) {
    auto f = frameSurface::New();
    // EXPECT, since a gtest ASSERT cannot be used in a constructor. If this fails, the game's
    // frame is null.
    EXPECT_TRUE(f.has_value());
    if (f) frame = std::move(*f);
    g.frame = frame.get();
    g.errors = &errors;
  }

  std::string work(const tw::files& f, const std::string& name) {
    std::string dir = root.Path(name);
    tw::write(dir, f);
    return dir;
  }
  std::string archive(const base::Bytes& bytes, const std::string& name) {
    testkit::WriteFile(root.path(), name, bytes);
    return root.Path(name);
  }

  testkit::TempHome home;
  testkit::TempDir root;
  titleWindow window;
  devices input;
  gamepads pads;
  std::unique_ptr<frameSurface> frame;
  std::ostringstream errors;
  game g;  // last, so that the work's images go before the surface
};

// updates stays 0 when the loop never ran, which is how the failing starts are told apart.
struct observedRun {
  std::string title;
  std::string held;
  int updates = 0;
};

// The program with the real player; the first update looks around and asks to quit.
int runPlayer(const std::vector<std::string>& args, observedRun& seen, std::string& errText) {
  // Only the run entry is replaced, so arguments are parsed and failures printed just as in the
  // program.
  EntryPoints points = defaultEntryPoints();
  points.run = [&seen](const std::string& source, const std::string& saveDir, std::int64_t mapID) {
    runHooks hooks;
    hooks.afterUpdate = [&seen](game& g, gameWindow& window) {
      // Every update is counted but only the first is observed: the quit event waits in SDL's
      // queue, and further updates may run before the loop reads it.
      if (seen.updates++ > 0) return;
      seen.title = SDL_GetWindowTitle(window.Handle());
      seen.held = held(g);
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    };
    std::ostringstream ignored;
    // Messages written while running are dropped here, so errText holds only what entryMain itself
    // printed.
    hooks.errors = &ignored;
    return runWith(source, saveDir, mapID, hooks);
  };
  std::ostringstream out, err;
  int status = entryMain(args, out, err, points);
  errText = err.str();
  return status;
}

TEST(OpenedWork, TheWindowTitleNamesTheSourceAndTheKindOfWork) {
  testkit::TempHome home;
  testkit::TempDir root;
  tw::write(root.Path("Alpha"), tw::classic());
  tw::write(root.Path("Beta"), tw::kelmo());
  testkit::WriteFile(root.path(), "Gamma.zip", tw::zip(tw::kelmo()));
  testkit::WriteFile(root.path(), "Delta.lzh", tw::lzh(tw::classic()));
  // These bytes are not valid UTF-8, because 0x83 cannot begin a character there, so readableName
  // decodes them as Shift_JIS.
  const std::string sjisGame = "\x83\x51\x81\x5b\x83\x80";  // ゲーム
  tw::write(root.Path(sjisGame), tw::kelmo());
  testkit::WriteFile(root.path(), sjisGame + ".zip", tw::zip(tw::kelmo()));
  // A lone first byte of a two-byte Shift_JIS character. Lenient decoding turns it into U+FFFD
  // instead of failing.
  tw::write(root.Path("\x83"), tw::classic());
  struct titleCase {
    std::vector<std::string> args;
    std::string title;
    std::string held;
  };
  // The rows cover folders, archives, a trailing slash and the map option. With the option a
  // classic work still opens for play, while the other kind opens its inspection view.
  const titleCase cases[] = {
      {{root.Path("Alpha")}, "Kelplay - Alpha - 初代 Kelmora", "classic"},
      {{root.Path("Alpha") + "/"}, "Kelplay - Alpha - 初代 Kelmora", "classic"},
      {{"--map", "5", root.Path("Alpha")}, "Kelplay - Alpha - 初代 Kelmora", "classic"},
      {{root.Path("Beta")}, "Kelplay - Beta - 移植版", "play title"},
      {{"-map", "5", root.Path("Beta")}, "Kelplay - Beta - MAP005 背景比較", "terrain tiles"},
      {{root.Path("Gamma.zip")}, "Kelplay - Gamma.zip - 移植版", "play title"},
      {{root.Path("Delta.lzh")}, "Kelplay - Delta.lzh - 初代 Kelmora", "classic"},
      // Folders of old archives are named in the works' Shift_JIS.
      {{root.Path(sjisGame)}, "Kelplay - ゲーム - 移植版", "play title"},
      {{root.Path(sjisGame + ".zip")}, "Kelplay - ゲーム.zip - 移植版", "play title"},
      {{root.Path("\x83")}, "Kelplay - \uFFFD - 初代 Kelmora", "classic"},
  };
  for (const auto& c : cases) {
    observedRun seen;
    std::string err;
    // The source is the last argument in each row, so it names the failing case.
    EXPECT_EQ(runPlayer(c.args, seen, err), 0) << c.args.back() << ": " << err;
    EXPECT_EQ(seen.title, c.title) << c.args.back();
    EXPECT_EQ(seen.held, c.held) << c.args.back();
  }
}

TEST(OpenedWork, ANamedWorkThatCannotOpenEndsWithStatusOneAndOneLine) {
  testkit::TempHome home;
  testkit::TempDir root;
  tw::files noTitle = tw::kelmo();
  // With a title present, PLAYER.DAT would not be looked at, so the title goes too. The file is
  // then replaced by a folder of the same name, which Stat finds but which is not a regular file.
  noTitle.erase("DAT_RPG/TITLE.DAT");
  noTitle.erase("DAT_RPG/PLAYER.DAT");
  noTitle["DAT_RPG/PLAYER.DAT/INSIDE"] = base::Bytes{1};
  tw::write(root.Path("Folder"), noTitle);
  struct failCase {
    std::string source;
    std::string line;
  };
  const failCase cases[] = {
      // The case-insensitive view reports the folder that it cannot list.
      {root.Path("Missing"),
       "game data at " + base::Quote(root.Path("Missing")) + ": open .: file does not exist"},
      {root.Path("Folder"),
       "game data at " + base::Quote(root.Path("Folder")) + ": DAT_RPG/PLAYER.DAT is not a file"},
  };
  for (const auto& c : cases) {
    observedRun seen;
    std::string err;
    EXPECT_EQ(runPlayer({c.source}, seen, err), 1) << c.source;
    // The whole error text is compared, so a second line or a missing line end would fail.
    EXPECT_EQ(err, c.line + "\n");
    EXPECT_EQ(seen.updates, 0) << "the loop never started";
  }
}

TEST_F(Opening, AFailedOpeningLeavesNothingOfTheWork) {
  tw::files badTitle = tw::kelmo();
  // The title exists but cannot be read, so this must be an error and not the fallback to the
  // start menu.
  badTitle["DAT_RPG/TITLE.DAT"] = base::Bytes(100, 0);
  tw::files badFont = tw::classic();
  badFont["FONT.ROM"] = base::Bytes(100, 0);
  tw::files noPalette = tw::classic();
  noPalette.erase("PALET.DAT");
  tw::files noAtlas = tw::kelmo();
  // The map itself still loads, so this case fails at the later step, with a map already in hand.
  noAtlas.erase("ECD_MCP/MCP000.ECD");
  struct failCase {
    std::string name;
    tw::files files;
    std::int64_t mapID;
    std::string cause;  // the start of the text after the source
  };
  // Both huge numbers guard against narrowing too early. As a 32-bit int, 2147483648 would wrap to
  // -2147483648, and -4294967297 would wrap to -1, which means play and would open the work.
  const failCase cases[] = {
      {"BadTitle", badTitle, -1, "DAT_RPG/TITLE.DAT: "},
      {"BadFont", badFont, -1, "FONT.ROM: expected a 288768-byte PC-98 font ROM"},
      {"NoPalette", noPalette, -1, "open PALET.DAT: file does not exist"},
      {"NoMap", tw::kelmo(), 6, "open DAT_MAP/MAP006.DAT: file does not exist"},
      // Numbers past an int are named as typed, not as a wrapped or clamped int.
      {"HugeMap", tw::kelmo(), 2147483648, "invalid map number 2147483648"},
      {"HugeNegativeMap", tw::kelmo(), -4294967297, "invalid map number -4294967297"},
      {"NoAtlas", noAtlas, tw::inspectedMap, "open ECD_MCP/MCP000.ECD: file does not exist"},
  };
  for (const auto& c : cases) {
    // The same game serves all cases without a release between them, so anything a failed opening
    // left behind would also show in the next case.
    std::string dir = work(c.files, c.name);
    base::Error err = g.openSource(dir, "", c.mapID).error();
    std::string prefix = "game data at " + base::Quote(dir) + ": ";
    // Only the start of the message is compared, as long as the prefix and cause together, since
    // some causes go on with details.
    EXPECT_EQ(err.Message().substr(0, prefix.size() + c.cause.size()), prefix + c.cause) << c.name;
    EXPECT_EQ(held(g), "nothing") << c.name;
    EXPECT_EQ(window.title, "untitled") << c.name;
    EXPECT_EQ(g.settingsWork, "") << c.name << ": no settings for a work that did not open";
  }
}

TEST_F(Opening, ASecondGenerationWorkStartsOnItsTitlePictureOrElseOnTheStartMenu) {
  const base::Color red{255, 0, 0, 255}, black{0, 0, 0, 255};
  // Looks the screen up at each call, because g.play is a different session after the second
  // opening.
  auto startPages = [&]() -> startScreen& { return *g.play->screens().find<startScreen>(); };

  ASSERT_TRUE(g.openSource(work(tw::kelmo(), "Titled"), "", -1).ok());
  ASSERT_TRUE(g.play);
  EXPECT_EQ(startPages().page(), startSplash);
  ASSERT_TRUE(g.play->drawing().title);
  EXPECT_EQ(g.play->drawing().title->Width(), 640);
  // The three colours are entries 14, 0 and 15 of the test title's palette, in the order openView
  // passes them.
  EXPECT_EQ(startPages().colors().background, (base::Color{17, 34, 51, 255}));
  EXPECT_EQ(startPages().colors().interior, (base::Color{68, 85, 102, 255}));
  EXPECT_EQ(startPages().colors().text, (base::Color{119, 136, 153, 255}));
  EXPECT_FALSE(g.play->work().extensions.Bugs.ReproduceItemBug);
  // Filled with black first, so that a red pixel can only come from this Draw.
  frame->Fill(black);
  g.Draw(*frame);
  EXPECT_EQ(frame->At(639, 399), red) << "the title picture is drawn on its page";
  // The title picture stays loaded on the menu page. The pixel must now show the background
  // colour, so having a picture is not enough for it to be drawn.
  g.play->showMenu();
  frame->Fill(black);
  g.Draw(*frame);
  EXPECT_EQ(frame->At(639, 399), startPages().colors().background) << "and only there";
  // openView does not release an earlier work, so each opening here is paired with a release.
  g.releaseWork();

  tw::files untitled = tw::kelmo();
  // PLAYER.DAT stays in place, which is what lets a work without a title open.
  untitled.erase("DAT_RPG/TITLE.DAT");
  ASSERT_TRUE(g.openSource(work(untitled, "Untitled"), "", -1).ok());
  ASSERT_TRUE(g.play);
  EXPECT_EQ(held(g), "play");
  EXPECT_EQ(startPages().page(), startActions);
  EXPECT_EQ(startPages().selection(), 0);
  EXPECT_EQ(startPages().colors().background, noTitleColors.background);
  EXPECT_EQ(startPages().colors().interior, (base::Color{0, 85, 85, 255}));
  EXPECT_EQ(startPages().colors().text, noTitleColors.text);
}

// The font and the audio of a second-generation work only give notices; the work opens.
TEST_F(Opening, FontAndAudioFailuresAreNotices) {
  tw::files badFont = tw::kelmo();
  badFont["FONT.ROM"] = base::Bytes(100, 0);
  tw::files silent = tw::kelmo();
  silent.erase("SOUND.DAT");
  // Starts from the copy without SOUND.DAT, so this work fails in both ways.
  tw::files both = silent;
  both["FONT.ROM"] = base::Bytes(100, 0);
  const std::string fontLine = "FONT.ROM: expected a 288768-byte PC-98 font ROM\n";
  const std::string audioLine = "open SOUND.DAT: file does not exist\n";
  struct noticeCase {
    std::string name;
    tw::files files;
    std::string notice;
    std::string lines;
    bool font, audio;
  };
  // "Fine" has no font and yet no notice, since a work without FONT.ROM is not an error. In "Both"
  // the audio notice replaces the font's, but the stream keeps both lines, the font's first.
  const noticeCase cases[] = {
      {"Fine", tw::kelmo(), "", "", false, true},
      {"BadFont", badFont, "フォントを読み込めません", fontLine, false, true},
      {"Silent", silent, "Audio output unavailable", audioLine, false, false},
      {"Both", both, "Audio output unavailable", fontLine + audioLine, false, false},
  };
  for (const auto& c : cases) {
    // The stream belongs to the fixture, so lines from the case before must be cleared.
    errors.str("");
    ASSERT_TRUE(g.openSource(work(c.files, c.name), "", -1).ok()) << c.name;
    ASSERT_TRUE(g.play);
    EXPECT_EQ(g.play->report().notice, c.notice) << c.name;
    EXPECT_EQ(errors.str(), c.lines) << c.name;
    EXPECT_EQ(g.play->drawing().font.has_value(), c.font) << c.name;
    EXPECT_EQ(g.play->sound().audio != nullptr, c.audio) << c.name;
    g.releaseWork();
  }
  tw::files withFont = tw::kelmo();
  // The size alone makes this ROM acceptable: 288768 zero bytes load, where 100 were refused.
  withFont["FONT.ROM"] = base::Bytes(288768, 0);
  ASSERT_TRUE(g.openSource(work(withFont, "WithFont"), "", -1).ok());
  EXPECT_TRUE(g.play->drawing().font.has_value()) << "the session keeps the work's font";
  EXPECT_FALSE(g.play->drawing().font->bitmap.empty());
}

// The expected camera is the tile's pixel position less half the screen: 30 * 32 - 320 = 640
// across and 20 * 32 - 200 = 440 down.
TEST_F(Opening, TheInspectionViewStartsOnTheMapsFirstDistinctTile) {
  ASSERT_TRUE(g.openSource(work(tw::kelmo(), "Inspected"), "", tw::inspectedMap).ok());
  EXPECT_EQ(held(g), "terrain tiles");
  EXPECT_EQ(g.inspection.tiles.size(), 240u);
  EXPECT_EQ(g.inspection.terrain->Size, 40);
  // Tile (30, 20) at the screen's centre.
  EXPECT_EQ(g.inspection.camera, (point{30 * 32 - 320, 20 * 32 - 200}));
  // Both must start equal, as openView sets them from one calculation.
  EXPECT_EQ(g.inspection.initial, g.inspection.camera);
  EXPECT_FALSE(g.working()) << "inspecting is not playing";
}

// Where saves go: the save-dir option, else the home folder (an archive's is beside it).
TEST_F(Opening, SavesGoToTheSaveFolder) {
  std::string classicZip = archive(tw::zip(tw::classic()), "Old.zip");
  std::string kelmoZip = archive(tw::zip(tw::kelmo()), "New.zip");
  std::string classicDir = work(tw::classic(), "OldDir");
  std::string kelmoDir = work(tw::kelmo(), "NewDir");
  // The folder is not made beforehand, so the first classic save with this option also shows that
  // WriteSave creates it.
  std::string option = root.Path("chosen");
  struct saveCase {
    std::string source;
    std::string saveDir;
    std::string folder;
  };
  // Without the option, a folder keeps its saves inside itself and an archive uses a folder of its
  // own name without the extension: Old.zip saves into Old.
  const saveCase cases[] = {
      {classicDir, "", classicDir},     {classicDir, option, option}, {classicZip, "", root.Path("Old")},
      {classicZip, option, option},     {kelmoDir, "", kelmoDir},     {kelmoDir, option, option},
      {kelmoZip, "", root.Path("New")},
  };
  int n = 0;
  for (const auto& c : cases) {
    ASSERT_TRUE(g.openSource(c.source, c.saveDir, -1).ok()) << c.source;
    // Several cases share a folder, so each save gets its own name. Otherwise a file from an
    // earlier case could satisfy the check.
    std::string name = "SAVE" + std::to_string(++n);
    if (g.classic) {
      ASSERT_TRUE(g.classic->saves->WriteSave(name, base::Bytes(270, 7)).ok()) << c.source;
    } else {
      ASSERT_TRUE(g.play);
      // A session writes by path and reads through a view. The file is put into the expected
      // folder by hand and read through the view, which shows that both mean the same place, even
      // for files made after the opening.
      EXPECT_EQ(g.play->saving().saveDir, c.folder) << c.source;
      testkit::WriteFile(c.folder, name, base::Bytes(3, 7));
      auto read = g.play->saving().saves->ReadFile(name);
      EXPECT_TRUE(read.has_value()) << c.source << ": the session reads the folder it writes";
    }
    EXPECT_TRUE(std::filesystem::exists(c.folder + "/" + name)) << c.source;
    g.releaseWork();
  }
}

TEST_F(Opening, LeavingReturnsToTheLauncherItCameFromOrEndsTheProgram) {
  std::string dir = work(tw::kelmo(), "Leave");
  const base::Error other = base::Error::New("the field broke");

  // Success and unrelated errors come back as they were, even with no work open.
  EXPECT_TRUE(g.leavingWork(base::Ok()).ok());
  EXPECT_TRUE(base::Is(g.leavingWork(other), other));

  // Named on the command line: the program ends and the run releases the work.
  ASSERT_TRUE(g.openSource(dir, "", -1).ok());
  EXPECT_TRUE(base::Is(g.leavingWork(errLeaveWork), errTerminated));
  // Ending the program does not release the work, so the test does it next.
  EXPECT_EQ(held(g), "play title");
  g.releaseWork();

  // Opened from a launcher: a new one with the same save folder and map number.
  g.launchedFrom = std::make_unique<dropLauncher>(dropLauncher{"saves here", 7, {"stale"}});
  ASSERT_TRUE(g.openSource(dir, "saves here", -1).ok());
  EXPECT_TRUE(g.working());
  // The error is wrapped on purpose: leavingWork must recognise errLeaveWork beneath added text.
  EXPECT_TRUE(g.leavingWork(base::Wrap(errLeaveWork, "start menu")).ok());
  EXPECT_EQ(held(g), "launcher");
  EXPECT_FALSE(g.launchedFrom);
  EXPECT_EQ(g.launcher->saveDir, "saves here");
  // The work was opened with -1, so 7 can only have come from the launcher that was left.
  EXPECT_EQ(g.launcher->mapID, 7);
  EXPECT_TRUE(g.launcher->recent.empty()) << "the recent list is read anew";
  EXPECT_EQ(window.title, "Kelplay - Kelmora / KelmoraII player for Windows, macOS, Linux");
  EXPECT_EQ(g.settingsWork, "");
  EXPECT_FALSE(g.working());
}

// Opening and releasing works over and over keeps nothing behind (the sanitizers check leaks at exit).
TEST_F(Opening, ReleasingDropsEverythingOfTheWork) {
  // Both works are written once and reopened in each round, so the rounds differ only in what the
  // game may have kept.
  const std::string kelmoDir = work(tw::kelmo(), "New");
  const std::string classicDir = work(tw::classic(), "Old");
  for (int round = 0; round < 8; round++) {
    ASSERT_TRUE(g.openSource(kelmoDir, "", -1).ok());
    g.releaseWork();
    EXPECT_EQ(held(g), "nothing");

    ASSERT_TRUE(g.openSource(kelmoDir, "", tw::inspectedMap).ok());
    g.releaseWork();
    EXPECT_EQ(held(g), "nothing");
    // held does not report the camera, so it is checked on its own. releaseWork assigns a new
    // inspection, which puts it back to the default point.
    EXPECT_EQ(g.inspection.camera, point{});

    // A first-generation game whose logic task is running is stopped with its host.
    ASSERT_TRUE(g.openSource(classicDir, "", -1).ok());
    // The game is built on the host's own data and saves, so it must be stopped before the host
    // lets go of them.
    auto started = classic::New(g.classic->data, g.classic->saves);
    ASSERT_TRUE(started.has_value()) << started.error().Message();
    // The host has to own the running game, since releaseWork reaches it only through the host's
    // close.
    g.classic->play = std::move(*started);
    EXPECT_TRUE(g.classic->play->Update(classic::Input{}));
    g.releaseWork();
    EXPECT_EQ(held(g), "nothing");
  }
}

}  // namespace
}  // namespace kelplay
