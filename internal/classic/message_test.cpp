/*
 * Checks how printed text is broken into lines and pages, what the control characters do, and what
 * closing the message leaves behind. Each test runs a small script as the game's logic task and
 * drives it with updates: a result of true means the script is still running, false that it has
 * finished. Scripts copy texts or counters into locals where a value has to be caught at a certain
 * point.
 */
#include <gtest/gtest.h>

#include <string>

#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

std::string repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct lineCase {
  std::string name;
  std::string text;
  bool waits;  // for a key before it ends; the texts are those after the key
  std::vector<Text> texts;
};

TEST(Message, LineBreakingAndControlCharacters) {
  // Forty half-width letters or twenty full-width ones fill a line, and four lines fill a page, so
  // the 161st letter is the first that needs a key.
  std::string line = repeat("a", 40);
  // Expected texts give column, line, vertical offset and value. The NUL case passes its length of
  // 5, since a plain literal would already end at the NUL.
  std::vector<lineCase> cases{
      {"41st letter starts a line", repeat("a", 41), false, {{20, 2, 0, line}, {20, 3, 0, "a"}}},
      {"a full-stop hangs past a full line",
       repeat("あ", 20) + "。い",
       false,
       {{20, 2, 0, repeat("あ", 20) + "。"}, {20, 3, 0, "い"}}},
      {"a full-width letter after a full line",
       repeat("あ", 20) + "い",
       false,
       {{20, 2, 0, repeat("あ", 20)}, {20, 3, 0, "い"}}},
      {"161st letter starts a page", repeat("a", 161), true, {{20, 2, 0, "a"}}},
      {"a full page does not let the stop hang",
       repeat("a", 120) + repeat("あ", 20) + "。",
       true,
       {{20, 2, 0, "。"}}},
      {"# starts a line", "ab#cd", false, {{20, 2, 0, "ab"}, {20, 3, 0, "cd"}}},
      {"NUL ends the text", std::string("ab\0cd", 5), false, {{20, 2, 0, "ab"}}},
      {"CR and LF are ignored", "a\r\nb", false, {{20, 2, 0, "ab"}}},
      {"@ waits and starts a page", "ab@cd", true, {{20, 2, 0, "cd"}}},
      {"_ waits and starts a page", "ab_cd", true, {{20, 2, 0, "cd"}}},
      {"control characters in a name", "名前#は", false, {{20, 2, 0, "名前"}, {20, 3, 0, "は"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Text> seen;
    auto g = playing([&](logicTask& task) {
      task.print(c.text);
      seen = inside(task).windowing.message.window->Texts;
    });
    // Three updates without a key finish the texts that need none; the others are still waiting
    // and have had their release.
    bool running = feed(*g, {"-", "-", "-"});
    EXPECT_EQ(running, c.waits);
    if (running) {
      EXPECT_FALSE(feed(*g, {"C", "-"}));
    }
    EXPECT_EQ(seen, c.texts);
  }
}

TEST(Message, APageEndWaitsForTheReleaseThenAKey) {
  std::vector<Text> seen;
  auto g = playing([&](logicTask& task) {
    task.print("ab_cd");
    seen = inside(task).windowing.message.window->Texts;
  });
  // Held from before: let go, then press.
  EXPECT_TRUE(feed(*g, {"C", "C", "-", "-"}));
  // Only this press, made after the key was up, ends the page.
  EXPECT_FALSE(feed(*g, {"C"}));
  EXPECT_EQ(seen, (std::vector<Text>{{20, 2, 0, "cd"}}));
}

TEST(Message, APauseHoldsTwelveUpdatesAndKeepsTheRemainder) {
  int took = 0, debt = -1;
  auto g = playing([&](logicTask& task) {
    int start = inside(task).clock;
    task.print("a;b");
    took = inside(task).clock - start;
    debt = inside(task).debt;
  });
  // Twenty updates are more than the 12 needed, and the loop stops as soon as the script ends.
  for (int i = 0; i < 20 && g->Update(Input{}); ++i) {
  }
  EXPECT_EQ(took, 12);
  EXPECT_EQ(debt, 0);
}

TEST(Message, PrintedTextsAreRunsOfTheMessageWindow) {
  for (bool raised : {false, true}) {
    SCOPED_TRACE(raised);
    bool pageShown = false;
    auto g = playing([&](logicTask& task) {
      inside(task).history.state.inEvent = true;
      task.print("ab");
      pageShown = inside(task).history.state.pageShown;
      task.frame();
    });
    // Set before the first update, because the window takes its raise when print opens it.
    if (raised) g->MarkMessageWait();
    ASSERT_TRUE(g->Update(Input{}));
    EXPECT_EQ(g->VisibleText(),
              (std::vector<Text>{{.Column = 20, .Line = 2, .Dy = raised ? -8 : 0, .Value = "ab"}}));
    EXPECT_TRUE(pageShown);
  }
}

TEST(Message, ClosingRedrawsTheMessageAreaAndKeepsTheWindow) {
  auto g = playing([](logicTask& task) {
    inside(task).field.buffer.fill(3);
    inside(task).field.shown.fill(7);
    task.print("ab");
    task.closeMessage();
  });
  EXPECT_FALSE(g->Update(Input{}));
  const logicTask& task = engineSide::task(*g);
  for (int y = 0; y < ScreenRows; ++y) {
    for (int x = 0; x < ScreenColumns; ++x) {
      // The redrawn rectangle leaves out its right and bottom edges: columns 4 to 15 of rows 0 to
      // 4 take the 3 from buffer, the other cells keep their 7.
      bool redrawn = x >= 4 && x < 16 && y < 5;
      EXPECT_EQ(inside(task).field.shown[static_cast<size_t>(x + ScreenColumns * y)], redrawn ? 3 : 7)
          << x << "," << y;
    }
  }
  EXPECT_TRUE(inside(task).windowing.windows.empty());
  ASSERT_TRUE(inside(task).windowing.message.window);
  EXPECT_EQ(inside(task).windowing.message.window->Texts, (std::vector<Text>{{20, 2, 0, "ab"}}));
  EXPECT_FALSE(inside(task).windowing.message.open);
  EXPECT_EQ(inside(task).windowing.message.row, 1);
}

}  // namespace
}  // namespace classic
