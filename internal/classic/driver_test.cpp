/*
 * Tests the driver from both of its sides: the host that calls Update and Close, and the logic
 * that waits inside them. Most tests hand a small body to playing(), feed it inputs made by
 * held(), and check in which update it ended or what it saw. The LockStep cases cover turns,
 * faults and closing under both ways to run the task; the Waits and MenuKeys cases pin the update
 * and key with which a wait returns. The rest cover input, the setters, and New with a made-up
 * work, up to the errors of damaged files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include "internal/classic/game.h"
#include "internal/classic/logic_task.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/classic_play.h"
#include "internal/testkit/classic_work.h"
#include "internal/testkit/testkit.h"

namespace classic {
namespace {

// A play without a work behind it whose logic is body.
std::unique_ptr<Game> playing(std::function<void(logicTask&)> body) {
  auto g = std::make_unique<Game>();
  // This only readies the task. The body first runs inside the first Update, so a test can still
  // change the task's state or switch comforts on in between.
  EXPECT_TRUE(engineSide::start(*g, std::move(body)).ok());
  return g;
}

// Held controls: U R D L for the directions, C Confirm, X Cancel, S Shift, H History.
Input held(std::string_view keys, bool pad = false) {
  Input in;
  for (char k : keys) {
    switch (k) {
      case 'U':
        in.Up = true;
        break;
      case 'R':
        in.Right = true;
        break;
      case 'D':
        in.Down = true;
        break;
      case 'L':
        in.Left = true;
        break;
      case 'C':
        in.Confirm = true;
        break;
      case 'X':
        in.Cancel = true;
        break;
      case 'S':
        in.Shift = true;
        break;
      case 'H':
        in.History = true;
        break;
      default:
        ADD_FAILURE() << "unknown key " << k;
    }
  }
  // Marks the input as a gamepad's; several waits below answer differently to the same keys with
  // and without it.
  in.Controller = pad;
  return in;
}

// Feeds one input per update (the last one again once they run out) until the logic ends; gives the
// number of the update in which it ended, or 0 when it had not after a hundred.
int updatesUntilEnd(Game& g, const std::vector<Input>& inputs) {
  for (int n = 1; n <= 100; ++n) {
    // Update n takes input n - 1, held to the last one: with three inputs, update 5 gets the third
    // again. The list must hold at least one input, since size() - 1 would wrap around on an empty
    // one.
    if (!g.Update(inputs[std::min<size_t>(static_cast<size_t>(n - 1), inputs.size() - 1)])) return n;
  }
  return 0;
}

std::vector<Input> sequence(std::initializer_list<std::string_view> steps, bool pad) {
  std::vector<Input> out;
  for (auto s : steps) out.push_back(held(s, pad));
  return out;
}

// Every turn-taking case runs on a thread of the task's own, and again with the task's stack switched in
// the host's thread: the turns, faults and unwinding must not differ.
class LockStep : public testing::TestWithParam<bool> {
 protected:
  LockStep() {
    // The switch has to stand before the test body starts a play, and it lasts until the fixture
    // goes. With false the optional stays empty and the play gets a thread.
    if (GetParam()) switched.emplace();
  }
  std::optional<switchStacks> switched;
};

INSTANTIATE_TEST_SUITE_P(Hosts, LockStep, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           // Names the two runs in the report, as in
                           // Hosts/LockStep.HostAndLogicTakeTurns/Thread, in place of a bare
                           // index.
                           return info.param ? "SwitchedStacks" : "Thread";
                         });

TEST_P(LockStep, CloseBeforeTheFirstUpdateRunsNothing) {
  bool ran = false;
  auto g = playing([&](logicTask&) { ran = true; });
  // The body has not been entered yet, so there is nothing to unwind; closing just marks the play
  // as finished, and the later Update returns false at once.
  g->Close();
  EXPECT_FALSE(ran);
  EXPECT_FALSE(g->Update(Input{}));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(g->Err().ok());
  g->Close();
}

TEST_P(LockStep, APlayWithoutATaskHasEnded) {
  // No body was ever started here, so the first step already reports the end and Update marks the
  // Game finished.
  Game g;
  EXPECT_FALSE(g.Update(held("C")));
  EXPECT_TRUE(engineSide::finished(g));
  g.Close();
}

TEST_P(LockStep, HostAndLogicTakeTurns) {
  std::vector<int> seen;
  auto g = playing([&](logicTask& task) {
    for (int i = 0; i < 3; ++i) {
      // Packs clock and Confirm into one number: 11 is update 1 with Confirm held, 20 is update 2
      // without it.
      seen.push_back(inside(task).clock * 10 + (inside(task).input.Confirm ? 1 : 0));
      task.effect(i);
      task.frame();
    }
  });
  EXPECT_TRUE(g->Update(held("C")));
  EXPECT_EQ(seen, (std::vector<int>{11}));
  EXPECT_EQ(g->TakeSounds(), (std::vector<Sound>{{EffectSound, 0}}));
  EXPECT_TRUE(g->TakeSounds().empty());
  EXPECT_TRUE(g->Update(held("")));
  EXPECT_TRUE(g->Update(held("C")));
  EXPECT_EQ(seen, (std::vector<int>{11, 20, 31}));
  // The step in which the logic ends reports the end and still hands out its sounds.
  EXPECT_FALSE(g->Update(held("")));
  // Effects 1 and 2 were made in the second and third updates. Nobody took them then, so they
  // waited in the queue, in order.
  EXPECT_EQ(g->TakeSounds(), (std::vector<Sound>{{EffectSound, 1}, {EffectSound, 2}}));
  EXPECT_TRUE(g->Err().ok());
  const logicTask& task = engineSide::task(*g);
  int clock = inside(task).clock;
  // A finished play returns before it counts, so the clock must stand still however often the host
  // goes on calling.
  EXPECT_FALSE(g->Update(held("C")));
  EXPECT_EQ(inside(task).clock, clock);
}

TEST_P(LockStep, AFatalErrorDeepInsideEndsThePlay) {
  std::vector<std::string> cleaned;
  auto g = playing([&](logicTask& task) {
    task.frame();
    auto inner = [&] {
      try {
        // fail() records the error and leaves by an exception, so handlers on the way out run from
        // the inside to the outside. They must throw on, or the logic would continue after a fatal
        // error.
        task.fail(base::Error::New("map 1 event 2 command 0a: bad"));
      } catch (...) {
        cleaned.push_back("inner");
        throw;
      }
    };
    try {
      inner();
    } catch (...) {
      cleaned.push_back("outer");
      throw;
    }
    cleaned.push_back("unreached");
  });
  EXPECT_TRUE(g->Update(Input{}));
  EXPECT_FALSE(g->Update(Input{}));
  EXPECT_EQ(cleaned, (std::vector<std::string>{"inner", "outer"}));
  // The message stands as it was given: the prefix "internal error" is added just to exceptions
  // that escape the body.
  EXPECT_EQ(g->Err().Message(), "map 1 event 2 command 0a: bad");
}

TEST_P(LockStep, OtherFaultsBecomeTheGamesError) {
  auto g = playing([](logicTask& task) {
    task.frame();
    // This is no quit, so the wrapper around the body lets it through; the lock step keeps it, and
    // ended() turns it into the Game's error.
    throw std::runtime_error("boom");
  });
  EXPECT_TRUE(g->Update(Input{}));
  EXPECT_FALSE(g->Update(Input{}));
  EXPECT_EQ(g->Err().Message(), "internal error: boom");
}

TEST_P(LockStep, ATaskBodyThatThrowsEndsAsTheGamesError) {
  // Straight on the baton, with nothing between the body and the thread.
  baton bare;
  ASSERT_TRUE(bare.start([&] {
                    // The first step runs up to this pause and returns true. The second runs into
                    // the throw and returns false, with the exception kept for escaped().
                    bare.pause();
                    throw std::runtime_error("boom");
                  })
                  .ok());
  EXPECT_TRUE(bare.step());
  EXPECT_FALSE(bare.step());
  ASSERT_TRUE(bare.escaped());
  EXPECT_THROW(std::rethrow_exception(bare.escaped()), std::runtime_error);

  struct Case {
    const char* name;
    std::function<void(logicTask&)> body;
    bool closed;  // the fault comes while the host closes the play
    const char* message;
  } cases[] = {
      {"not an std::exception",
       [](logicTask& task) {
         task.frame();
         // An int has no what(), so the error can carry just the general message.
         throw 7;
       },
       false, "internal error"},
      {"a clean-up that fails while closing",
       [](logicTask& task) {
         try {
           for (;;) task.frame();
         } catch (const quit&) {
           // Replaces the quit that was unwinding the body, so what escapes is a real fault and
           // Close has to report it.
           throw std::logic_error("clean-up failed");
         }
       },
       true, "internal error: clean-up failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = playing(c.body);
    EXPECT_TRUE(g->Update(Input{}));
    if (c.closed)
      g->Close();
    else
      EXPECT_FALSE(g->Update(Input{}));
    EXPECT_EQ(g->Err().Message(), c.message);
    EXPECT_FALSE(g->Update(Input{}));
  }
  // The process goes on: a new play runs as usual.
  int steps = 0;
  // Shows that the faults above left nothing behind that would hinder a later play in the same
  // process.
  auto next = playing([&](logicTask& task) {
    ++steps;
    task.frame();
    ++steps;
  });
  EXPECT_TRUE(next->Update(Input{}));
  EXPECT_FALSE(next->Update(Input{}));
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(next->Err().ok());
}

TEST_P(LockStep, AThreadThatCannotBeMadeIsAnError) {
  // While this object lives the task cannot be started, in either way of running it, and start
  // must answer with an error status instead of an exception.
  refuseThreads refused;
  baton bare;
  auto status = bare.start([] {});
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(status.error().Message().starts_with("cannot start the logic task: "))
      << status.error().Message();
  // A baton whose start failed must still bear both calls: step reports the end, and close returns
  // without waiting for a task that never ran.
  EXPECT_FALSE(bare.step());
  bare.close();

  testkit::ClassicWork work;
  // The work's files are in order, so the error can come just from starting the task, which New
  // does last and whose status it passes on.
  auto made = New(work.View(), nullptr);
  ASSERT_FALSE(made.has_value());
  EXPECT_TRUE(made.error().Message().starts_with("cannot start the logic task: ")) << made.error().Message();
}

TEST_P(LockStep, CloseUnwindsNestedWaitsAndRunsTheirCleanUps) {
  std::vector<std::string> cleaned;
  bool cleanupFrameQuit = false;
  auto g = playing([&](logicTask& task) {
    try {
      try {
        task.waitPress();
        cleaned.push_back("pressed");
      } catch (...) {
        cleaned.push_back("inner");
        try {
          // While the play closes, frame() must throw quit again instead of waiting. No further
          // update will come, so a wait here would keep Close from ever returning.
          task.frame();  // a clean-up that waits for a frame while the play is closing
        } catch (const quit&) {
          cleanupFrameQuit = true;
          throw;
        }
      }
    } catch (...) {
      cleaned.push_back("outer");
      throw;
    }
  });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(g->Update(Input{}));
  g->Close();
  EXPECT_EQ(cleaned, (std::vector<std::string>{"inner", "outer"}));
  EXPECT_TRUE(cleanupFrameQuit);
  // quit is the normal way out, so a closed play has no error, even though two handlers ran.
  EXPECT_TRUE(g->Err().ok());
  EXPECT_FALSE(g->Update(held("C")));
}

TEST_P(LockStep, DestroyingAPlayClosesIt) {
  bool unwound = false;
  {
    // The Game goes at the end of this block, and its destructor closes the play. The flag is
    // declared outside, so it outlives the body that writes to it.
    auto g = playing([&](logicTask& task) {
      try {
        for (;;) task.frame();
      } catch (const quit&) {
        unwound = true;
        throw;
      }
    });
    EXPECT_TRUE(g->Update(Input{}));
  }
  EXPECT_TRUE(unwound);
}

TEST_P(LockStep, HistoryButtonIsAskedOncePerPress) {
  struct Case {
    bool keep;
    std::vector<Input> inputs;
    std::vector<int> asked;  // askedAt of each request the logic saw
  } cases[] = {
      {true, sequence({"H", "H", "H", "", "H"}, false), {1, 5}},
      {true, sequence({"", "HC", "H", "HX", "", "H"}, true), {2, 6}},
      {false, sequence({"H", "", "H"}, false), {}},
  };
  for (const auto& c : cases) {
    std::vector<int> asked;
    auto g = playing([&](logicTask& task) {
      for (;;) {
        if (inside(task).history.state.historyAsked) asked.push_back(inside(task).history.state.askedAt);
        // Takes the request back once it is seen; left standing, it would be counted again in the
        // next update.
        inside(task).history.state.historyAsked = false;
        task.frame();
      }
    });
    if (c.keep) g->KeepHistory();
    for (const auto& in : c.inputs) ASSERT_TRUE(g->Update(in));
    g->Close();
    EXPECT_EQ(asked, c.asked);
  }
}

// A whole play, title to battles, frame by frame: what a host sees must not depend on how the turns are
// taken.
TEST(LockStepPlay, SwitchedStacksPlayAsAThreadDoes) {
  struct frame {
    bool running;
    size_t picture;  // a hash of the composed pixels and palette
    std::vector<std::string> texts;
    std::vector<Sound> sounds;
  };
  auto play = [](bool switched) {
    std::optional<switchStacks> stacks;
    if (switched) stacks.emplace();
    // Both plays start from the same two seeds, so they get the same draws and presses, and a
    // difference can come only from the way the turns are taken.
    std::uint32_t seed = 7;
    auto draw = [&seed](int n) {
      seed = seed * 1103515245u + 12345u;
      // The upper half of the number is used because the low bits of such a generator repeat after
      // short cycles. The test for n <= 0 keeps the remainder from dividing by zero.
      return n <= 0 ? 0 : static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    auto made = New(testkit::ClassicPlayWork().View(), nullptr, draw);
    EXPECT_TRUE(made.has_value()) << made.error().Message();
    std::vector<frame> frames;
    if (!made) return frames;
    Game& g = **made;
    base::PalettedImage shown(640, 400);
    // Presses drawn from a fixed source, each followed by a frame with nothing held, as a player's are.
    const char* keys[] = {"C", "C", "C", "X", "U", "D", "L", "R"};
    std::uint32_t pressed = 3;
    for (size_t n = 0; n < 600; ++n) {
      pressed = pressed * 1103515245u + 12345u;
      // Odd frames hold nothing. The shift binds before the mask, so the index runs from 0 to 7,
      // and three of the eight keys are Confirm.
      const bool running = g.Update(held(n % 2 == 1 ? "" : keys[pressed >> 16 & 7]));
      size_t picture = 0;
      // Composing every frame would cost most of the test; every fourth still sees each screen.
      if (n % 4 == 0) {
        g.Compose(shown);
        std::string bytes(shown.pixels.begin(), shown.pixels.end());
        // The colours go into the hash as well, since a fade or a tone can change the palette
        // while the pixels stay the same.
        for (const base::Color& c : shown.palette) bytes += {char(c.r), char(c.g), char(c.b)};
        picture = std::hash<std::string>{}(bytes);
      }
      std::vector<std::string> texts;
      for (const Text& t : g.VisibleText()) texts.push_back(t.Value);
      // Recorded before the loop is left, so the frame in which a play ends is compared too. The
      // picture stays 0 in frames that were not composed, alike in both plays.
      frames.push_back({running, picture, texts, g.TakeSounds()});
      if (!running) break;
    }
    EXPECT_TRUE(g.Err().ok()) << g.Err().Message();
    return frames;
  };
  const std::vector<frame> threaded = play(false);
  const std::vector<frame> switched = play(true);
  // Must hold before the loop, which uses the index of one list for both.
  ASSERT_EQ(switched.size(), threaded.size());
  for (size_t n = 0; n < threaded.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(switched[n].running, threaded[n].running);
    EXPECT_EQ(switched[n].picture, threaded[n].picture);
    EXPECT_EQ(switched[n].texts, threaded[n].texts);
    EXPECT_EQ(switched[n].sounds, threaded[n].sounds);
  }
}

TEST(Waits, MillisecondsCarryTheirRemainder) {
  // A millisecond adds 60 to the debt and an update takes 1000 off. 124 ms add 7440: 7 updates and
  // 440 left, then 7880 for 7 and 880, then 8320 for 8 and 320. Without the remainder the third
  // wait would be 7 as well.
  struct Case {
    std::vector<int> ms;
    std::vector<int> updates;
    int debt;
  } cases[] = {
      {{124, 124, 124}, {7, 7, 8}, 320},
      {{16, 16}, {0, 1}, 920},
      {{16, 200}, {0, 12}, 960},
  };
  for (const auto& c : cases) {
    Game g;
    logicTask& task = engineSide::task(g);
    std::vector<int> updates;
    for (int ms : c.ms) updates.push_back(inside(task).delayUpdates(ms));
    EXPECT_EQ(updates, c.updates);
    EXPECT_EQ(inside(task).debt, c.debt);
  }
}

TEST(Waits, DelayWaitsWholeUpdates) {
  // endsAt is one more than the updates waited, as the logic goes on in the next one: 50 ms make
  // 3000, so three updates, and it ends in the fourth. 16 ms on a debt of 960 make 1920: one
  // update, with 920 left.
  struct Case {
    int ms, debt, endsAt, debtAfter;
  } cases[] = {{50, 0, 4, 0}, {0, 0, 1, 0}, {16, 960, 2, 920}, {1, 0, 1, 60}};
  for (const auto& c : cases) {
    auto g = playing([&](logicTask& task) { task.delay(c.ms); });
    logicTask& task = engineSide::task(*g);
    // Can be set here because the body, and so its delay, has not run yet.
    inside(task).debt = c.debt;
    EXPECT_EQ(updatesUntilEnd(*g, {Input{}}), c.endsAt) << c.ms;
    EXPECT_EQ(inside(task).debt, c.debtAfter) << c.ms;
  }
}

TEST(Waits, TheHostSeesAFixedWait) {
  auto g = playing([](logicTask& task) {
    task.wait(2);
    task.waitPress();
    task.delay(50);
  });
  const logicTask& task = engineSide::task(*g);
  // Its size is the number of updates done, so Confirm is held just in the fourth. There waitPress
  // returns and the delay begins within the same update, which is why the fourth entry is already
  // true.
  std::vector<bool> seen;
  while (g->Update(held(seen.size() == 3 ? "C" : ""))) seen.push_back(task.inFixedWait());
  // Two updates of wait, one of waitPress (pressed in the next), then delay's three after it.
  EXPECT_EQ(seen, (std::vector<bool>{true, true, false, true, true, true}));
}

// One row for runWaits: the keys held in successive updates, and what the wait must do with them.
// key stays 0 for waits that give no answer.
struct waitCase {
  const char* what;
  bool pad;
  std::vector<std::string_view> steps;
  int endsAt;  // the update in which the wait returned
  int key = 0;
};

void runWaits(const waitCase* cases, size_t n, std::function<int(logicTask&)> wait) {
  for (size_t i = 0; i < n; ++i) {
    const waitCase& c = cases[i];
    std::vector<Input> inputs;
    for (auto s : c.steps) inputs.push_back(held(s, c.pad));
    // No case expects 99, so a wait that never returned shows up here too.
    int key = 99;
    auto g = playing([&](logicTask& task) { key = wait(task); });
    EXPECT_EQ(updatesUntilEnd(*g, inputs), c.endsAt) << c.what;
    EXPECT_EQ(key, c.key) << c.what;
  }
}

TEST(Waits, WaitRelease) {
  // Shift alone counts as nothing held: with U and C, then C, then S, the wait ends in update 3
  // although Shift is still down.
  const waitCase cases[] = {
      {"nothing held", false, {""}, 1},
      {"Shift does not hold it", false, {"UC", "C", "S"}, 3},
      {"a direction holds it", true, {"L", "L", ""}, 3},
  };
  runWaits(cases, std::size(cases), [](logicTask& t) {
    t.waitRelease();
    return 0;
  });
}

TEST(Waits, WaitReleaseAnswers) {
  // On a gamepad just Confirm and Cancel hold this wait, so a player may keep a direction pressed;
  // on the keyboard a direction holds it as well.
  const waitCase cases[] = {
      {"gamepad: a held direction does not hold it", true, {"U"}, 1},
      {"gamepad: Confirm holds it", true, {"UC", "U"}, 2},
      {"keyboard: the direction holds it too", false, {"U", "U", ""}, 3},
      {"keyboard: Cancel, then only Shift", false, {"X", "S"}, 2},
  };
  runWaits(cases, std::size(cases), [](logicTask& t) {
    t.waitReleaseAnswers();
    return 0;
  });
}

TEST(Waits, WaitPress) {
  // Shift held at the start turns the wait into a fixed one of two updates, so it returns in the
  // third. Otherwise a direction, Confirm or Cancel ends it, even one that was already down when
  // the wait began.
  const waitCase cases[] = {
      {"Shift held: two updates whatever is pressed", false, {"S", "", ""}, 3},
      {"Shift held: even with Confirm", false, {"SC", "C", "C"}, 3},
      {"waits for a press", false, {"", "", "D"}, 3},
      {"a key already held counts", true, {"X"}, 1},
      {"Shift pressed later is no press", false, {"", "S", "SR"}, 3},
  };
  runWaits(cases, std::size(cases), [](logicTask& t) {
    t.waitPress();
    return 0;
  });
}

TEST(Waits, WaitReleaseOrPressImmediately) {
  // On a gamepad a press counts once the answer keys held at the start are let go: C, U, UC gives
  // Confirm in update 3. In X, XC, C Confirm came while Cancel was still down, so it never counts
  // and the full release in update 4 gives 0. The keyboard knows just the full release.
  const waitCase cases[] = {
      {"nothing held", false, {""}, 1, 0},
      {"keyboard: only a full release ends it", false, {"C", "U", "UC", "U", ""}, 5, 0},
      {"gamepad: Confirm pressed again under a direction", true, {"C", "U", "UC"}, 3, confirmKey},
      {"gamepad: Confirm held from the start never counts", true, {"C", "UC", "C", ""}, 4, 0},
      {"gamepad: a fresh Cancel", true, {"U", "UX"}, 2, cancelKey},
      {"gamepad: Confirm before Cancel", true, {"U", "UCX"}, 2, confirmKey},
      {"gamepad: no press while a key held at the start stays", true, {"X", "XC", "C", ""}, 4, 0},
      {"gamepad: Cancel let go, then Confirm", true, {"X", "U", "UC"}, 3, confirmKey},
  };
  runWaits(cases, std::size(cases), [](logicTask& t) { return t.waitReleaseOrPress(true); });
}

TEST(Waits, WaitReleaseOrPressAfterTheDirection) {
  // With false a caught press is kept until the direction goes. In C, U, UC, UC, C Confirm is
  // caught in update 3 and returned in 5, when the direction is up. In the second row it was let
  // go before that and is still returned.
  const waitCase cases[] = {
      {"gamepad: waits for the direction to go", true, {"C", "U", "UC", "UC", "C"}, 5, confirmKey},
      {"gamepad: a caught press survives its release", true, {"U", "UC", "U", ""}, 4, confirmKey},
      {"keyboard: presses are not caught", false, {"U", "UC", "C", ""}, 4, 0},
  };
  runWaits(cases, std::size(cases), [](logicTask& t) { return t.waitReleaseOrPress(false); });
}

TEST(MenuKeys, PendingKeyComesFirstAndOnce) {
  // Keyboard: Confirm is let go in update 2, so the first key is 0; Cancel is read in 3, and after
  // the move its release in 5 gives 0. Gamepad: the Confirm caught in update 3 is handed out there
  // and not again in 4; the Cancel caught in 5 comes once the direction goes in 6.
  struct Case {
    const char* what;
    bool pad;
    std::vector<std::string_view> steps;
    std::array<int, 3> keys;  // at opening, one frame later, after a move
    int endsAt;
  } cases[] = {
      {"keyboard", false, {"C", "", "X", "X", ""}, {0, cancelKey, 0}, 5},
      {"gamepad", true, {"C", "U", "UC", "U", "UX", "X"}, {confirmKey, 0, cancelKey}, 6},
  };
  for (const auto& c : cases) {
    std::vector<Input> inputs;
    for (auto s : c.steps) inputs.push_back(held(s, c.pad));
    std::array<int, 3> keys{99, 99, 99};
    auto g = playing([&](logicTask& task) {
      menuKeys reader = task.openMenuKeys();
      keys[0] = reader.next();
      task.frame();
      keys[1] = reader.next();
      reader.moved();
      keys[2] = reader.next();
    });
    EXPECT_EQ(updatesUntilEnd(*g, inputs), c.endsAt) << c.what;
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

TEST(Input, DirectionAndKey) {
  // Right is asked before Down and Left, and Up before them all, so opposite directions do not
  // cancel out.
  EXPECT_EQ(held("LRD").direction(), East);
  EXPECT_EQ(held("LU").direction(), North);
  EXPECT_EQ(held("L").direction(), West);
  EXPECT_FALSE(held("CS").direction().has_value());
  EXPECT_EQ(held("CX").key(), confirmKey);
  EXPECT_EQ(held("X").key(), cancelKey);
  EXPECT_EQ(held("SH").key(), 0);
  EXPECT_FALSE(held("SH").any());
  EXPECT_TRUE(held("D").any());
}

TEST(Setters, ClampTheirValues) {
  Game g;
  const Comforts& comforts = inside(engineSide::task(g)).comforts;
  struct Case {
    // slots is the total and extra what lies beyond four, so 2 and 4 both give 0, and 12 is first
    // cut to 8.
    int slots, extra;
  } cases[] = {{2, 0}, {4, 0}, {6, 2}, {8, 4}, {12, 4}};
  for (const auto& c : cases) {
    g.SetSaveSlots(c.slots);
    EXPECT_EQ(comforts.extraSlots, c.extra) << c.slots;
  }
  g.OverlayMenu(0.75);
  EXPECT_EQ(comforts.menuOpacity, 0.75);
  g.OverlayMenu(3);
  EXPECT_EQ(comforts.menuOpacity, 1.0);
  g.OverlayMenu(-1);
  EXPECT_EQ(comforts.menuOpacity, 0.0);
}

TEST(Setters, EachSwitchesOnItsOwnComfortOnly) {
  struct Case {
    const char* setter;
    void (Game::*set)();
    // Pointers to the setter and to its flag let one loop check the whole table; a new switch
    // needs just a row here.
    bool Comforts::*flag;
  } cases[] = {
      {"SmoothCharacterWalk", &Game::SmoothCharacterWalk, &Comforts::smoothWalk},
      {"PlaceEventsFirst", &Game::PlaceEventsFirst, &Comforts::placeFirst},
      {"ShowSavePreview", &Game::ShowSavePreview, &Comforts::previewSaves},
      {"ComfortShop", &Game::ComfortShop, &Comforts::shopComfort},
      {"ComfortEquipment", &Game::ComfortEquipment, &Comforts::equipComfort},
      {"HealOnLevelUp", &Game::HealOnLevelUp, &Comforts::levelUpHeal},
      {"RetryDefeat", &Game::RetryDefeat, &Comforts::retryDefeat},
      {"ComfortBattle", &Game::ComfortBattle, &Comforts::battleComfort},
      {"ShowItemHelp", &Game::ShowItemHelp, &Comforts::itemHelp},
      {"ShowMagicHelp", &Game::ShowMagicHelp, &Comforts::magicHelp},
      {"CancelIsNo", &Game::CancelIsNo, &Comforts::cancelIsNo},
      {"MarkMessageWait", &Game::MarkMessageWait, &Comforts::waitMark},
      {"FaceWalkingDirection", &Game::FaceWalkingDirection, &Comforts::walkFacing},
      {"TurnToPlayer", &Game::TurnToPlayer, &Comforts::turnToPlayer},
      {"KeepHistory", &Game::KeepHistory, &Comforts::keepHistory},
  };
  for (const auto& c : cases) {
    Game g;
    // What the logic task reads.
    const Comforts& seen = inside(engineSide::task(g)).comforts;
    Comforts want;
    want.*c.flag = true;
    (g.*c.set)();
    // Compares the whole struct, so a setter that also touched another comfort would fail.
    EXPECT_EQ(seen, want) << c.setter;
    (g.*c.set)();
    // A second call must leave the flag on, not toggle it.
    EXPECT_EQ(seen, want) << c.setter << " twice";
  }
}

TEST(NewGame, StartsAtTheStartPlaceWithTheWorksFiles) {
  testkit::ClassicWork work;
  work.startScreen = 300;  // bank 5, screen 12 in it
  // Column 7 in row 4, with 20 cells to a row; objects[0] must stand at x 7 and y 4.
  work.startCell = 7 + 20 * 4;
  work.party = {3, 1, 255, 255};
  work.members[3].figure = 6;
  // A screen takes 240 cells of its bank, so this is cell 5 of screen 12 and must turn up as
  // buffer[5].
  work.maps[5][240 * 12 + 5] = 44;
  work.events[5] = {testkit::ClassicEvent::At(300, 1, 1)};
  testkit::ScriptedRand draws({32767, 5});
  auto made = New(work.View(), nullptr, draws.AsRand());
  ASSERT_TRUE(made.has_value()) << made.error().Message();
  Game& g = **made;
  logicTask& t = engineSide::task(g);
  // No update has run, so what is checked from here on is the work of setUp alone, before the
  // title menu.
  EXPECT_TRUE(inside(t).titled);
  EXPECT_TRUE(inside(t).alive);
  EXPECT_EQ(g.Map(), 5);
  EXPECT_EQ(inside(t).State.Screen, 300);
  EXPECT_EQ(inside(t).field.buffer[5], 44);
  ASSERT_TRUE(inside(t).field.level != nullptr);
  EXPECT_EQ(inside(t).field.level->events.size(), 1u);
  EXPECT_EQ(inside(t).field.objects[0].x, 7);
  EXPECT_EQ(inside(t).field.objects[0].y, 4);
  EXPECT_EQ(inside(t).field.objects[0].dir, South);
  // The figure is that of member 3, who comes first in the party, and its sheet CHR06.DAT must be
  // loaded already.
  EXPECT_EQ(inside(t).field.objects[0].figure, 6);
  EXPECT_EQ(inside(t).field.sprites.count("CHR06.DAT"), 1u);
  for (int i = 1; i < objectCount; ++i)
    ASSERT_EQ(inside(t).field.objects[static_cast<size_t>(i)].x, removed) << i;
  // Getting the first scripted number here shows that New took over the given source and drew
  // nothing from it.
  EXPECT_EQ(t.random(), 32767);
  EXPECT_EQ(t.random(), 5);
  auto [trace, any] = g.TracedEvent();
  EXPECT_FALSE(any);
  g.Close();
}

TEST(NewGame, TheRunEndsWithAFadeAndStopsTheSong) {
  testkit::ClassicWork work;
  work.song = 7;
  // An event that ends the game as soon as the start screen is entered.
  work.events[0] = {testkit::ClassicEvent::At(0, 3, 3, 0, 0, 2)};
  work.events[0][0].pages[0].script = {'q'};
  auto made = New(work.View(), nullptr);
  ASSERT_TRUE(made.has_value()) << made.error().Message();
  Game& g = **made;
  // run() then skips the title menu, which would wait for a choice, and goes straight to begin().
  inside(engineSide::task(g)).titled = false;
  // The start's fade in, then the end's fade out.
  EXPECT_EQ(updatesUntilEnd(g, {Input{}}), 30 + 32 + 1);
  EXPECT_EQ(inside(engineSide::task(g)).showing.fade, 16);
  // The last stop is run()'s own, after its fade; the one before it was queued earlier in the
  // play.
  EXPECT_EQ(g.TakeSounds(), (std::vector<Sound>{{SongSound, 7}, {StopSound, 0}, {StopSound, 0}}));
  EXPECT_TRUE(g.Err().ok());
}

TEST(NewGame, ReturnsTheFirstErrorOfItsFiles) {
  using Files = std::map<std::string, base::Bytes>;
  // work changes the made-up work before it is turned into files, files then damages the finished
  // bytes, and an empty function is skipped. Just one thing is wrong in a case, so the message
  // must name exactly that file.
  struct Case {
    std::function<void(testkit::ClassicWork&)> work;
    std::function<void(Files&)> files;
    const char* message;
  } cases[] = {
      {nullptr, [](auto& f) { f.erase("PLAYER.DAT"); }, "open PLAYER.DAT: file does not exist"},
      {nullptr, [](auto& f) { f["PALET.DAT"].resize(47); }, "PALET.DAT: invalid length 47, want 48"},
      {[](auto& w) { w.patterns[3][1] = 600; }, nullptr, "MAPPATN.DAT: tile 3 uses the missing chip 600"},
      {[](auto& w) { w.startScreen = 9; }, [](auto& f) { f.erase("MAP01.DAT"); },
       "open MAP01.DAT: file does not exist"},
      {nullptr,
       [](auto& f) {
         f["IVENT00.DAT"] = {0xFF, 0xFF, 1};
       },
       "IVENT00.DAT: missing event table terminator"},
      {nullptr, [](auto& f) { f["CHR00.DAT"] = testkit::SpriteSheet(7); }, "CHR00.DAT: want 8 frames, got 7"},
      {nullptr, [](auto& f) { f["CHR00.DAT"].resize(100); }, "CHR00.DAT: invalid length 100"},
      {nullptr, [](auto& f) { f.erase("CHR00.DAT"); }, "open CHR00.DAT: file does not exist"},
  };
  for (const auto& c : cases) {
    testkit::ClassicWork work;
    if (c.work) c.work(work);
    Files files = work.Files();
    if (c.files) c.files(files);
    // The files are read before the task starts, so these errors come back from New itself and no
    // Game is handed out.
    auto made = New(testkit::ClassicFilesView(files), nullptr);
    ASSERT_FALSE(made.has_value()) << c.message;
    EXPECT_EQ(made.error().Message(), c.message);
  }
}

}  // namespace
}  // namespace classic
