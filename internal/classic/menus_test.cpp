#include "internal/classic/menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "internal/classic/fake_saves.h"
#include "internal/classic/save_record.h"
#include "internal/classic/scripted_play.h"

namespace classic {
namespace {

rectangle cells(const Window& w) { return rectangle{w.Left, w.Top, w.Right, w.Bottom}; }

TEST(TurnPage, MovesFirstByAPageAndKeepsThePlace) {
  struct {
    int result, first, step, total;
    int wantFirst, wantPlace;
  } cases[] = {
      {-14, 0, 10, 50, 10, 5},                         // Right on place 5
      {-21, 0, 10, 50, 40, 0},                         // Left on place 0
      {-19, 40, 10, 50, 0, 0},                         // Right on place 0 of the last page wraps to the first
      {-25, 10, 10, 50, 0, 4},                         // Left on place 4
      {-20, 7, 10, 50, 7, 0},  {-14, 0, 10, 0, 0, 5},  // an empty list stays where it is
  };
  for (const auto& c : cases) {
    int first = c.first;
    int place = turnPage(c.result, first, c.step, c.total);
    EXPECT_EQ(first, c.wantFirst) << c.result << " from " << c.first;
    EXPECT_EQ(place, c.wantPlace) << c.result << " from " << c.first;
  }
}

TEST(MenuWindows, CaptionPutsTheMarkedTitleAndTheSecondLine) {
  idleTask t;
  windowPtr both = t.task.caption(2, 3, 20, 8, "道具", "だれが？");
  EXPECT_EQ(both->Texts, (std::vector<Text>{{4, 4, 0, "※道具"}, {6, 5, 0, "だれが？"}}));
  windowPtr one = t.task.caption(30, 3, 50, 8, "魔法", "");
  EXPECT_EQ(one->Texts, (std::vector<Text>{{32, 4, 0, "※魔法"}}));
  EXPECT_EQ(t.task.windows, (std::vector<windowPtr>{both, one}));
}

TEST(MenuWindows, FindingReusesTheLowestMatchAndRaisingKeepsTheOthersInOrder) {
  idleTask t;
  logicTask& task = t.task;
  windowPtr a = task.openWindow(0, 0, 10, 3);
  windowPtr b = task.openWindow(20, 0, 30, 3);
  windowPtr c = task.openWindow(40, 0, 50, 3);
  // Same bounds as a, not dropped since it is set on the stack by hand.
  auto a2 = std::make_shared<Window>(*a);
  task.windows.push_back(a2);

  EXPECT_EQ(task.findWindow(0, 0, 10, 3), a);
  EXPECT_EQ(task.windows, (std::vector<windowPtr>{a, b, c, a2}));

  EXPECT_EQ(task.windowAt(20, 0, 30, 3), b);
  EXPECT_EQ(task.windows, (std::vector<windowPtr>{a, c, a2, b}));

  task.raise(std::make_shared<Window>());  // not on the stack: nothing moves
  EXPECT_EQ(task.windows, (std::vector<windowPtr>{a, c, a2, b}));

  windowPtr fresh = task.windowAt(60, 0, 70, 3);
  EXPECT_EQ(cells(*fresh), (rectangle{60, 0, 70, 3}));
  EXPECT_EQ(task.windows, (std::vector<windowPtr>{a, c, a2, b, fresh}));
}

TEST(MenuWindows, NoticeAndReportPrintInTheMenusMessageWindow) {
  std::optional<bool> openAfter;
  int rowAfter = 0;
  auto g = playing([&](logicTask& t) {
    t.report("保存できませんでした。_", base::Error::New("disk full"));
    openAfter = t.message.open;
    rowAfter = t.message.row;
  });
  ASSERT_TRUE(g->Update(Input{}));
  const logicTask& t = engineSide::task(*g);
  ASSERT_EQ(t.windows.size(), 1u);
  EXPECT_EQ(t.windows[0], t.message.window);
  EXPECT_EQ(cells(*t.windows[0]), (rectangle{16, 10, 63, 14}));
  EXPECT_EQ(t.VisibleText(), (std::vector<Text>{{20, 11, 0, "保存できませんでした。"}}));
  EXPECT_EQ(g->Problem().Message(), "disk full");
  // The trailing "_" waits for a key and starts a new page.
  EXPECT_FALSE(feed(*g, {"C"}));
  EXPECT_TRUE(t.VisibleText().empty());
  EXPECT_EQ(openAfter, false) << "the menus' message window is not the event's";
  EXPECT_EQ(rowAfter, 1);
}

// The title menu run alone on a play of the work.
struct titleRun {
  std::unique_ptr<Game> game;
  bool returned = false;

