/*
 * Tests the first-start prompt at four levels: whether it is asked, how it reacts to keys and
 * pads, what it draws, and when its frames may be skipped. The Prompt fixture drives a real game
 * object with made-up key events and SDL's virtual pads, then reads back the settings file and the
 * mapping in force. PromptPicture draws the prompt alone and looks at pixels. One test goes
 * through the whole run loop with a work that brings its own settings.
 */
#include "cmd/kelplay/shell/first_run.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <fmt/format.h>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/play/play_works.h"
#include "cmd/kelplay/play/still_frames_rig.h"
#include "cmd/kelplay/settings/settings_folders.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/base/files.h"
#include "internal/testkit/no_locks.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

using namespace controls;

// Reads the bytes unchanged, so the byte order mark and the line ends can be checked. A missing
// file reads as an empty string.
std::string text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool holds(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(FirstRunPrompt, AskedOnlyWhileNeitherTheUserNorTheProgramFolderHasAFile) {
  testkit::TempDir root;
  testkit::MakeDir(root.path(), "user");
  testkit::MakeDir(root.path(), "program");
  const std::string user = root.Path("user"), program = root.Path("program");
  EXPECT_NE(firstRunPrompt(user, program), nullptr);
  EXPECT_EQ(firstRunPrompt(user, program)->directory, user);
  EXPECT_EQ(firstRunPrompt("", program), nullptr) << "no user folder to write into";
  // An empty file is enough: its being there counts, not what it says.
  testkit::WriteFile(root.path(), "program/settings.yml", "");
  EXPECT_EQ(firstRunPrompt(user, program), nullptr);
  testkit::TempDir other;
  testkit::WriteFile(other.path(), "user/settings.yml", "");
  EXPECT_EQ(firstRunPrompt(other.Path("user"), ""), nullptr);
}

// The prompt open over the launcher, as at a first start, with SDL's virtual pads.
class Prompt : public ::testing::Test {
 protected:
  // The clock gives the same moment at each call, so nothing in these tests depends on passing
  // time.
  Prompt() : g(window, input, pads, [] { return moment{}; }) {}
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    g.errors = &errors;
    g.launcher = std::make_unique<dropLauncher>();
    g.recommend = firstRunPrompt(userDir(), "");
    ASSERT_NE(g.recommend, nullptr);
    // The prompt writes into userDir, and the answer is applied from the folders the game has been
    // given. Both have to be the same folder, or the file just written would not take effect.
    g.applySettingsFor("", {userDir(), "", ""});
  }
  // The pad is detached and its events are handled while SDL is still running; SDL_Quit comes
  // last.
  void TearDown() override {
    if (pad >= 0) SDL_JoystickDetachVirtual(pad);
    pump();
    SDL_Quit();
  }
  std::string userDir() const { return root.Path("user"); }
  std::string written() const { return text(root.Path("user/settings.yml")); }
  // SDL reports pads being plugged in, pressed and removed as events, so each helper that touches
  // the virtual pad calls this before the next update.
  void pump() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads.handle(e);
  }
  // Attaches a virtual controller with the full set of axes and buttons. A failed ASSERT leaves
  // only this helper and not the test that called it.
  void plug(const char* name) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    pad = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(pad, 0) << SDL_GetError();
    pump();
  }
  void unplug() {
    SDL_JoystickDetachVirtual(pad);
    // Marks that no pad is attached, so TearDown does not detach it a second time.
    pad = -1;
    pump();
  }
  void hold(SDL_GameControllerButton b, bool down) {
    // pad is a device index, but the setter needs the opened joystick, so the index is turned into
    // an instance id and that into the joystick. SDL finds it by id only once it has been opened.
    SDL_JoystickSetVirtualButton(SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(pad)), b, down);
    pump();
  }
  // Goes straight to the input devices and not through SDL's queue, so no focused window is
  // needed.
  void key(SDL_Scancode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = k;
    input.handle(e);
  }
  void update() {
    ASSERT_TRUE(g.Update().ok());
    input.endUpdate();
  }
  // One frame with the key pressed, one with it released.
  void tap(SDL_Scancode k) {
    key(k, true);
    update();
    key(k, false);
    update();
  }
  // The release gets an update of its own, so that a second tap of the same button counts as a new
  // press.
  void tapPad(SDL_GameControllerButton b) {
    hold(b, true);
    update();
    hold(b, false);
    update();
  }

  testkit::TempDir root;
  stillWindow window;
  devices input;
  gamepads pads;
  std::ostringstream errors;
  int pad = -1;
  // Declared last because it is built from the window, input and pads above; members are made in
  // the order of declaration and destroyed in reverse.
  game g;
};

