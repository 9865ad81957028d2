/*
 * Feeds the player's input code from a scripted window, hand-built SDL events, SDL virtual pads
 * and a scripted DualSense, then reads back the held buttons, full-screen state, cursor and
 * activity. Events go to the shared input and pads first, the game's Update reads them, and
 * endUpdate then closes the frame by dropping what lasts one frame, such as a wheel offset. With
 * no screen open a newly pressed Cancel makes Update return errTerminated, so several tests use
 * that status to tell a new press from a held one. The DualSense test also has a reader on another
 * thread, which it must let go before the pad is destroyed.
 */
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/input/input.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/controls/dualsense.h"

namespace kelplay {
namespace {

using namespace controls;
using std::chrono::milliseconds;

// A window that exists only as fields: tests set focus and pointer directly and read back what the
// game asked for. It starts focused, windowed and with its cursor shown.
struct fakeWindow final : shellWindow {
  bool focused = true, fullscreen = false, cursorShown = true;
  // Counts calls rather than changes of state, so setting the cursor again to what it already is
  // would show here.
  int cursorChanges = 0;
  point cursor;

  bool Focused() const override { return focused; }
  bool Fullscreen() const override { return fullscreen; }
  void SetFullscreen(bool on) override { fullscreen = on; }
  bool CursorShown() const override { return cursorShown; }
  void ShowCursor(bool on) override {
    cursorShown = on;
    cursorChanges++;
  }
  point CursorPosition() const override { return cursor; }
  void SetTitle(const std::string&) override {}
};

// The event is zeroed first, so fields not set here, such as the modifier state, read as zero; Alt
// must therefore be sent as a key event of its own.
SDL_Event keyEvent(SDL_Scancode key, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = key;
  e.key.repeat = repeat;
  return e;
}

SDL_Event mouseEvent(Uint8 button, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  return e;
}

// The game is built from the fixture's own window, input, pads and clock, so they are declared
// before g: members are built in order and destroyed in reverse, and g goes first.
class Shell : public ::testing::Test {
 protected:
  Shell() : g(window, input, pads, [this] { return now; }) {}

  void key(SDL_Scancode k, bool down = true, bool repeat = false) { input.handle(keyEvent(k, down, repeat)); }
  // One turn of the loop. endUpdate comes after Update, as the game has to see a frame's taps and
  // wheel offset before they are dropped; the status returned is the one from Update.
  base::Status update() {
    base::Status st = g.Update();
    input.endUpdate();
    return st;
  }
  // Press and release both arrive before the update, so the click is seen as a button just pressed
  // though it is up again. Times count from an hour after the clock's zero, and each click runs
  // exactly one update.
  void click(milliseconds t, int x, int y) {
    now = moment{} + std::chrono::hours(1) + t;
    window.cursor = {x, y};
    input.handle(mouseEvent(SDL_BUTTON_LEFT, true));
    input.handle(mouseEvent(SDL_BUTTON_LEFT, false));
    ASSERT_TRUE(update().ok());
  }

