/*
 * Tests that settings files reach the running game. Most tests write a settings.yml into a
 * temporary user folder, open a small generated work through the game, and read the switches back
 * from the first-generation (classic) or second-generation (play session) side. The large table
 * takes one extension key at a time and checks that it changes its own switch and no other. The
 * rest cover the notices and error lines for bad files, and how the user folder follows the
 * environment, down to a run of the player with no home at all.
 */
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/launcher/recent.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/session_rig.h"
#include "cmd/kelplay/settings/settings_folders.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/base/files.h"
#include "internal/classic/comforts.h"
#include "internal/classic/task_probe.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

namespace tw = testworks;

#ifdef __linux__
void setEnv(const char* name, const char* value) {
  // A null value removes the variable, which the cases keep apart from setting it to an empty
  // text.
  if (value == nullptr) {
    testkit::UnsetEnv(name);
  } else {
    testkit::SetEnv(name, value);
  }
}
#endif

// A game with a home of its own and settings in its user folder.
struct settingsRig : sessionRig {
  // Writes to the place where userSettingsDir looks, the Kelplay folder inside the configuration
  // folder, so opening a work finds the file by the normal route.
  void userFile(const std::string& text) { testkit::WriteFile(home.config(), "Kelplay/settings.yml", text); }

  testkit::TempHome home;
  testkit::TempDir root;
};

TEST(SettingsApplied, TheWorkGetsItsOwnFolderAndItsInversions) {
  settingsRig r;
  // The exception is spelt alpha while the folder below is Alpha, so the match has to ignore case.
  r.userFile(
      "bgmVolume: 40\npreventScreenLock: false\nextensions:\n  turnToPlayer: true\n  saveSlots: 6\n"
      "  except:\n    turnToPlayer: [alpha]\n");
  tw::write(r.root.Path("Alpha"), tw::classic());
  // The work's folder comes after the user's, so its 60 replaces the 40; keys it does not mention,
  // such as saveSlots, keep the user's values.
  testkit::WriteFile(r.root.path(), "Alpha/settings.yml", "bgmVolume: 60\ndebugMode: true\n");
  ASSERT_TRUE(r.g.openSource(r.root.Path("Alpha"), "", -1).ok());
  ASSERT_TRUE(r.g.classic);
  EXPECT_EQ(r.g.classic->bgmVolume, 60);
  // The classic engine counts only the slots beyond its usual four, so 6 becomes 2.
  EXPECT_EQ(r.g.classic->comforts.extraSlots, 2) << "six slots";
  EXPECT_FALSE(r.g.classic->comforts.turnToPlayer) << "inverted for Alpha";
  EXPECT_TRUE(r.g.classic->debugMode);
  EXPECT_TRUE(r.g.debugMode);
  EXPECT_FALSE(r.g.awake.enabled);
  EXPECT_EQ(r.g.settingsWork, "Alpha");
  EXPECT_EQ(r.errors.str(), "");

  r.g.launchedFrom = std::make_unique<dropLauncher>();
  // Leaving the work must apply the settings again for no work, which the empty settingsWork and
  // the reset debug mode show.
  ASSERT_TRUE(r.g.leavingWork(errLeaveWork).ok());
  EXPECT_EQ(r.g.settingsWork, "");
  EXPECT_FALSE(r.g.debugMode) << "the work's folder is no longer read";
  // Loads from the folders the game holds now. A volume of 40 and not 60 shows that Alpha's folder
  // is gone from them.
  const settings::Settings launcherSettings = loadSettings(r.g.settingsDirectories).settings.ForWork("");
  EXPECT_EQ(launcherSettings.BGMVolume, 40);
  EXPECT_TRUE(launcherSettings.Extensions.TurnToPlayer) << "no work name, no inversion";
}