  logicTask& task() { return engineSide::task(*game); }
};

void startTitle(titleRun& run, const testkit::ClassicWork& work, std::shared_ptr<Saves> store,
                bool previews = false) {
  run.game = prepared(work.View());
  if (previews) run.game->ShowSavePreview();
  run.task().saves = std::move(store);
  run.task().State.Tone = toneRed;
  run.task().fade = 5;
  ASSERT_TRUE(engineSide::start(*run.game, [&run](logicTask& t) {
                t.titleMenu();
                run.returned = true;
              }).ok());
  ASSERT_TRUE(run.game->Update(Input{}));
}

TEST(TitleMenu, OpensOnABlankScreenWithTheArrowOnTheFirstChoice) {
  titleRun run;
  startTitle(run, fieldWork(), nullptr);
  Game& g = *run.game;
  std::vector<Text> texts = g.VisibleText();
  EXPECT_EQ(texts, (std::vector<Text>{{32, 6, 0, "最初から始める"}, {32, 7, 0, "ゲームを読み込む"}}));
  EXPECT_TRUE(run.task().blank);
  EXPECT_EQ(run.task().State.Tone, noTone);
  EXPECT_EQ(run.task().fade, 0);
  Picture frame;
  g.Compose(frame);
  EXPECT_EQ(frame.At(5, 5), marginColor) << "no field";
  EXPECT_EQ(frame.At(225, 140), frameColor);
  EXPECT_EQ(frame.At(240, 150), 0);
  for (int x = 238; x <= 254; ++x) EXPECT_EQ(frame.At(x, 151), x >= 240 && x <= 252 ? frameColor : 0) << x;
  EXPECT_FALSE(feed(g, {"C"}));
  EXPECT_TRUE(run.returned);
  EXPECT_FALSE(run.task().blank);
}

TEST(TitleMenu, LoadsAChosenSaveAndKeepsAskingWhileSlotsFail) {
  testkit::ClassicWork work = fieldWork();
  State saved;
  {
    auto fresh = newState(*work.View());
    ASSERT_TRUE(fresh.has_value());
    saved = fresh->state;
  }
  saved.Gold = 777;
  saved.Screen = 3;
  auto store = std::make_shared<datelessSaves>();
  store->files["SAVEDATA.3"] = encodeSave(saved, 4, 5);
  store->files["SAVEDATA.2"] = base::Bytes(100, 0);

  titleRun run;
  startTitle(run, work, store);
  Game& g = *run.game;
  // Load, then slot 1 (empty) and slot 2 (too short) fail and the chooser comes back on them.
  ASSERT_TRUE(feed(g, {"D", "-", "C", "-"}));
  ASSERT_TRUE(feed(g, {"C", "-"}));
  ASSERT_NE(run.task().windows.back()->Cursor, nullptr);
  EXPECT_EQ(run.task().windows.back()->Cursor->Line, 9);
  ASSERT_TRUE(feed(g, {"D", "-", "C", "-"}));
  EXPECT_EQ(run.task().windows.back()->Cursor->Line, 10);
  EXPECT_EQ(run.task().State.Gold, 0) << "a failed load changes nothing";
  ASSERT_TRUE(feed(g, {"D", "-"}));
  EXPECT_FALSE(feed(g, {"C"}));
  EXPECT_TRUE(run.returned);
  EXPECT_FALSE(run.task().blank);
  EXPECT_EQ(run.task().State.Gold, 777);
  EXPECT_EQ(run.task().State.Screen, 3);
  EXPECT_EQ(run.task().objects[0].x, 4);
  EXPECT_EQ(run.task().objects[0].y, 5);
}

TEST(TitleMenu, WithNoSavesCancelGoesBackToTheTitleMenu) {
  for (bool previews : {false, true}) {
    SCOPED_TRACE(previews ? "with previews" : "without previews");
    titleRun run;
    startTitle(run, fieldWork(), std::make_shared<datelessSaves>(), previews);
    Game& g = *run.game;
    ASSERT_TRUE(feed(g, {"D", "-", "C", "-"}));
    const Window& list = *run.task().windows.back();
    EXPECT_EQ(cells(list).x0, previews ? 14 : 32);
    EXPECT_EQ(cells(list).y0, 8);
    for (int slot = 0; slot < 4; ++slot) {
      ASSERT_TRUE(feed(g, {"C", "-"}));
      ASSERT_TRUE(feed(g, {"D", "-"}));
    }
    EXPECT_EQ(run.task().panel, nullptr);
    ASSERT_TRUE(feed(g, {"X", "-"}));
    EXPECT_EQ(run.task().windows.size(), 1u);
    EXPECT_EQ(g.VisibleText().front().Value, "最初から始める");
    EXPECT_FALSE(run.returned);
    EXPECT_TRUE(run.task().blank);
  }
}

}  // namespace
}  // namespace classic