  fakeWindow window;
  devices input;
  gamepads pads;
  // What the game's clock returns, as the lambda reads it through this at each call; click moves
  // it on.
  moment now{};
  game g;
};

TEST_F(Shell, KeysGiveTheirButtons) {
  struct keyCase {
    std::vector<SDL_Scancode> held;
    Buttons want;
  };
  // Alt takes away Enter's Confirm but not that of Space, so right Alt with Enter and Space still
  // confirms. The keypad's Enter gives nothing.
  const keyCase cases[] = {
      {{SDL_SCANCODE_UP}, Up},
      {{SDL_SCANCODE_RIGHT}, Right},
      {{SDL_SCANCODE_DOWN}, Down},
      {{SDL_SCANCODE_LEFT}, Left},
      {{SDL_SCANCODE_RETURN}, Confirm},
      {{SDL_SCANCODE_SPACE}, Confirm},
      {{SDL_SCANCODE_ESCAPE}, Cancel},
      {{SDL_SCANCODE_TAB}, Menu},
      {{SDL_SCANCODE_LSHIFT}, Shift},
      {{SDL_SCANCODE_RSHIFT}, Shift},
      {{SDL_SCANCODE_H}, History},
      {{SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN}, Buttons{}},
      {{SDL_SCANCODE_RALT, SDL_SCANCODE_RETURN, SDL_SCANCODE_SPACE}, Confirm},
      {{SDL_SCANCODE_UP, SDL_SCANCODE_LEFT, SDL_SCANCODE_TAB}, Up | Left | Menu},
      {{SDL_SCANCODE_A, SDL_SCANCODE_KP_ENTER}, Buttons{}},
  };
  // Each case gets its own devices and game, so that keys held in one case do not count in the
  // next.
  for (const auto& c : cases) {
    devices fresh;
    for (auto k : c.held) fresh.handle(keyEvent(k, true));
    game one(window, fresh, pads, [] { return moment{}; });
    auto [keys, pad] = one.inputs();
    EXPECT_EQ(keys, c.want) << SDL_GetScancodeName(c.held.back());
    EXPECT_EQ(pad, Buttons{});
  }
}

// Four updates: Escape goes down and is new, stays down and is not, is let go, then goes down
// again and is new once more.
TEST_F(Shell, NewlyPressedIsHeldNowAndNotLastFrame) {
  // With no screen open, a newly pressed Cancel ends the loop.
  key(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(base::Is(update(), errTerminated));
  EXPECT_TRUE(update().ok()) << "still held is not newly pressed";
  key(SDL_SCANCODE_ESCAPE, false);
  EXPECT_TRUE(update().ok());
  key(SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(base::Is(update(), errTerminated));
}

// The local struct hides the keyEvent function inside this test; the events are still built by it,
// through the fixture's key.
TEST_F(Shell, AKeyTappedBetweenTwoFramesIsHeldForThatFrame) {
  // With no screen open, a newly pressed Cancel ends the loop.
  struct keyEvent {
    SDL_Scancode key;
    bool down, repeat = false;
  };
  struct frame {
    std::vector<keyEvent> events;
    Buttons held;
    bool newCancel;
  };
  // The frames run in order on one game, so held keys carry over. Escape goes down in frame 2,
  // repeats in frame 3, and in frame 4 repeats and is let go: a repeat is no press, so nothing is
  // held there. Up, pressed in frame 5, is still held in frame 6.
  const frame frames[] = {
      {{{SDL_SCANCODE_ESCAPE, true}, {SDL_SCANCODE_ESCAPE, false}}, Cancel, true},
      {{}, Buttons{}, false},
      // Held across frames, with its key repeat, it is one press.
      {{{SDL_SCANCODE_ESCAPE, true}}, Cancel, true},
      {{{SDL_SCANCODE_ESCAPE, true, true}}, Cancel, false},
      {{{SDL_SCANCODE_ESCAPE, true, true}, {SDL_SCANCODE_ESCAPE, false}}, Buttons{}, false},
      // A tap beside a held key, and Enter tapped while Alt is held, which confirms nothing.
      {{{SDL_SCANCODE_UP, true}, {SDL_SCANCODE_TAB, true}, {SDL_SCANCODE_TAB, false}}, Up | Menu, false},
      {{{SDL_SCANCODE_LALT, true}, {SDL_SCANCODE_RETURN, true}, {SDL_SCANCODE_RETURN, false}}, Up, false},
  };
  for (size_t i = 0; i < std::size(frames); i++) {
    for (const keyEvent& e : frames[i].events) key(e.key, e.down, e.repeat);
    base::Status st = update();
    EXPECT_EQ(base::Is(st, errTerminated), frames[i].newCancel) << "frame " << i;
    EXPECT_EQ(g.lastInput, frames[i].held) << "frame " << i;
  }
}

TEST_F(Shell, NothingIsHeldWhileUnfocusedAndHeldKeysCountAgainOnReturn) {
  key(SDL_SCANCODE_TAB);
  EXPECT_TRUE(update().ok());
  window.focused = false;
  key(SDL_SCANCODE_ESCAPE);
  // inputs gives two empty sets without focus, before it looks at any key.
  EXPECT_EQ(g.inputs(), (std::pair<Buttons, Buttons>{}));
  EXPECT_TRUE(update().ok());
  EXPECT_EQ(g.lastInput, Buttons{});
  window.focused = true;
  // The unfocused update left lastInput empty, so every key still down at the return counts as new
  // against it. Tab comes back as well, hence Menu beside Cancel below.
  EXPECT_TRUE(base::Is(update(), errTerminated)) << "Escape held at the return is newly pressed";
  EXPECT_EQ(g.lastInput, Menu | Cancel);
}

// The first update hides the cursor, the second finds it hidden and makes no call, and losing
// focus shows it again: two calls in three updates.
TEST_F(Shell, CursorHiddenWhileFocusedAndSetOnlyOnChange) {
  EXPECT_TRUE(update().ok());
  EXPECT_FALSE(window.cursorShown);
  EXPECT_TRUE(update().ok());
  EXPECT_EQ(window.cursorChanges, 1);
  window.focused = false;
  EXPECT_TRUE(update().ok());
  EXPECT_TRUE(window.cursorShown);
  EXPECT_EQ(window.cursorChanges, 2);
}

TEST_F(Shell, FullScreenKeys) {
  key(SDL_SCANCODE_F11);
  EXPECT_TRUE(update().ok());
  EXPECT_TRUE(window.fullscreen);
  key(SDL_SCANCODE_F11, false);

  // The same Enter must toggle the window and give no Confirm; otherwise leaving full screen would
  // also choose something in the game.
  key(SDL_SCANCODE_LALT);
  key(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(update().ok());
  EXPECT_FALSE(window.fullscreen) << "Alt+Enter toggles back";
  EXPECT_EQ(g.lastInput, Buttons{}) << "Alt+Enter does not confirm";
  EXPECT_TRUE(update().ok());
  EXPECT_FALSE(window.fullscreen) << "a held key toggles once";
  key(SDL_SCANCODE_RETURN, false);
  key(SDL_SCANCODE_LALT, false);

  // Enter without Alt is the reverse: it confirms and leaves the window as it is.
  key(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(update().ok());
  EXPECT_FALSE(window.fullscreen);
  EXPECT_EQ(g.lastInput, Confirm);
  key(SDL_SCANCODE_RETURN, false);

  // toggleFullscreen returns before it reads the keys when the window has no focus.
  window.focused = false;
  key(SDL_SCANCODE_F11);
  EXPECT_TRUE(update().ok());
  EXPECT_FALSE(window.fullscreen) << "only while focused";
}

TEST_F(Shell, AltEnterBetweenTwoFramesIsTheChord) {
  struct keyChange {
    SDL_Scancode key;
    bool down;
  };
  constexpr SDL_Scancode alt = SDL_SCANCODE_LALT, enter = SDL_SCANCODE_RETURN;
  struct frame {
    std::vector<keyChange> events;  // taken before the frame's update
    bool fullscreen;
    Buttons held;
  };
  struct chordCase {
    const char* what;
    std::vector<frame> frames;
  };
  // The cases mark where the chord ends. Alt and Enter going down before the same update toggle in
  // either order, even if both are up again by then. Alt tapped a frame before Enter does not, nor
  // does Alt tapped while Enter is held from an earlier frame; there Enter goes on confirming.
  const chordCase cases[] = {
      {"all four between two frames",
       {{{{alt, true}, {enter, true}, {enter, false}, {alt, false}}, true, {}}}},
      {"Alt let go first", {{{{alt, true}, {enter, true}, {alt, false}, {enter, false}}, true, {}}}},
      {"Enter went down first", {{{{enter, true}, {alt, true}, {enter, false}, {alt, false}}, true, {}}}},
      {"right Alt",
       {{{{SDL_SCANCODE_RALT, true}, {enter, true}, {enter, false}, {SDL_SCANCODE_RALT, false}}, true, {}}}},
      {"Alt held from the frame before and let go with Enter",
       {{{{alt, true}}, false, {}}, {{{enter, true}, {enter, false}, {alt, false}}, true, {}}}},
      {"Alt pressed after Enter went down", {{{{enter, true}, {alt, true}}, true, {}}}},
      {"Alt tapped a frame earlier is no chord",
       {{{{alt, true}, {alt, false}}, false, {}}, {{{enter, true}, {enter, false}}, false, Confirm}}},
      {"Alt tapped while Enter stays held",
       {{{{enter, true}}, false, Confirm}, {{{alt, true}, {alt, false}}, false, Confirm}}},
  };
  // A new window for each case starts windowed, so the expected state does not depend on the
  // toggles of earlier cases.
  for (const chordCase& c : cases) {
    SCOPED_TRACE(c.what);
    devices fresh;
    fakeWindow w;
    game one(w, fresh, pads, [] { return moment{}; });
    for (size_t i = 0; i < c.frames.size(); i++) {
      for (const keyChange& e : c.frames[i].events) fresh.handle(keyEvent(e.key, e.down));
      EXPECT_TRUE(one.Update().ok());
      fresh.endUpdate();
      EXPECT_EQ(w.fullscreen, c.frames[i].fullscreen) << "frame " << i;
      EXPECT_EQ(one.lastInput, c.frames[i].held) << "frame " << i;
    }
  }
}

// The second click runs the update, so F11, Alt+Enter and the finished double click all meet in
// one call. toggleFullscreen collects them in a single flag and sets the window once.
TEST_F(Shell, SeveralRequestsInOneFrameToggleOnce) {
  click(milliseconds(0), 100, 100);
  key(SDL_SCANCODE_F11);
  key(SDL_SCANCODE_LALT);
  key(SDL_SCANCODE_RETURN);
  click(milliseconds(100), 100, 100);
  EXPECT_TRUE(window.fullscreen);
}

TEST_F(Shell, DoubleClickTogglesFullScreen) {
  click(milliseconds(0), 10, 10);
  EXPECT_FALSE(window.fullscreen);
  // Exactly 400 ms and 32 pixels after the first click, which still makes a pair.
  click(milliseconds(400), 42, 10);
  EXPECT_TRUE(window.fullscreen);
  click(milliseconds(500), 42, 10);
  EXPECT_TRUE(window.fullscreen) << "a third quick click starts a new pair";
  click(milliseconds(901), 42, 10);
  EXPECT_TRUE(window.fullscreen) << "401 ms later";
  // 99 ms after the last click but 33 pixels off, so no pair. This click becomes the first of the
  // next one: the click at 1100 pairs with it and toggles back, being 33 pixels from the click at
  // 901.
  click(milliseconds(1000), 75, 10);
  EXPECT_TRUE(window.fullscreen) << "33 pixels away";
  click(milliseconds(1100), 75, 10);
  EXPECT_FALSE(window.fullscreen);
}

// userActive stores the pointer position on each call, so a move counts once and asking again
// without a change gives false. A key without a button of its own, such as A, still counts.
TEST_F(Shell, UserActivity) {
  EXPECT_FALSE(g.userActive(Buttons{}));
  EXPECT_TRUE(g.userActive(Confirm));
  window.cursor = {5, 6};
  EXPECT_TRUE(g.userActive(Buttons{})) << "the pointer moved";
  EXPECT_FALSE(g.userActive(Buttons{}));

  key(SDL_SCANCODE_A);
  EXPECT_TRUE(g.userActive(Buttons{})) << "any key";
  key(SDL_SCANCODE_A, false);

  input.handle(mouseEvent(SDL_BUTTON_MIDDLE, true));
  EXPECT_TRUE(g.userActive(Buttons{}));
  input.handle(mouseEvent(SDL_BUTTON_MIDDLE, false));
  EXPECT_FALSE(g.userActive(Buttons{}));

  // Either direction counts, and so does NaN, since it compares unequal to zero. The offset stays
  // until endUpdate clears it.
  for (float wheel : {1.0f, -0.25f, std::numeric_limits<float>::quiet_NaN()}) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = wheel;
    input.handle(e);
    EXPECT_TRUE(g.userActive(Buttons{})) << wheel;
    input.endUpdate();
    EXPECT_FALSE(g.userActive(Buttons{}));
  }
}

// SDL attaches virtual pads without any device or display.
class VirtualPad : public Shell {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual Pad";
    index = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index, 0) << SDL_GetError();
    // Hands the pad's arrival to pads, which opens it. SDL_JoystickFromInstanceID finds opened
    // joysticks only, so the lookup below depends on this call.
    pump();
    joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(joystick, nullptr) << "the shell opened the pad";
  }
  // pads outlives this call, so the removal is pumped to it while SDL is still running.
  void TearDown() override {
    SDL_JoystickDetachVirtual(index);
    pump();
    SDL_Quit();
  }
  // Events go to pads but not to input; a test whose input must see a pad's press and release
  // polls for itself.
  void pump() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads.handle(e);
  }
  // SDL picks up the new states at the next pump, so a button set right after a reset arrives
  // together with it.
  void reset() {
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++) SDL_JoystickSetVirtualButton(joystick, b, 0);
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; a++) SDL_JoystickSetVirtualAxis(joystick, a, 0);
  }
  // Asks inputs directly, without an update, so lastInput stays untouched; the window must be
  // focused.
  Buttons padButtons() {
    pump();
    return g.inputs().second;
  }

