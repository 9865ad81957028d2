/*
 * Checks how shown message pages are gathered into a history, how a request for it ages, and how
 * the history window scrolls, covers and closes. The first tests set the history state by hand on
 * an idle task. The window tests call showHistory inside a scripted play and feed it keys, reading
 * the drawn windows between updates. The last group plays a whole conversation on a field, where
 * pages, requests and the event's end come from real key presses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/classic/history.h"
#include "internal/classic/live_field.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

using lines = std::vector<std::string>;

TEST(PageLines, TextsInLineThenColumnOrder) {
  Window w;
  w.Texts = {{.Column = 30, .Line = 3, .Value = "b"},
             {.Column = 20, .Line = 3, .Value = "a"},
             {.Column = 20, .Line = 2, .Value = "x"}};
  EXPECT_EQ(pageLines(w), (lines{"x", "ab"}));
  EXPECT_TRUE(pageLines(Window{}).empty());
}

// Three pages give two separators: no empty line stands before the first page or after the last.
TEST(HistoryText, PagesWithAnEmptyLineBetween) {
  idleTask idle;
  inside(idle.task).history.state.history = {{"a", "b"}, {"c"}, {"d"}};
  EXPECT_EQ(inside(idle.task).historyText(), (lines{"a", "b", "", "c", "", "d"}));
}

// Asked at clock 100, the request still holds at 106 and is refused at 107. The flag is cleared in
// both cases, so a lapsed request cannot come back later.
TEST(HistoryRequest, AFieldPressLapsesAfterSixUpdates) {
  for (int age : {0, 6, 7}) {
    idleTask idle;
    classic::historyState& h = inside(idle.task).history.state;
    h.historyAsked = true;
    h.askedAt = 100;
    inside(idle.task).clock = 100 + age;
    EXPECT_EQ(inside(idle.task).historyRequested(), age <= 6) << age;
    EXPECT_FALSE(h.historyAsked) << age;
    EXPECT_FALSE(inside(idle.task).historyRequested()) << age << ": served once";
  }
}

// The history window's texts: the line at the top and which markers show.
struct shown {
  // Stays empty when no history window is open.
  std::string first;
  bool up = false;
  bool down = false;
};

// Finds the window by its exact rectangle and sorts its texts into markers and lines. The marker
// positions are checked here, so each scroll step that calls this checks them again.
shown historyWindow(const logicTask& t) {
  shown s;
  for (const windowPtr& w : inside(t).windowing.windows) {
    if (w->Left != messageLeft || w->Top != historyTop || w->Right != messageRight ||
        w->Bottom != historyBottom)
      continue;
    for (const Text& text : w->Texts) {
      // Badges are told apart by address, so a text counts as a marker when it points at that very
      // object.
      if (text.Badge == &upMarker) {
        EXPECT_EQ((std::pair{text.Column, text.Line}), (std::pair{60, 9}));
        EXPECT_EQ(text.Dy, 4);
        s.up = true;
      } else if (text.Badge == &waitingMarker) {
        EXPECT_EQ((std::pair{text.Column, text.Line}), (std::pair{60, 13}));
        EXPECT_EQ(text.Dy, markDy);
        s.down = true;
      } else if (text.Line == historyTop + 1) {
        EXPECT_EQ(text.Column, messageColumn);
        s.first = text.Value;
      }
    }
  }
  return s;
}

// The two trailing spaces let the scroll test see that they are gone from the drawn line.
lines numbered(int n) {
  lines out;
  for (int i = 0; i < n; ++i) out.push_back("L" + std::to_string(i) + "  ");
  return out;
}

// The window holds five lines and opens at the end: of 12 lines the top one is L7, since 12 - 5 =
// 7. U and D move by one line, L and R by five, stopped at both ends: L from L3 gives L0, and R
// from L5 gives L7 rather than L10. Three lines fit whole, so neither marker shows and no key
// moves them.
TEST(ShowHistory, ScrollsByLineAndByWindow) {
  struct step {
    const char* keys;
    shown want;
  };
  const std::pair<int, std::vector<step>> cases[] = {
      {12,
       {{"-", {"L7", true, false}},
        {"U", {"L6", true, true}},
        {"U", {"L5", true, true}},
        {"U", {"L4", true, true}},
        {"U", {"L3", true, true}},
        {"L", {"L0", false, true}},
        {"U", {"L0", false, true}},
        {"R", {"L5", true, true}},
        {"R", {"L7", true, false}},
        {"D", {"L7", true, false}}}},
      {3, {{"-", {"L0"}}, {"U", {"L0"}}, {"R", {"L0"}}, {"D", {"L0"}}}},
  };
  for (const auto& [n, steps] : cases) {
    SCOPED_TRACE(n);
    bool closed = false;
    // The init capture gives the lambda its own plain copy of n, which is a structured binding
    // outside.
    auto g = playing([&, n = n](logicTask& t) {
      inside(t).history.state.history = {numbered(n)};
      t.showHistory();
      // Reached once showHistory has returned, so it tells that the window was really left and not
      // just hidden.
      closed = true;
    });
    logicTask& t = engineSide::task(*g);
    for (const step& s : steps) {
      SCOPED_TRACE(s.keys);
      // The "-" after each key lets it go, so that a repeated U counts as a new press. The first
      // step presses nothing and reads the opening position.
      ASSERT_TRUE(feed(*g, {s.keys, "-"}));
      shown now = historyWindow(t);
      EXPECT_EQ(now.first, s.want.first) << "trailing spaces are dropped";
      EXPECT_EQ(now.up, s.want.up);
      EXPECT_EQ(now.down, s.want.down);
    }
    feed(*g, {"X", "-"});
    EXPECT_TRUE(closed);
  }
}

TEST(ShowHistory, OverTheWindowsAndOffAgain) {
  // This local hides the function inside() for the rest of the test, which is why the calls below
  // are written classic::inside.
  windowPtr inside;
  bool covered = true, done = false;
  auto g = playing([&](logicTask& t) {
    inside = t.openWindow(20, 9, 30, 10);
    classic::inside(t).history.state.history = {{"a"}};
    classic::inside(t).history.state.historyAsked = true;
    t.showHistory();
    // Read after showHistory returns, so it holds the state left behind, while the check further
    // down reads the same flag with the window open.
    covered = classic::inside(t).showing.fieldCovered;
    done = true;
  });
  logicTask& t = engineSide::task(*g);
  ASSERT_TRUE(feed(*g, {"-"}));
  // The task's own window stays first; the title and the history body are added after it and so
  // lie over it.
  ASSERT_EQ(classic::inside(t).windowing.windows.size(), 3u);
  EXPECT_EQ(classic::inside(t).windowing.windows[0], inside);
  const Window& title = *classic::inside(t).windowing.windows[1];
  EXPECT_EQ((std::array{title.Left, title.Top, title.Right, title.Bottom}), (std::array{16, 6, 32, 7}));
  EXPECT_EQ(title.Texts, (std::vector<Text>{{.Column = 18, .Line = 6, .Dy = 16, .Value = "直前の会話履歴"}}));
  EXPECT_EQ(historyWindow(t).first, "a");
  EXPECT_TRUE(classic::inside(t).showing.fieldCovered);
  EXPECT_FALSE(classic::inside(t).history.state.historyAsked);

  // Closed with Confirm: the windows go at once, the call returns once Confirm is let go.
  ASSERT_TRUE(feed(*g, {"C", "C"}));
  EXPECT_EQ(classic::inside(t).windowing.windows, std::vector<windowPtr>{inside});
  EXPECT_FALSE(done);
  feed(*g, {"-"});
  EXPECT_TRUE(done);
  EXPECT_FALSE(covered);
}

// A work whose figure South of the player holds a conversation of three pages, then gives 1 gold.
testkit::ClassicWork conversation() {
  testkit::ClassicWork w = fieldWork();
  // Cells count 20 to a row: the player starts at column 5, row 5, and the figure at column 5, row
  // 6 is one row below.
  w.startCell = 5 + 20 * 5;
  w.events[0] = {testkit::ClassicEvent::At(0, 5, 6, 1)};
  // The byte after each '*' is the length of its text: 3 covers 'b', the line break '#' and 'B'.
  // The gold comes after the last page, so State.Gold tells whether the conversation has run to
  // its end.
  w.events[0][0].pages[0].script = {'*', 1, 'a', '*', 3, 'b', '#', 'B', '*', 1, 'c', 'g', 1, 0};
  return w;
}

liveField historyPlay(const testkit::ClassicWork& w, bool on = true) {
  return liveField(w, [on](Game& g) {
    if (on) g.KeepHistory();
  });
}

// Compares top and bottom alone, which is enough to tell whether the window is there;
// historyWindow reads what is in it.
bool historyOpen(const logicTask& t) {
  for (const windowPtr& w : classic::inside(t).windowing.windows)
    if (w->Top == historyTop && w->Bottom == historyBottom) return true;
  return false;
}

// The history holds the pages already left, not the one on screen: on page "c" it has "a" and "b",
// "B". The last page joins it when the event ends.
TEST(MessageHistory, AConversationRereadInItsLastPage) {
  liveField p = historyPlay(conversation());
  p.hold("C", 3);
  p.hold("-", 3);
  p.press("H");
  EXPECT_FALSE(historyOpen(p.t)) << "the first page of a conversation has no history";
  p.press("C");
  // Each Confirm turns one page, so two of them lead from "a" to "c".
  p.press("C");
  p.press("H");
  ASSERT_TRUE(historyOpen(p.t));
  EXPECT_EQ(inside(p.t).historyText(), (lines{"a", "", "b", "B"}));
  EXPECT_EQ(historyWindow(p.t).first, "a") << "four lines fit: shown from the first";

  // Closed with Confirm, the page still waits; that Confirm does not move it on.
  p.press("C");
  EXPECT_FALSE(historyOpen(p.t));
  // Ten updates without a key give a leftover Confirm time to act; gold still at 0 and page "c"
  // still in the window show that none did.
  p.hold("-", 10);
  EXPECT_TRUE(inside(p.t).history.state.inEvent);
  EXPECT_EQ(inside(p.t).State.Gold, 0);
  EXPECT_EQ(pageLines(*inside(p.t).windowing.message.window), lines{"c"});

  p.press("C");
  EXPECT_FALSE(inside(p.t).history.state.inEvent);
  EXPECT_EQ(inside(p.t).State.Gold, 1);
  EXPECT_EQ(inside(p.t).historyText(), (lines{"a", "", "b", "B", "", "c"}))
      << "the last page once the event is over";

  // On the field the same window opens; the next conversation empties the history at its first page.
  p.press("H");
  EXPECT_TRUE(historyOpen(p.t));
  p.press("X");
  EXPECT_FALSE(historyOpen(p.t));
  // Talking to the figure again starts a new event. Its first page drops the old history before
  // any page of its own is kept, so H finds nothing to show.
  p.hold("C", 3);
  p.hold("-", 3);
  EXPECT_TRUE(inside(p.t).history.state.history.empty());
  p.press("H");
  EXPECT_FALSE(historyOpen(p.t));
}

// The same keys as in the conversation above, without KeepHistory: the pages turn and the gold is
// given as before, but H opens nothing during the event or after it.
TEST(MessageHistory, SwitchedOffNothingIsKept) {
  liveField p = historyPlay(conversation(), false);
  p.hold("C", 3);
  p.hold("-", 3);
  p.press("C");
  p.press("C");
  p.press("H");
  EXPECT_FALSE(historyOpen(p.t));
  p.press("C");
  EXPECT_EQ(inside(p.t).State.Gold, 1);
  EXPECT_TRUE(inside(p.t).history.state.history.empty());
  p.press("H");
  EXPECT_FALSE(historyOpen(p.t));
}

// After two Confirms the last page is waiting, and after a third the event is over, so the window
// is open once inside a message wait and once straight from the field. Closing must unwind both
// without an error.
TEST(MessageHistory, ClosingThePlayWhileTheWindowIsOpen) {
  const std::pair<const char*, int> cases[] = {{"in a message wait", 2}, {"on the field", 3}};
  for (const auto& [name, presses] : cases) {
    SCOPED_TRACE(name);
    liveField p = historyPlay(conversation());
    p.hold("C", 3);
    p.hold("-", 3);
    for (int i = 0; i < presses; ++i) p.press("C");
    p.press("H");
    ASSERT_TRUE(historyOpen(p.t));
    p.game->Close();
    EXPECT_TRUE(p.game->Err().ok());
    EXPECT_FALSE(p.game->Update(Input{}));
  }
}

}  // namespace
}  // namespace classic