TEST_F(Prompt, WithoutAPadTheAnswerIsWrittenAndAppliedAtOnce) {
  struct answerCase {
    bool moveDown;
    bool recommended;
  } cases[] = {{false, true}, {true, false}};
  // Each answer needs a fresh folder and a fresh prompt: the one before has closed its prompt and
  // left a file that would keep a new one away.
  for (const auto& c : cases) {
    testkit::TempDir folder;
    const std::string dir = folder.Path("Kelplay");
    g.recommend = firstRunPrompt(dir, "");
    g.applySettingsFor("", {dir, "", ""});
    if (c.moveDown) tap(SDL_SCANCODE_DOWN);
    ASSERT_NE(g.recommend, nullptr) << "Down only moves the cursor";
    EXPECT_FALSE(g.extensions.OverlayMenu);
    tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(g.recommend, nullptr);
    const std::string file = text(folder.Path("Kelplay/settings.yml"));
    // The file starts with the UTF-8 byte order mark.
    EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    // Read back from disk, apart from what the running game has applied, so that both the written
    // and the applied answer are checked.
    settings::Settings s = loadSettings({dir}).settings;
    if (c.recommended) {
      EXPECT_EQ(s.Extensions.SaveSlots, 8);
      EXPECT_TRUE(s.Extensions.OverlayMenu);
      EXPECT_TRUE(s.Extensions.ShopComfort);
      EXPECT_FALSE(s.Extensions.LevelUpHeal);
      EXPECT_TRUE(g.extensions.OverlayMenu) << "applied at once";
      EXPECT_TRUE(g.extensions.MessageHistory);
    } else {
      EXPECT_EQ(s, settings::Default());
      EXPECT_FALSE(g.extensions.OverlayMenu);
    }
    EXPECT_NE(g.launcher, nullptr) << "the launcher stays underneath";
  }
  EXPECT_EQ(errors.str(), "");
}

TEST_F(Prompt, APadAsksAboutTheButtonsAndWorksExchangedWhileAsked) {
  // One update without a pad, so that the pad arrives while the recommendation question is already
  // on screen.
  update();
  plug("Xbox Wireless Controller");
  // The press that comes with the pad is not an answer.
  key(SDL_SCANCODE_RETURN, true);
  // Return is down in the very update that first sees the pad. Were it counted, it would answer
  // いいえ and the button question would be gone at once.
  update();
  key(SDL_SCANCODE_RETURN, false);
  ASSERT_NE(g.recommend, nullptr);
  EXPECT_TRUE(g.recommend->buttons);
  EXPECT_EQ(g.recommend->cursor, 1);
  EXPECT_EQ(g.recommend->pad, padXbox);
  EXPECT_EQ(g.padMapping.Confirm, PadCross) << "いいえ keeps the buttons";

  tap(SDL_SCANCODE_DOWN);
  EXPECT_EQ(g.recommend->cursor, 0);
  EXPECT_EQ(g.padMapping.Confirm, PadCircle) << "circle confirms at once";
  EXPECT_EQ(g.padMapping.Cancel, PadCross);

  tapPad(SDL_CONTROLLER_BUTTON_A);  // cross, now cancel: nothing
  EXPECT_TRUE(g.recommend->buttons);
  // Confirms はい: the exchange is stored, and the cursor returns to the top row for the
  // recommendation question.
  tapPad(SDL_CONTROLLER_BUTTON_B);  // circle
  ASSERT_NE(g.recommend, nullptr) << "the first question again";
  EXPECT_FALSE(g.recommend->buttons);
  EXPECT_TRUE(g.recommend->swap);
  EXPECT_EQ(g.recommend->cursor, 0);
  EXPECT_EQ(g.padMapping.Confirm, PadCircle);

  // The prompt remembers that a pad was seen, so it goes on setting the mapping after the pad is
  // gone; only the legend depends on the connection.
  unplug();
  update();
  EXPECT_FALSE(g.recommend->connected);
  EXPECT_EQ(g.padMapping.Confirm, PadCircle) << "the mapping rule holds without the pad";

  tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(g.recommend, nullptr);
  const std::string file = written();
  // The newlines at both ends pin the whole line, with its indent and its trailing comment.
  EXPECT_TRUE(holds(file, "\n  confirm: circle   # 決定\n")) << file;
  EXPECT_TRUE(holds(file, "\n  cancel: cross     # 取消\n"));
  EXPECT_EQ(g.padMapping.Confirm, PadCircle) << "the file's mapping";
  EXPECT_EQ(errors.str(), "");
}