  int index = -1;
  // Looked up rather than opened here, so the fixture does not close it.
  SDL_Joystick* joystick = nullptr;
};

TEST_F(VirtualPad, ButtonsThroughTheDefaultMapping) {
  std::vector<int> ids;
  pads.IDs(ids);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_TRUE(pads.Standard(ids[0]));
  EXPECT_EQ(pads.Name(ids[0]), "Virtual Pad");

  struct buttonCase {
    SDL_GameControllerButton button;
    Buttons want;
  };
  const buttonCase cases[] = {
      {SDL_CONTROLLER_BUTTON_A, Confirm},  // cross
      {SDL_CONTROLLER_BUTTON_B, Cancel},   // circle
      {SDL_CONTROLLER_BUTTON_X, History},  // square
      {SDL_CONTROLLER_BUTTON_Y, Menu},     // triangle
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Shift},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Buttons{}},  // l1: no action by default
      {SDL_CONTROLLER_BUTTON_START, Buttons{}},         // options
      {SDL_CONTROLLER_BUTTON_BACK, Buttons{}},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, Up},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Right},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Down},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Left},
  };
  for (const auto& c : cases) {
    reset();
    SDL_JoystickSetVirtualButton(joystick, c.button, 1);
    EXPECT_EQ(padButtons(), c.want) << SDL_GameControllerGetStringForButton(c.button);
  }

  reset();
  // L1 had no action in the cases above; once it is assigned, the next read must give Confirm
  // without the game being rebuilt.
  g.padMapping.Confirm = PadL1;
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
  EXPECT_EQ(padButtons(), Confirm) << "the live mapping is used";
}