TEST(SettingsApplied, AFolderNamedInShiftJISIsKnownByItsDecodedName) {
  settingsRig r;
  r.userFile("extensions:\n  turnToPlayer: true\n  except:\n    turnToPlayer: [ゲーム]\n");
  // The folder's name is in Shift JIS bytes while the settings file spells it in UTF-8, so the
  // exception matches only if the name is decoded before it is looked up.
  const std::string folder = r.root.Path("\x83\x51\x81\x5b\x83\x80");
  tw::write(folder, tw::classic());
  ASSERT_TRUE(r.g.openSource(folder, "", -1).ok());
  EXPECT_EQ(r.g.settingsWork, "ゲーム");
  ASSERT_TRUE(r.g.classic);
  EXPECT_FALSE(r.g.classic->comforts.turnToPlayer) << "inverted for the work's decoded name";
}

TEST(SettingsApplied, ASecondGenerationWorkTakesItsSwitches) {
  settingsRig r;
  r.userFile(
      "extensions:\n  smoothScroll: true\n  shiftMessage: true\n  saveSlots: 7\n  itemHelp: true\n"
      "  bugs:\n    reproduceItemBug: true\n");
  tw::write(r.root.Path("Beta"), tw::kelmo());
  ASSERT_TRUE(r.g.openSource(r.root.Path("Beta"), "", -1).ok());
  ASSERT_TRUE(r.g.play);
  EXPECT_TRUE(r.g.play->work().extensions.SmoothScroll);
  EXPECT_TRUE(r.g.play->work().extensions.ShiftMessage);
  // The second generation takes the total number of slots, unlike the extra count of the classic
  // engine.
  EXPECT_EQ(r.g.play->work().extensions.SaveSlots, 7);
  EXPECT_TRUE(r.g.play->work().extensions.ItemHelp);
  EXPECT_TRUE(r.g.play->work().extensions.Bugs.ReproduceItemBug);
  EXPECT_EQ(r.g.play->report().notice, "") << r.errors.str();
}

// What a first-generation game was started with: the engine's switches and the dash of its input.
struct classicSwitches {
  classic::Comforts comforts;
  bool dash = false;
  // The defaulted comparison takes in every field, so a switch added to the comforts is compared
  // without a change here.
  friend bool operator==(const classicSwitches&, const classicSwitches&) = default;
};

// What a second-generation work plays with: the scenario's own switches (the item-possession quirk of an
// early runtime build, kept or switched off, and the level-up heal) and the session's.
struct sessionSwitches {
  bool itemBug = false, smoothScroll = false, smoothWalk = false, shiftDash = false, shiftMessage = false;
  // The number of slots when the settings give no saveSlots.
  int slots = 4;
  bool savePreview = false, shopComfort = false, itemHelp = false, magicHelp = false, levelUpHeal = false;
  bool overlayMenu = false, messageHistory = false;
  friend bool operator==(const sessionSwitches&, const sessionSwitches&) = default;
};

// Used only in failure messages. A field left out here is still compared, but a mismatch in it
// would not be visible in the text.
std::string describe(const classicSwitches& s) {
  const classic::Comforts& c = s.comforts;
  return fmt::format(
      "opacity {} walk {} first {} extra {} preview {} shop {} equip {} heal {} retry {} battle {} item {} "
      "magic {} cancel {} mark {} facing {} turn {} history {} dash {}",
      c.menuOpacity, c.smoothWalk, c.placeFirst, c.extraSlots, c.previewSaves, c.shopComfort, c.equipComfort,
      c.levelUpHeal, c.retryDefeat, c.battleComfort, c.itemHelp, c.magicHelp, c.cancelIsNo, c.waitMark,
      c.walkFacing, c.turnToPlayer, c.keepHistory, s.dash);
}

std::string describe(const sessionSwitches& s) {
  return fmt::format(
      "bug {} scroll {} walk {} dash {} shiftMessage {} slots {} preview {} shop {} item {} magic {} heal {} "
      "overlay {} history {}",
      s.itemBug, s.smoothScroll, s.smoothWalk, s.shiftDash, s.shiftMessage, s.slots, s.savePreview,
      s.shopComfort, s.itemHelp, s.magicHelp, s.levelUpHeal, s.overlayMenu, s.messageHistory);
}

// A runtime text whose fingerprint is an early build's, which has the item-possession quirk.
constexpr char earlyRuntime[] = "fingerprint 00000000d6bbfd72";

