// Keys tapped as quickly as a key can be, or held for a few milliseconds, and handed to the game as the
// window hands them over: each must act exactly once, wherever the tap falls between two updates.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <fmt/format.h>

#include <gtest/gtest.h>

#include "cmd/kelplay/classic/classic_host.h"
#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/play/session_rig.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"

namespace kelplay {
namespace {

namespace tw = testworks;

constexpr double updateMs = 1000.0 / 60;

// The game's updates at 60 a second, with key changes at moments in milliseconds between them: every
// change due by an update is taken before it, as the loop takes the window's events.
struct tapLoop {
  game& g;
  devices& input;
  int updates = 0;
  struct change {
    double at;
    SDL_Scancode key;
    bool down;
  };
  std::vector<change> due{};

  double now() const { return updates * updateMs; }
  void update() {
    const double t = now();
    while (!due.empty() && due.front().at <= t) {
      SDL_Event e{};
      e.type = due.front().down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.scancode = due.front().key;
      input.handle(e);
      due.erase(due.begin());
    }
    ASSERT_TRUE(g.Update().ok());
    input.endUpdate();
    ++updates;
  }
  void run(int n) {
    for (int i = 0; i < n; ++i) update();
  }
  // Down at `after` milliseconds from now and up length milliseconds later, then updates until the play
  // has long settled.
  void tap(SDL_Scancode key, double after, double length) {
    due.push_back({now() + after, key, true});
    due.push_back({now() + after + length, key, false});
    // Long enough for a step, a menu or its closing to end, and a whole number of first-generation field
    // ticks.
    run(36);
  }
  // As long as a hand holds a key.
  void hold(SDL_Scancode key) { tap(key, 0, 100); }
};

// The tap lengths of a quick finger, and where the tap begins within three updates (a first-generation
// field tick), so that a press and its release fall within one update or across one or two.
constexpr double tapLengths[] = {0, 5, 10, 20};
std::vector<double> tapStarts() {
  std::vector<double> at;
  for (double ms = 0; ms < 3 * updateMs; ms += 2.5) at.push_back(ms);
  return at;
}

// One tap's check: where its key is tapped, what it should do, and how to tell how often it did it.
struct tapCase {
  const char* what;
  SDL_Scancode key;
  // Brings the play where the tap is to act, with keys held as long as a hand holds them.
  std::function<void()> setUp;
  // Before the tap: a reading; after: how many times the tap acted, from the reading before.
  std::function<int()> read;
  std::function<int(int before)> acts;
};

// Taps every case at every length and start, in order, and gives the taps that did not act exactly once.
std::vector<std::string> tapEach(tapLoop& loop, const std::vector<tapCase>& cases) {
  std::vector<std::string> wrong;
  for (double length : tapLengths) {
    for (double start : tapStarts()) {
      for (const tapCase& c : cases) {
        c.setUp();
        const int before = c.read();
        loop.tap(c.key, 2 * updateMs + start, length);
        if (int n = c.acts(before); n != 1)
          wrong.push_back(fmt::format("{} {} ms from {} ms: {} times", c.what, length, start, n));
      }
    }
  }
  return wrong;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out = fmt::format("{} taps:", lines.size());
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

// How a generation's play shows where a tap acted.
struct fieldReadings {
  std::function<int()> row;        // the player's
  std::function<bool()> standing;  // the player stands still in the start column
  std::function<int()> menuLine;   // the line of the menu's cursor, -1 with no menu open
};

// Escape, Down and Up tapped on the field at the start row and in the menu on menuAt.
std::vector<tapCase> fieldAndMenuTaps(tapLoop& loop, const fieldReadings& r, int startRow, int menuAt) {
  auto onField = [&loop, r, startRow] {
    if (r.menuLine() >= 0) loop.hold(SDL_SCANCODE_ESCAPE);
    for (int i = 0; i < 20 && r.row() != startRow; ++i)
      loop.hold(r.row() > startRow ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN);
  };
  auto inMenu = [&loop, r, menuAt] {
    if (r.menuLine() < 0) loop.hold(SDL_SCANCODE_ESCAPE);
    for (int i = 0; i < 20 && r.menuLine() != menuAt; ++i)
      loop.hold(r.menuLine() > menuAt ? SDL_SCANCODE_UP : SDL_SCANCODE_DOWN);
  };
  auto walked = [r](int dy) { return [r, dy](int row) { return r.standing() ? (r.row() - row) / dy : -1; }; };
  auto moved = [r](int dl) {
    return [r, dl](int line) { return r.menuLine() < 0 ? -1 : (r.menuLine() - line) / dl; };
  };
  return {
      {"Escape on the field", SDL_SCANCODE_ESCAPE, onField, r.menuLine,
       [r](int) { return r.menuLine() >= 0 ? 1 : 0; }},
      {"Down on the field", SDL_SCANCODE_DOWN, onField, r.row, walked(1)},
      {"Up on the field", SDL_SCANCODE_UP, onField, r.row, walked(-1)},
      {"Escape in the menu", SDL_SCANCODE_ESCAPE, inMenu, r.menuLine,
       [r](int) { return r.menuLine() < 0 ? 1 : 0; }},
      {"Down in the menu", SDL_SCANCODE_DOWN, inMenu, r.menuLine, moved(1)},
      {"Up in the menu", SDL_SCANCODE_UP, inMenu, r.menuLine, moved(-1)},
  };
}

// The first generation's field with room to walk and a figure, which tells that the field has loaded.
testkit::ClassicWork classicFieldWork() {
  testkit::ClassicWork w = classic::fieldWork();
  w.startCell = 5 + 20 * 5;
  w.events[0] = {testkit::ClassicEvent::At(0, 15, 2, 1)};
  return w;
}

TEST(Taps, EachActsOnceOnTheFirstGenerationsFieldAndInItsMenu) {
  sessionRig r;
  tw::files files = classicFieldWork().Files();
  files["RPG.EXE"] = base::Bytes{'M', 'Z'};
  ASSERT_TRUE(r.g.openView(tw::view(files), std::make_shared<base::MemoryView>(), -1).has_value());
  tapLoop loop{r.g, r.input};
  // Enter on the work's title, then a new game on the game's own title.
  loop.tap(SDL_SCANCODE_RETURN, 0, 100);
  ASSERT_TRUE(r.g.classic->play) << r.g.classic->failure;
  loop.tap(SDL_SCANCODE_RETURN, 0, 100);
  classic::logicTask& t = classic::engineSide::task(*r.g.classic->play);
  for (int i = 0; i < 600 && (classic::inside(t).field.count < 2 || classic::inside(t).showing.fade != 0);
       ++i)
    loop.update();
  ASSERT_GE(classic::inside(t).field.count, 2) << "the field has loaded";
  loop.run(36);

  auto player = [&]() -> const classic::object& { return classic::inside(t).field.objects[0]; };
  // The line of the menu's cursor, -1 with no menu open.
  auto cursorLine = [&] {
    for (const classic::windowPtr& w : classic::inside(t).windowing.windows)
      if (w->Cursor) return w->Cursor->Line;
    return -1;
  };
  ASSERT_EQ(player().y, 5);
  ASSERT_EQ(cursorLine(), -1);
  const fieldReadings readings{
      .row = [&] { return player().y; },
      .standing = [&] { return player().step == 0 && player().x == 5; },
      .menuLine = cursorLine,
  };
  const std::vector<tapCase> cases = fieldAndMenuTaps(loop, readings, 5, 3);
  const std::vector<std::string> wrong = tapEach(loop, cases);
  EXPECT_TRUE(wrong.empty()) << joined(wrong);
  r.g.releaseWork();
}

TEST(Taps, EachActsOnceOnTheSecondGenerationsFieldAndInItsMenu) {
  sessionRig r;
  r.startField(fieldWork());
  tapLoop loop{r.g, r.input};
  loop.run(36);
  auto menu = [&]() -> fieldMenuScreen& { return *r.g.play->screens().find<fieldMenuScreen>(); };
  auto action = [&] { return menu().isOpen() ? menu().menu().action : -1; };
  auto tile = [&] { return r.g.play->walk()->Tile(); };
  ASSERT_EQ(tile(), (kelmo::Point{5, 5}));
  const fieldReadings readings{
      .row = [&] { return tile().Y; },
      .standing =
          [&] {
            const kelmo::Walk* walk = r.g.play->walk();
            return walk != nullptr && !walk->Stepping() && walk->Tile().X == 5;
          },
      .menuLine = action,
  };
  const std::vector<tapCase> cases = fieldAndMenuTaps(loop, readings, 5, 1);
  const std::vector<std::string> wrong = tapEach(loop, cases);
  EXPECT_TRUE(wrong.empty()) << joined(wrong);
}

}  // namespace
}  // namespace kelplay