TEST_F(VirtualPad, LeftStickGivesOneDirection) {
  struct stickCase {
    Sint16 x, y;
    Buttons want;
  };
  // Positive y is down. The larger axis wins, as with 19661 against 13107, and on a tie the
  // vertical one does. 16383, just under half of 32767, gives nothing, while 19661, about 0.6,
  // gives a direction.
  const stickCase cases[] = {
      {19661, 19661, Down}, {19661, 13107, Right}, {-19661, 0, Left},
      {0, -19661, Up},      {16383, 0, Buttons{}}, {-19661, -19661, Up},
  };
  for (const auto& c : cases) {
    reset();
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, c.x);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, c.y);
    EXPECT_EQ(padButtons(), c.want) << c.x << "," << c.y;
  }
}

TEST_F(VirtualPad, AButtonTappedBetweenTwoFramesIsHeldForThatFrame) {
  // Circle pressed and released before the frame, its events taken as the shell takes them.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 1);
  // Without a pump between the two changes SDL would see the button up both times and send no
  // events for the tap.
  SDL_PumpEvents();
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 0);
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    input.handle(e);
    pads.handle(e);
  }
  EXPECT_TRUE(base::Is(update(), errTerminated)) << "a newly pressed Cancel";
  EXPECT_EQ(g.lastInput, Cancel);
  EXPECT_TRUE(g.controller);
  EXPECT_TRUE(update().ok());
  EXPECT_EQ(g.lastInput, Buttons{});

  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 1);
  pump();
  EXPECT_TRUE(base::Is(update(), errTerminated)) << "held, as before";
  // The button is still down: it stays in lastInput, but it is not new, so the loop does not end
  // again.
  EXPECT_TRUE(update().ok());
  EXPECT_EQ(g.lastInput, Cancel);
}