// Runs the table twice, once for each generation. Every case starts from a fresh rig with a single
// key in the user's file, so nothing carries over from the case before.
TEST(SettingsApplied, EachKeyAloneReachesItsOwnSwitchOnly) {
  // Every key of the extensions, in both generations; a generation without the switch plays as with none.
  struct keyCase {
    // YAML placed below extensions after two spaces; a nested key brings its own line break and
    // four-space indent.
    const char* key;
    // Makes the one change expected from the defaults. An empty function means that this
    // generation has no such switch, so the result must equal the defaults.
    std::function<void(classicSwitches&)> classicOn;
    std::function<void(sessionSwitches&)> sessionOn;
  };
  // Two keys do not map to a plain flag: overlayMenu becomes a menu opacity of 0.75 in the classic
  // engine, and saveSlots 7 becomes three extra slots there but stays 7 in the session.
  const keyCase cases[] = {
      {"bugs:\n    reproduceItemBug: true", nullptr, [](sessionSwitches& s) { s.itemBug = true; }},
      {"overlayMenu: true", [](classicSwitches& s) { s.comforts.menuOpacity = 0.75; },
       [](sessionSwitches& s) { s.overlayMenu = true; }},
      {"smoothCharacterWalk: true", [](classicSwitches& s) { s.comforts.smoothWalk = true; },
       [](sessionSwitches& s) { s.smoothWalk = true; }},
      {"placeEventsFirst: true", [](classicSwitches& s) { s.comforts.placeFirst = true; }, nullptr},
      {"smoothScroll: true", nullptr, [](sessionSwitches& s) { s.smoothScroll = true; }},
      {"shiftDash: true", [](classicSwitches& s) { s.dash = true; },
       [](sessionSwitches& s) { s.shiftDash = true; }},
      {"shiftMessage: true", nullptr, [](sessionSwitches& s) { s.shiftMessage = true; }},
      {"saveSlots: 7", [](classicSwitches& s) { s.comforts.extraSlots = 3; },
       [](sessionSwitches& s) { s.slots = 7; }},
      {"savePreview: true", [](classicSwitches& s) { s.comforts.previewSaves = true; },
       [](sessionSwitches& s) { s.savePreview = true; }},
      {"shopComfort: true", [](classicSwitches& s) { s.comforts.shopComfort = true; },
       [](sessionSwitches& s) { s.shopComfort = true; }},
      {"equipComfort: true", [](classicSwitches& s) { s.comforts.equipComfort = true; }, nullptr},
      {"cancelIsNo: true", [](classicSwitches& s) { s.comforts.cancelIsNo = true; }, nullptr},
      {"messageWaitMark: true", [](classicSwitches& s) { s.comforts.waitMark = true; }, nullptr},
      {"walkFacing: true", [](classicSwitches& s) { s.comforts.walkFacing = true; }, nullptr},
      {"turnToPlayer: true", [](classicSwitches& s) { s.comforts.turnToPlayer = true; }, nullptr},
      {"messageHistory: true", [](classicSwitches& s) { s.comforts.keepHistory = true; },
       [](sessionSwitches& s) { s.messageHistory = true; }},
      {"itemHelp: true", [](classicSwitches& s) { s.comforts.itemHelp = true; },
       [](sessionSwitches& s) { s.itemHelp = true; }},
      {"magicHelp: true", [](classicSwitches& s) { s.comforts.magicHelp = true; },
       [](sessionSwitches& s) { s.magicHelp = true; }},
      {"levelUpHeal: true", [](classicSwitches& s) { s.comforts.levelUpHeal = true; },
       [](sessionSwitches& s) { s.levelUpHeal = true; }},
      {"retryDefeat: true", [](classicSwitches& s) { s.comforts.retryDefeat = true; }, nullptr},
      {"battleComfort: true", [](classicSwitches& s) { s.comforts.battleComfort = true; }, nullptr},
  };
  for (const auto& c : cases) {
    settingsRig r;
    r.userFile(std::string("extensions:\n  ") + c.key + "\n");
    tw::write(r.root.Path("Old"), tw::classic());
    ASSERT_TRUE(r.g.openSource(r.root.Path("Old"), "", -1).ok()) << c.key;
    ASSERT_TRUE(r.g.classic) << c.key;
    // The comforts are read from the engine's task, so the game has to be started first; this
    // covers the whole way from the file to the engine.
    ASSERT_TRUE(r.g.classic->start().ok()) << c.key;
    // The dash is checked by its effect: Shift is passed as pressed, and the resulting input has
    // Dash set only if shiftDash got through.
    classicSwitches got{classic::inside(classic::engineSide::task(*r.g.classic->play)).comforts,
                        classicInput(controls::Shift, r.g.classic->shiftDash, false).Dash};
    // Starts from the defaults, so a key that also turned on some other switch would fail the
    // comparison.
    classicSwitches want;
    if (c.classicOn) c.classicOn(want);
    EXPECT_EQ(got, want) << c.key << "\n got  " << describe(got) << "\n want " << describe(want);
    // Lets go of the work while the rig and its temporary folders still exist.
    r.g.releaseWork();
  }

  for (const auto& c : cases) {
    settingsRig r;
    r.userFile(std::string("extensions:\n  ") + c.key + "\n");
    testkit::KelmoWork work = fieldWork();
    // Every case runs on a runtime that has the quirk. itemBug is therefore expected to be off
    // because the settings switch it off, not because the runtime lacks it.
    work.Add("RPG.EXE", tw::bytes(earlyRuntime));
    work.WriteTo(r.root.Path("New"));
    ASSERT_TRUE(r.g.openSource(r.root.Path("New"), "", -1).ok()) << c.key;
    ASSERT_TRUE(r.g.play) << c.key;
    // A new game: the scenario takes its switches as the field is entered.
    r.g.play->showMenu();
    // Confirm is given in one step and a second step without input follows; only after both is the
    // scenario expected to exist.
    ASSERT_TRUE(r.step(controls::Confirm).ok()) << c.key;
    ASSERT_TRUE(r.step().ok()) << c.key;
    const playSession& p = *r.g.play;
    ASSERT_TRUE(p.scenario()) << c.key << r.errors.str();
    const auto scenario = kelmo::inside(*p.scenario());
    const settings::Extensions& x = p.work().extensions;
    // The item quirk and the level-up heal come from the running scenario, the rest from the
    // session's extensions. The values are matched to the fields by position, and most are bools,
    // so two swapped entries would compile unnoticed.
    sessionSwitches got{scenario.quirks.ignoresEquipment,
                        x.SmoothScroll,
                        x.SmoothCharacterWalk,
                        x.ShiftDash,
                        x.ShiftMessage,
                        x.SaveSlots,
                        x.SavePreview,
                        x.ShopComfort,
                        x.ItemHelp,
                        x.MagicHelp,
                        scenario.levelUpHeal,
                        x.OverlayMenu,
                        x.MessageHistory};
    sessionSwitches want;
    if (c.sessionOn) c.sessionOn(want);
    EXPECT_EQ(got, want) << c.key << "\n got  " << describe(got) << "\n want " << describe(want);
    EXPECT_EQ(p.report().notice, "") << r.errors.str();
    r.g.releaseWork();
  }
}

