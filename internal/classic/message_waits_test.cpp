/*
 * Checks when the waiting marker is shown over a message and how long automatic battle pages stay.
 * The scripts print inside the logic task while the tests feed one update at a time and look for
 * the marker among the game's visible texts. It takes both MarkMessageWait and a script inside a
 * key wait to show the marker, so a pause or an unmarked game must show none.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

// The marker is recognised by its Badge alone, so its place and value are left for the test to
// compare.
std::optional<Text> marker(const Game& g) {
  for (const Text& t : g.VisibleText()) {
    if (t.Badge != nullptr) return t;
  }
  return std::nullopt;
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(MessageWaits, TheMarkerBlinksOnlyWhileAPageWaitsForAKey) {
  struct markCase {
    std::string name;
    std::string text;
  };
  std::vector<markCase> cases{
      {"at sign", "ab@cd"},
      {"underscore", "ab_cd"},
      {"full page", repeat("a", 161)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool waitingAfter = true;
    auto g = playing([&](logicTask& task) {
      task.print(c.text);
      waitingAfter = inside(task).windowing.message.window->waiting;
      // Keeps the script alive for one more update, so that the visible texts can be checked after
      // the key.
      task.frame();
    });
    g->MarkMessageWait();
    // Runs of updates with and without the marker, the first and last cut short by the wait's ends.
    std::vector<int> runs;
    bool last = false;
    for (int i = 0; i < 150; ++i) {
      ASSERT_TRUE(feed(*g, {"-"}));
      std::optional<Text> m = marker(*g);
      if (m) {
        EXPECT_EQ(*m, (Text{.Column = 39, .Line = 5, .Dy = 10, .Value = "\u3000", .Badge = &waitingMarker}));
      }
      // A change between shown and hidden opens a new run; the empty check comes first because
      // last has no meaning before the first update.
      if (runs.empty() || m.has_value() != last) runs.push_back(0);
      last = m.has_value();
      ++runs.back();
    }
    // Four runs guarantee at least two whole ones between the cut ends, and each of those must be
    // 30 updates long.
    ASSERT_GE(runs.size(), 4u);
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_EQ(runs[i], 30) << i;
    ASSERT_TRUE(feed(*g, {"C"}));
    EXPECT_FALSE(marker(*g));
    EXPECT_FALSE(waitingAfter);
    for (const Text& t : g->VisibleText()) EXPECT_EQ(t.Dy, -8) << t.Value;
  }
}

TEST(MessageWaits, NoMarkerWithoutTheSwitchOrOutsideAKeyWait) {
  for (bool marked : {false, true}) {
    SCOPED_TRACE(marked);
    auto g = playing([](logicTask& task) {
      // A pause, then the key wait of the event message command after its release.
      task.print("ab;cd");
      task.waitRelease();
      inside(task).waitMessagePress();
    });
    if (marked) g->MarkMessageWait();
    std::vector<bool> shown;
    // Entry i is the state after update i + 1, so the marker's last clock value of 29 falls on
    // entry 28.
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(feed(*g, {"-"}));
      shown.push_back(marker(*g).has_value());
    }
    // The pause lasts 12 updates; clock 0 to 29 shows the marker.
    for (int i = 0; i < 40; ++i)
      EXPECT_EQ(shown[static_cast<std::size_t>(i)], marked && i >= 12 && i < 29) << i;
  }
}

TEST(MessageWaits, ClosingDuringAMarkedWaitClearsTheMark) {
  auto g = playing([](logicTask& task) { task.print("ab@"); });
  g->MarkMessageWait();
  ASSERT_TRUE(feed(*g, {"-", "-"}));
  ASSERT_TRUE(marker(*g));
  // Close unwinds the script inside its wait, so the mark can only be cleared by markedWait's
  // destructor.
  g->Close();
  const logicTask& task = engineSide::task(*g);
  ASSERT_TRUE(inside(task).windowing.message.window);
  EXPECT_FALSE(inside(task).windowing.message.window->waiting);
}

// A battle's automatic pages go on by themselves; every other page still waits for a key.
TEST(MessageWaits, AutomaticBattlePagesGoOnByThemselves) {
  struct pageCase {
    std::string name;
    bool automatic;
    std::string text;
    std::string keys;  // held through the wait
    int updates;       // until the print returns; -1: still waiting after 60
  };
  std::vector<pageCase> cases{
      {"at sign", true, "ab@", "-", 42},
      {"at sign with a key held", true, "ab@", "C", 0},
      {"at sign with a direction held", true, "ab@", "L", 0},
      {"at sign with Shift held", true, "ab@", "S", 2},
      {"underscore", true, "ab_", "-", -1},
      {"full page", true, repeat("a", 161), "-", -1},
      {"not automatic", false, "ab@", "-", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int took = -1, debt = -1;
    auto g = playing([&](logicTask& task) {
      inside(task).battling.fight = std::make_shared<fight>();
      inside(task).battling.fight->auto_ = c.automatic;
      // A debt set beforehand must come back unchanged from the automatic waits, whichever way
      // they end.
      inside(task).debt = 250;
      task.frame();
      int start = inside(task).clock;
      task.print(c.text);
      took = inside(task).clock - start;
      debt = inside(task).debt;
      task.frame();
    });
    // This update only runs the script up to its first frame, so the keys under test are already
    // held when print starts.
    ASSERT_TRUE(feed(*g, {"-"}));
    for (int i = 0; i < 60 && took < 0; ++i) ASSERT_TRUE(g->Update(held(c.keys)));
    EXPECT_EQ(took, c.updates);
    if (c.updates >= 0) {
      EXPECT_EQ(debt, 250);
    }
  }
}

}  // namespace
}  // namespace classic