TEST_F(VirtualPad, PadIsIgnoredWhileUnfocusedAndSetsTheControllerFlag) {
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  pump();
  window.focused = false;
  EXPECT_TRUE(update().ok());
  EXPECT_EQ(g.lastInput, Buttons{});
  window.focused = true;
  EXPECT_TRUE(update().ok());
  EXPECT_EQ(g.lastInput, Confirm);
  EXPECT_TRUE(g.controller);
  // The pad's button is still held here, yet a newly pressed key is enough to clear the flag.
  key(SDL_SCANCODE_UP);
  EXPECT_TRUE(update().ok());
  EXPECT_FALSE(g.controller);
}

// The reader's thread and the test meet here: the reader says it waits, the test lets it go.
struct padHandshake {
  std::mutex mu;
  std::condition_variable changed;
  // Both are guarded by mu: the reader's thread sets waiting, the test sets letGo.
  bool waiting = false, letGo = false;
};

// A DualSense that sends its reports at once, then waits for the next until it is let go.
struct tappedPad final : padDevice {
  std::deque<base::Bytes> reports;
  // Belongs to the finder, which must therefore outlive the pad.
  padHandshake* meet;
  Start StartRead(std::span<std::uint8_t> buffer, size_t* got) override {
    // Once the reports have run out the read stays pending, which leads the reader to WaitStep.
    if (reports.empty()) return Start::Pending;
    std::copy(reports.front().begin(), reports.front().end(), buffer.begin());
    *got = reports.front().size();
    reports.pop_front();
    return Start::Completed;
  }
  // Ignores its time limit and blocks until the test lets it go. The predicate covers a letGo set
  // before the wait begins, and the failure returned afterwards means that no further report came.
  Wait WaitStep(int) override {
    std::unique_lock<std::mutex> lock(meet->mu);
    meet->waiting = true;
    meet->changed.notify_all();
    meet->changed.wait(lock, [this] { return meet->letGo; });
    return Wait::Failed;
  }
  bool Finish(size_t*) override { return false; }
  bool Cancel(size_t*) override { return false; }
};