TEST(SettingsApplied, ABadFileIsANoticeAndOneLinePerFile) {
  settingsRig r;
  // An unknown key is enough to reject the file.
  r.userFile("noSuchKey: 1\n");
  const std::string userFile = base::JoinPath(base::JoinPath(r.home.config(), "Kelplay"), "settings.yml");

  r.g.launcher = std::make_unique<dropLauncher>();
  // No work is open, so the notice must go to the launcher. The empty home adds an empty entry to
  // the folders, which loading skips.
  r.g.applySettingsFor("", settingsDirectories(""));
  EXPECT_EQ(r.g.launcher->notice, "settings.yml を読み込めません");
  EXPECT_EQ(r.errors.str().rfind(userFile + ": ", 0), 0u) << r.errors.str();
  // The first line break is also the last character, so exactly one line was written.
  EXPECT_EQ(r.errors.str().find('\n'), r.errors.str().size() - 1) << "one line";

  r.g.launcher.reset();
  // Clears the first half's output so that the lines counted below belong to opening Beta alone.
  r.errors.str("");
  tw::write(r.root.Path("Beta"), tw::kelmo());
  // A negative volume is out of range. Together with the user's file, which is still bad, this
  // makes two failures, expected in folder order.
  testkit::WriteFile(r.root.path(), "Beta/settings.yml", "seVolume: -1\n");
  ASSERT_TRUE(r.g.openSource(r.root.Path("Beta"), "", -1).ok());
  ASSERT_TRUE(r.g.play);
  EXPECT_EQ(r.g.play->report().notice, "settings.yml を読み込めません");
  std::istringstream lines(r.errors.str());
  std::string first, second, third;
  ASSERT_TRUE(std::getline(lines, first) && std::getline(lines, second));
  EXPECT_EQ(first.rfind(userFile + ": ", 0), 0u) << first;
  EXPECT_EQ(second.rfind(base::JoinPath(r.root.Path("Beta"), "settings.yml") + ": ", 0), 0u) << second;
  EXPECT_FALSE(std::getline(lines, third)) << third;

  // With the report's notice cleared, only the copy kept by the start screen can bring it back
  // when the menu is shown.
  r.g.play->report().notice.clear();
  r.g.play->showMenu();
  EXPECT_EQ(r.g.play->report().notice, "settings.yml を読み込めません") << "shown again on the start page";
}

