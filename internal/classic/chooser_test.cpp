/*
 * Plays menus, the event question and the gold window through scripted updates and checks answers,
 * sounds, texts and cursor. The lambda given to playing runs as the task's script, each Update
 * feeds it one set of held keys, and Update returns false once the script has ended. Results come
 * back through variables captured by reference, which are declared before the game so that they
 * outlive it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

// Three rows by two columns: a, b, c are places 0 to 2 in the left column and d, e, f are 3 to 5
// in the right.
menu sixPlaces(int initial, bool paging) {
  return menu{.items = {"a", "b", "c", "d", "e", "f"},
              .width = 4,
              .columns = 2,
              .rows = 3,
              .x = 10,
              .y = 2,
              .initial = initial,
              .paging = paging};
}

std::vector<Sound> effects(std::initializer_list<int> numbers) {
  std::vector<Sound> out;
  for (int n : numbers) out.push_back(Sound{EffectSound, n});
  return out;
}

// Each case must end exactly on its last key. Page codes carry the place the cursor was on: right
// from 5 gives 5 - 19 = -14, and left from 1 gives -1 - 21 = -22.
TEST(Choose, MovesWrapsTurnsPagesAndAnswers) {
  struct {
    std::string name;
    int initial;
    bool paging;
    std::vector<std::string_view> keys;
    int want;
    std::vector<Sound> sounds;
  } cases[] = {
      {"down wraps within the column", 2, false, {"-", "D", "-", "C"}, 0, effects({11, 15})},
      {"right goes to the next column", 2, false, {"-", "R", "-", "C"}, 5, effects({11, 15})},
      {"right wraps without paging", 5, false, {"-", "R", "-", "C"}, 2, effects({11, 15})},
      {"up wraps", 0, false, {"-", "U", "-", "C"}, 2, effects({11, 15})},
      {"right at the last column turns the page", 5, true, {"-", "R"}, -14, effects({11})},
      {"left at the first column turns back", 1, true, {"-", "L"}, -22, effects({11})},
      {"cancel", 3, false, {"-", "X"}, menuCancelled, effects({12})},
      {"a negative start is place 0", -4, false, {"-", "C"}, 0, effects({15})},
      {"keys held at the opening are waited out", 1, false, {"C", "C", "-", "C"}, 1, effects({15})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stays empty until choose returns, so a menu that has not answered cannot pass for place 0.
    std::optional<int> got;
    auto g = playing([&](logicTask& task) {
      Window w;
      got = task.choose(w, sixPlaces(c.initial, c.paging));
    });
    std::vector<Sound> sounds;
    bool ended = false;
    for (std::size_t i = 0; i < c.keys.size() && !ended; ++i) {
      ended = !g->Update(held(c.keys[i]));
      EXPECT_EQ(ended, i + 1 == c.keys.size()) << "update " << i + 1;
      for (const Sound& s : g->TakeSounds()) sounds.push_back(s);
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(sounds, c.sounds);
  }
}

TEST(Choose, PlacesItemsByColumnAndTheCursorBlinks) {
  auto g = playing([](logicTask& task) {
    windowPtr w = task.openWindow(8, 1, 40, 6);
    task.choose(*w, sixPlaces(4, false));
  });
  ASSERT_TRUE(g->Update(Input{}));
  const logicTask& task = engineSide::task(*g);
  const Window& w = *inside(task).windowing.windows.back();
  // The pitch is width 4 + 6 = 10, and text starts 2 columns right of the cursor, hence 12 and 22.
  EXPECT_EQ(w.Texts, (std::vector<Text>{{12, 2, 0, "a"},
                                        {12, 3, 0, "b"},
                                        {12, 4, 0, "c"},
                                        {22, 2, 0, "d"},
                                        {22, 3, 0, "e"},
                                        {22, 4, 0, "f"}}));
  ASSERT_TRUE(w.Cursor);
  EXPECT_EQ(w.Cursor->Column, 20);
  EXPECT_EQ(w.Cursor->Line, 3);
  // Update 1 has already run above, so the loop feeds input from 2 on. The cursor is shown in
  // updates 1 to 17, hidden in 18 to 34 and shown again from 35.
  for (int update = 1; update <= 40; ++update) {
    if (update > 1) {
      ASSERT_TRUE(g->Update(Input{}));
    }
    EXPECT_EQ(w.Cursor->Shown, ((update - 1) / 17) % 2 == 0) << update;
  }
  // A move shows the cursor at once and starts the blink again.
  ASSERT_TRUE(g->Update(held("U")));
  EXPECT_TRUE(w.Cursor->Shown);
  EXPECT_EQ(w.Cursor->Line, 2);
  ASSERT_TRUE(g->Update(Input{}));
  EXPECT_FALSE(g->Update(held("X")));
  EXPECT_FALSE(w.Cursor->Shown);
}

// show runs once for the opening place and once after the move down. Place 1 shifts the window
// from 20 to 16, so the cursor lands on 22 + (16 - 20) = 18.
TEST(Choose, AShowThatMovesTheWindowTakesTheCursor) {
  std::vector<int> shown;
  int column = 0;
  auto g = playing([&](logicTask& task) {
    windowPtr w = task.openWindow(20, 1, 40, 6);
    menu m{.items = {"a", "b"}, .width = 4, .columns = 1, .rows = 2, .x = 22, .y = 2};
    m.show = [&](int place) {
      shown.push_back(place);
      if (place == 1) w->Left -= 4;
    };
    task.choose(*w, m);
    column = w->Cursor->Column;
  });
  EXPECT_TRUE(feed(*g, {"-", "D", "-"}));
  EXPECT_FALSE(feed(*g, {"C"}));
  EXPECT_EQ(shown, (std::vector<int>{0, 1}));
  EXPECT_EQ(column, 18);
}

#ifndef NDEBUG
// assert does nothing under NDEBUG, so the test is compiled only where it can abort. choose is
// called directly, without a game, because its checks come before any drawing or waiting.
TEST(ChooseDeathTest, PagingLayoutsStayBelowThePageCodes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  baton lockStep;
  Comforts comforts;
  logicTask task(lockStep, comforts);
  Window w;
  // 6 columns of 3 rows make 18 places, the smallest count refused with paging.
  menu big{.items = {"a"}, .width = 4, .columns = 6, .rows = 3, .paging = true};
  EXPECT_DEATH(task.choose(w, big), "");
  // Without paging the place limit does not apply, so only the column check can stop this one.
  menu none{.items = {"a"}, .width = 4, .columns = 0, .rows = 3};
  EXPECT_DEATH(task.choose(w, none), "");
}
#endif

// keys has one entry per update, and the last entry must be the one that ends the question.
struct askCase {
  std::string name;
  bool cancelIsNo;
  std::vector<std::string_view> keys;
  bool yes;
};

TEST(AskEvent, AsksUntilAnsweredUnlessCancelMeansNo) {
  askCase cases[] = {
      {"yes", false, {"-", "C"}, true},
      {"no", false, {"-", "D", "-", "C"}, false},
      {"cancel asks again", false, {"-", "X", "-", "C"}, true},
      {"cancel is no", true, {"-", "X"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<bool> answer;
    auto g = playing([&](logicTask& task) {
      task.print("?");
      answer = inside(task).askEvent();
    });
    // Setting this after the script is handed over is early enough, as yesNo reads it only when a
    // cancel arrives.
    if (c.cancelIsNo) g->CancelIsNo();
    const logicTask& task = engineSide::task(*g);
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      bool running = g->Update(held(c.keys[i]));
      EXPECT_EQ(running, i + 1 < c.keys.size()) << "update " << i + 1;
      if (!running) break;
      // The message window and one question over it.
      ASSERT_EQ(inside(task).windowing.windows.size(), 2u);
      const Window& q = *inside(task).windowing.windows.back();
      // The question opens at 34, 7 and its menu sits 2 columns and 1 line further in, at 36, 8;
      // the text starts 2 columns after that, at 38.
      EXPECT_EQ(q.Texts, (std::vector<Text>{{38, 8, 0, "はい　"}, {38, 9, 0, "いいえ"}}));
      if (i == 0) {
        EXPECT_EQ(q.Cursor->Column, 36);
        EXPECT_EQ(q.Cursor->Line, 8);
      }
    }
    EXPECT_EQ(answer, c.yes);
    EXPECT_TRUE(inside(task).windowing.windows.empty());
    EXPECT_FALSE(inside(task).windowing.message.open);
  }
}

TEST(Gold, TheGoldWindowShowsTheWideAmount) {
  auto g = playing([](logicTask& task) {
    inside(task).State.Gold = 1234;
    inside(task).showGold();
  });
  EXPECT_FALSE(g->Update(Input{}));
  const logicTask& task = engineSide::task(*g);
  ASSERT_EQ(inside(task).windowing.windows.size(), 1u);
  const Window& w = *inside(task).windowing.windows.front();
  // Bounds are pixels, with cells 8 wide and 24 high and the last cell included: 52 * 8 = 416 and
  // (75 + 1) * 8 = 608 across, 13 * 24 = 312 and (14 + 1) * 24 = 360 down.
  EXPECT_EQ(w.Bounds(), (rectangle{416, 312, 608, 360}));
  EXPECT_EQ(w.Texts, (std::vector<Text>{{54, 14, 0, "Ｇ／\u3000\u3000\u3000\u3000１２３４"}}));
}

}  // namespace
}  // namespace classic