struct tappedFinder final : padFinder {
  std::deque<base::Bytes> reports;
  padHandshake meet;
  bool opened = false;
  std::unique_ptr<padDevice> Open() override {
    // Gives the pad once; later calls find nothing, so the reports are not played a second time.
    if (std::exchange(opened, true)) return nullptr;
    auto pad = std::make_unique<tappedPad>();
    pad->reports = reports;
    pad->meet = &meet;
    return pad;
  }
};

TEST_F(Shell, ADualSenseButtonTappedBetweenTwoFramesIsHeldForThatFrame) {
  // Cross pressed and let go in two reports, both read before the frame.
  auto finder = std::make_unique<tappedFinder>();
  // The two reports differ in bit 0x20 alone: set in the first, for the press, and clear in the
  // second.
  for (std::uint8_t buttons : {0x28, 0x08}) {
    base::Bytes r(78, 0);
    r[0] = 0x31;
    r[2] = r[3] = 128;
    r[9] = buttons;
    finder->reports.push_back(r);
  }
  // Kept because ownership moves into the DualSense on the next line, while the test still needs
  // the handshake.
  tappedFinder* f = finder.get();
  auto pad = DualSense::OpenWith(std::move(finder), std::chrono::hours(1));
  // Declared after pad, so it runs before the pad is destroyed, also when an ASSERT leaves the
  // test early. Otherwise the reader would still be blocked in WaitStep at that point, and the
  // game would be left pointing at a destroyed pad.
  struct release {
    tappedFinder* f;
    game& g;
    ~release() {
      {
        std::lock_guard<std::mutex> lock(f->meet.mu);
        f->meet.letGo = true;
      }
      f->meet.changed.notify_all();
      g.dualSense = nullptr;
    }
  } guard{f, g};
  g.dualSense = pad.get();
  {
    // A guard against a hang only: the reader waits as soon as it has read both reports.
    std::unique_lock<std::mutex> lock(f->meet.mu);
    ASSERT_TRUE(f->meet.changed.wait_for(lock, std::chrono::minutes(10), [f] { return f->meet.waiting; }))
        << "both reports were read";
  }
  // The last report has the button up, so the current word is empty although reports are arriving.
  // The Confirm below can therefore come only from TakePresses, which inputs merges into the word
  // for one update.
  ASSERT_EQ(pad->Current(), std::make_pair(PadButtons{}, true));
  EXPECT_TRUE(update().ok());
  EXPECT_EQ(g.lastInput, Confirm);
  EXPECT_TRUE(g.controller);
  EXPECT_TRUE(update().ok());
  EXPECT_EQ(g.lastInput, Buttons{}) << "the tap counts once";
}

}  // namespace
}  // namespace kelplay