#ifdef __linux__
TEST(SettingsFolder, FollowsTheEnvironment) {
  testkit::TempHome home;
  struct envCase {
    const char* xdg;
    const char* home;
    std::string want;
  };
  // Only an absolute XDG_CONFIG_HOME counts: cfg, an empty value and an unset one all fall back to
  // HOME. In the last case the relative value is ignored and the empty HOME counts as undefined,
  // so there is no folder.
  const envCase cases[] = {
      {"/cfg", "/home/u", "/cfg/Kelplay"},
      {"cfg", "/home/u", "/home/u/.config/Kelplay"},
      {"", "/home/u", "/home/u/.config/Kelplay"},
      {nullptr, "/home/u", "/home/u/.config/Kelplay"},
      {nullptr, nullptr, ""},
      {"rel", "", ""},
  };
  for (const auto& c : cases) {
    setEnv("XDG_CONFIG_HOME", c.xdg);
    setEnv("HOME", c.home);
    std::ostringstream errors;
    EXPECT_EQ(userSettingsDir(&errors), c.want) << (c.xdg ? c.xdg : "(none)");
    // The recent list lives in the same folder. Without one its path must be empty, not a file at
    // the root.
    EXPECT_EQ(recentFilePath(), c.want.empty() ? "" : c.want + "/recent.txt");
    const std::string err = errors.str();
    // An error is printed exactly when no folder was found.
    EXPECT_EQ(err.empty(), !c.want.empty()) << err;
    if (!err.empty()) {
      EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    }
  }
}
#endif

// Windows always names its roaming folder.
#ifndef _WIN32
// Without any user folder the player reads and writes no recent list and says so once.
TEST(SettingsFolder, WithoutAHomeThereIsOneLineAndNoRecentList) {
  testkit::TempHome home;
  testkit::UnsetEnv("HOME");
  testkit::UnsetEnv("XDG_CONFIG_HOME");
  std::ostringstream errors;
  runHooks hooks;
  // Starts with a value the game would not give, so the empty result below proves that the hook
  // ran.
  std::string recent = "unset";
  bool launcher = false;
  hooks.errors = &errors;
  // Copies what is needed while the game still exists, then queues a quit event so that runWith
  // comes back.
  hooks.afterUpdate = [&](game& g, gameWindow&) {
    recent = g.recentFile;
    launcher = g.launcher != nullptr;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  };
  ASSERT_TRUE(runWith("", "", -1, hooks).ok());
  EXPECT_TRUE(launcher);
  EXPECT_EQ(recent, "");
  const std::string err = errors.str();
  EXPECT_NE(err, "");
  // The settings look-up needs the same missing folder, but settingsDirectories passes no stream,
  // so it adds no second line.
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}
#endif

}  // namespace
}  // namespace kelplay