// Where the file system has no locks, the answer is written all the same, so that the next start does not ask
// again.
TEST_F(Prompt, TheAnswerIsWrittenWhereTheFileSystemHasNoLocks) {
  for (const testkit::LockAnswer& answer : testkit::NoLockAnswers()) {
    SCOPED_TRACE(answer.name);
    testkit::TempDir folder;
    const std::string dir = folder.Path("Kelplay");
    g.recommend = firstRunPrompt(dir, "");
    g.applySettingsFor("", {dir, "", ""});
    testkit::NoLocksOps ops(answer.code);
    {
      // Replaces the file operations only around the answer, so the checks below read the folder
      // in the ordinary way.
      base::ScopedFileOps scoped(&ops);
      tap(SDL_SCANCODE_RETURN);
    }
    EXPECT_EQ(g.recommend, nullptr);
    // Shows that the write really tried to take a lock; otherwise the test would pass without
    // meeting the case.
    EXPECT_GE(ops.locks, 1);
    EXPECT_EQ(loadSettings({dir}).settings.Extensions.SaveSlots, 8);
    EXPECT_TRUE(firstRunPrompt(dir, "") == nullptr) << "not asked again";
  }
  EXPECT_EQ(errors.str(), "");
}

// Fails only the creation of temporary files, which is enough to stop the settings from being
// written; the other operations are inherited.
class failingCreate final : public base::FileOps {
 public:
  base::Result<std::pair<int, std::string>> CreateTemp(const std::string&, const std::string&,
                                                       unsigned) override {
    return base::Error::New("create failed");
  }
};

TEST_F(Prompt, AFailedWritePrintsOneLineAndAsksAgainNextTime) {
  // Brings the prompt to its last question with the exchange chosen: the pad opens the button
  // question on いいえ, Down moves to はい, and Return takes it. Only the Return after that tries to
  // write.
  update();
  plug("Wireless Controller");
  update();
  tap(SDL_SCANCODE_DOWN);
  tap(SDL_SCANCODE_RETURN);  // exchange
  failingCreate ops;
  {
    base::ScopedFileOps scoped(&ops);
    tap(SDL_SCANCODE_RETURN);
  }
  EXPECT_EQ(g.recommend, nullptr);
  EXPECT_EQ(errors.str(), "open " + base::JoinPath(userDir(), "settings.yml") + ": create failed\n");
  // A failed write returns before any settings are applied, so the exchanged buttons stay in force
  // for this run.
  EXPECT_EQ(g.padMapping.Confirm, PadCircle) << "as the prompt left it";
  EXPECT_NE(firstRunPrompt(userDir(), ""), nullptr);
}

struct recordingInhibitor final : inhibitor {
  // The log is borrowed and has to outlive the inhibitor, which the run loop owns.
  explicit recordingInhibitor(std::vector<std::string>* log) : log(log) {}
  void hold() override { log->push_back("hold"); }
  void release() override { log->push_back("release"); }
  std::vector<std::string>* log;
};

TEST(FirstRunPrompt, AWorksOwnFileDoesNotKeepItAwayAndTheWorkIsNotKeptAwakeMeanwhile) {
  testkit::TempHome home;
  testkit::TempDir root;
  testworks::files work = testworks::kelmo();
  // A settings file inside the work is not in the user's or the program's folder, so the prompt
  // still has to come.
  work["settings.yml"] = testworks::bytes("extensions:\n  overlayMenu: true\n");
  testworks::write(root.Path("Work"), work);
  // Both start with the value that fails the test, so they also show that the hook ran.
  bool prompted = false, working = true;
  int updates = 0;
  std::vector<std::string> log;
  runHooks hooks;
  hooks.newInhibitor = [&log] { return std::make_unique<recordingInhibitor>(&log); };
  hooks.afterUpdate = [&](game& g, gameWindow&) {
    // The state is taken after the first update. The run then goes on to the tenth before asking
    // to quit, which leaves several updates in which the display could wrongly be held.
    if (updates++ == 0) {
      prompted = g.recommend != nullptr;
      working = g.working();
    }
    if (updates < 10) return;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  };
  std::ostringstream errors;
  hooks.errors = &errors;
  ASSERT_TRUE(runWith(root.Path("Work"), "", -1, hooks).ok()) << errors.str();
  EXPECT_TRUE(prompted);
  EXPECT_FALSE(working);
  EXPECT_EQ(std::find(log.begin(), log.end(), "hold"), log.end()) << "the display was held";
}

class PromptPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto f = frameSurface::New();
    ASSERT_TRUE(f.has_value()) << f.error().Message();
    frame = std::move(*f);
  }
  // The right and bottom edges are not included, as in the panels' own rectangles.
  bool anyIn(screenRect r, base::Color c) {
    for (int y = r.y0; y < r.y1; ++y)
      for (int x = r.x0; x < r.x1; ++x)
        if (frame->At(x, y) == c) return true;
    return false;
  }
  // Repeats the colours of first_run.cpp, which are private to that file; a change there has to be
  // made here too.
  static constexpr base::Color title{235, 249, 245, 255};
  static constexpr base::Color background{17, 29, 36, 255};
  std::unique_ptr<frameSurface> frame;
  recommendPrompt prompt;
};

TEST_F(PromptPicture, TheQuestionAndTheXboxLegend) {
  prompt.draw(*frame);
  // Lines are centred on 320, so a start at 220 means a width of 200.
  EXPECT_TRUE(anyIn({220, 80, 224, 96}, title)) << "the question starts at 220";
  EXPECT_FALSE(anyIn({60, 80, 220, 96}, title));
  EXPECT_FALSE(anyIn({60, 300, 580, 380}, launcherBorder)) << "no legend without a pad";

  prompt.connected = true;
  prompt.pad = padXbox;
  prompt.draw(*frame);
  // The legend's panel runs from 194 up to but not including 446, and from 318 up to 360. Its
  // outermost pixels are therefore 194, 445 and 359, and the ones next to them still show the
  // background.
  EXPECT_EQ(frame->At(194, 318), launcherBorder);
  EXPECT_EQ(frame->At(445, 359), launcherBorder);
  EXPECT_EQ(frame->At(193, 318), background);
  EXPECT_EQ(frame->At(446, 359), background);
  EXPECT_EQ(frame->At(194, 360), background);
  // The entries start at 218. A button 24 wide has its centre at 230, and 8 further its label
  // starts at 250. The second entry starts at 218 + 24 + 32 + 36 = 310, which gives the centre 322
  // and the label at 342.
  EXPECT_NE(frame->At(230, 339), launcherInside) << "the A ball centred on 230";
  EXPECT_EQ(frame->At(217, 339), launcherInside);
  EXPECT_NE(frame->At(322, 339), launcherInside) << "the B ball centred on 322";
  EXPECT_TRUE(anyIn({250, 331, 266, 347}, title)) << "決定";
  EXPECT_FALSE(anyIn({243, 325, 250, 352}, title));
  EXPECT_TRUE(anyIn({342, 331, 350, 347}, title)) << "キャンセル";
  EXPECT_FALSE(anyIn({335, 325, 342, 352}, title));
}

// Their frames are drawn anyway; one that the loop would have skipped matches the one on screen.
TEST(StillFrames, TheLauncherAndThePromptAreDrawnOnlyWhenTheyChange) {
  stillRig r;
  r.g.launcher = std::make_unique<dropLauncher>("", -1, std::vector<std::string>{"/works/A", "/works/B"});
  r.steps(60, {}, "launcher");
  // Of 60 steps only the first has to draw.
  EXPECT_EQ(r.skipped, 59) << "the launcher standing still";
  r.g.launcher->cursor = 1;
  // Two steps for each change: one to show it and one that stands still again.
  r.steps(2, {}, "the launcher's cursor moved");
  r.g.launcher->notice = "作品が見つかりません";
  r.steps(2, {}, "a launcher notice");
  r.g.launcher->recent.pop_back();
  r.g.launcher->cursor = 0;
  r.steps(2, {}, "one entry less");

  r.g.recommend = std::make_unique<recommendPrompt>();
  r.resetCounts();
  r.steps(60, {}, "prompt");
  EXPECT_EQ(r.skipped, 59) << "the prompt standing still";
  r.g.recommend->cursor = 1;
  r.steps(2, {}, "the prompt's cursor moved");
  r.g.recommend->connected = r.g.recommend->seen = r.g.recommend->buttons = true;
  r.steps(2, {}, "a pad seen");
  r.g.recommend->pad = padPlayStation;
  r.steps(2, {}, "another pad");
  r.g.recommend->cursor = 0;
  r.steps(2, {}, "exchanged");
  // The first frame of the prompt and the four changes after it, counted since resetCounts.
  EXPECT_EQ(r.changes, 5);

  EXPECT_GT(r.g.StillUpdates(), 30) << "the prompt waits for input";
  // With the prompt gone the launcher beneath is in front again, and it has to count as still too.
  r.g.recommend.reset();
  EXPECT_GT(r.g.StillUpdates(), 30) << "the launcher waits for input";

  // Switched off, every frame is drawn and shown.
  r.g.drawOnChange = false;
  r.resetCounts();
  r.steps(10, {}, "prompt, switched off");
  EXPECT_EQ(r.skipped, 0);
  EXPECT_EQ(r.g.StillUpdates(), 0) << "a frame drawn every update";
}

}  // namespace
}  // namespace kelplay
