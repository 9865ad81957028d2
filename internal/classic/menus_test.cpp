/*
 * Plays the title, field and system menus by feeding keys update after update, and checks the
 * windows on the stack, the cursor, the fades and the save files; turnPage and the window helpers
 * are tested on their own first. startTitle runs titleMenu alone as a script on a prepared game,
 * while startField begins a whole play and walks through the title menu to the field. Windows are
 * told apart by their bounds, and the back of the stack is the topmost one. Menus have to be
 * opened in order, since a key goes to whichever chooser is waiting.
 */
#include "internal/classic/menus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

#include "internal/classic/fake_saves.h"
#include "internal/classic/save_record.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

rectangle cells(const Window& w) { return rectangle{w.Left, w.Top, w.Right, w.Bottom}; }

// A code of -20 + n pages forward and -20 - n back, with the cursor on place n - 1. So -25 is back
// from place 4, and from first 10 that gives 10 - 10 = 0. Paging back from first 0 wraps to 50 -
// 10 = 40.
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
  // The title sits 2 right and 1 down from the corner, (2 + 2, 3 + 1); the second line is 2
  // further right and 1 further down.
  EXPECT_EQ(both->Texts, (std::vector<Text>{{4, 4, 0, "※道具"}, {6, 5, 0, "だれが？"}}));
  windowPtr one = t.task.caption(30, 3, 50, 8, "魔法", "");
  // An empty second line adds no text at all, not an empty one.
  EXPECT_EQ(one->Texts, (std::vector<Text>{{32, 4, 0, "※魔法"}}));
  EXPECT_EQ(inside(t.task).windowing.windows, (std::vector<windowPtr>{both, one}));
}

TEST(MenuWindows, FindingReusesTheLowestMatchAndRaisingKeepsTheOthersInOrder) {
  idleTask t;
  logicTask& task = t.task;
  windowPtr a = task.openWindow(0, 0, 10, 3);
  windowPtr b = task.openWindow(20, 0, 30, 3);
  windowPtr c = task.openWindow(40, 0, 50, 3);
  // Same bounds as a, not dropped since it is set on the stack by hand.
  auto a2 = std::make_shared<Window>(*a);
  inside(task).windowing.windows.push_back(a2);

  // a and a2 have the same bounds and the lower one is found. Finding alone leaves the order of
  // the stack as it was.
  EXPECT_EQ(inside(task).findWindow(0, 0, 10, 3), a);
  EXPECT_EQ(inside(task).windowing.windows, (std::vector<windowPtr>{a, b, c, a2}));

  // windowAt also raises what it finds: b goes to the back and the others close up behind it.
  EXPECT_EQ(inside(task).windowAt(20, 0, 30, 3), b);
  EXPECT_EQ(inside(task).windowing.windows, (std::vector<windowPtr>{a, c, a2, b}));

  inside(task).raise(std::make_shared<Window>());  // not on the stack: nothing moves
  EXPECT_EQ(inside(task).windowing.windows, (std::vector<windowPtr>{a, c, a2, b}));

  // No window has these bounds, so a new one is opened, and it is on top already.
  windowPtr fresh = inside(task).windowAt(60, 0, 70, 3);
  EXPECT_EQ(cells(*fresh), (rectangle{60, 0, 70, 3}));
  EXPECT_EQ(inside(task).windowing.windows, (std::vector<windowPtr>{a, c, a2, b, fresh}));
}

TEST(MenuWindows, NoticeAndReportPrintInTheMenusMessageWindow) {
  // Written inside the script after report returns, so they hold the state left behind once the
  // message was dismissed. The optional stays empty if the script does not get that far.
  std::optional<bool> openAfter;
  int rowAfter = 0;
  auto g = playing([&](logicTask& t) {
    t.report("保存できませんでした。_", base::Error::New("disk full"));
    openAfter = inside(t).windowing.message.open;
    rowAfter = inside(t).windowing.message.row;
  });
  // One update runs the script up to the message's wait for a key, so the checks that follow see
  // the window still standing.
  ASSERT_TRUE(g->Update(Input{}));
  const logicTask& t = engineSide::task(*g);
  ASSERT_EQ(inside(t).windowing.windows.size(), 1u);
  EXPECT_EQ(inside(t).windowing.windows[0], inside(t).windowing.message.window);
  EXPECT_EQ(cells(*inside(t).windowing.windows[0]), (rectangle{16, 10, 63, 14}));
  EXPECT_EQ(t.VisibleText(), (std::vector<Text>{{20, 11, 0, "保存できませんでした。"}}));
  // The error is already there while the player reads the message.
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

// Fills the caller's run instead of returning one: the script keeps a reference to it and sets
// returned through it, so run has to stay in place as long as the game plays. A failed ASSERT in
// here ends this helper, not the test that called it.
void startTitle(titleRun& run, const testkit::ClassicWork& work, std::shared_ptr<Saves> store,
                bool previews = false) {
  run.game = prepared(work.View());
  if (previews) run.game->ShowSavePreview();
  inside(run.task()).saves = std::move(store);
  // A tone and a fade left from elsewhere, so the tests can see that the title menu resets both.
  inside(run.task()).State.Tone = toneRed;
  inside(run.task()).showing.fade = 5;
  ASSERT_TRUE(engineSide::start(*run.game, [&run](logicTask& t) {
                t.titleMenu();
                run.returned = true;
              }).ok());
  // The first update brings the title menu up and leaves it waiting for a key.
  ASSERT_TRUE(run.game->Update(Input{}));
}

TEST(TitleMenu, APlayOpensOnItWithTheArrowOnTheFirstChoice) {
  auto made = New(testkit::ClassicWork().View(), nullptr);
  ASSERT_TRUE(made.has_value()) << made.error().Message();
  Game& g = **made;
  ASSERT_TRUE(g.Update(Input{}));
  logicTask& t = engineSide::task(g);
  std::vector<Text> texts = g.VisibleText();
  EXPECT_EQ(texts, (std::vector<Text>{{32, 6, 0, "最初から始める"}, {32, 7, 0, "ゲームを読み込む"}}));
  EXPECT_TRUE(inside(t).showing.blank);
  EXPECT_EQ(inside(t).State.Tone, noTone);
  EXPECT_EQ(inside(t).showing.fade, 0);
  Picture frame;
  g.Compose(frame);
  EXPECT_EQ(frame.At(5, 5), marginColor) << "no field";
  EXPECT_EQ(frame.At(225, 140), frameColor);
  EXPECT_EQ(frame.At(240, 150), 0);
  // A row of pixels through the arrow: 13 pixels from 240 to 252 are drawn, with two undrawn ones
  // checked on either side.
  for (int x = 238; x <= 254; ++x) EXPECT_EQ(frame.At(x, 151), x >= 240 && x <= 252 ? frameColor : 0) << x;
  EXPECT_TRUE(feed(g, {"C"}));
  EXPECT_FALSE(inside(t).showing.blank);
  // Taking the first choice starts the play, fully faded at 15 and counting down from there.
  EXPECT_EQ(inside(t).showing.fade, 15) << "the start's fade in";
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
  // The place is not part of State, so encodeSave takes it separately; the last checks expect the
  // player at (4, 5).
  store->files["SAVEDATA.3"] = encodeSave(saved, 4, 5);
  // A whole record has 270 bytes, so 100 cannot be decoded.
  store->files["SAVEDATA.2"] = base::Bytes(100, 0);

  titleRun run;
  startTitle(run, work, store);
  Game& g = *run.game;
  // Load, then slot 1 (empty) and slot 2 (too short) fail and the chooser comes back on them.
  ASSERT_TRUE(feed(g, {"D", "-", "C", "-"}));
  ASSERT_TRUE(feed(g, {"C", "-"}));
  ASSERT_NE(inside(run.task()).windowing.windows.back()->Cursor, nullptr);
  EXPECT_EQ(inside(run.task()).windowing.windows.back()->Cursor->Line, 9);
  ASSERT_TRUE(feed(g, {"D", "-", "C", "-"}));
  EXPECT_EQ(inside(run.task()).windowing.windows.back()->Cursor->Line, 10);
  EXPECT_EQ(inside(run.task()).State.Gold, 0) << "a failed load changes nothing";
  ASSERT_TRUE(feed(g, {"D", "-"}));
  // False because titleMenu returned and the script ended with it, which is how a load that worked
  // shows here.
  EXPECT_FALSE(feed(g, {"C"}));
  EXPECT_TRUE(run.returned);
  EXPECT_FALSE(inside(run.task()).showing.blank);
  EXPECT_EQ(inside(run.task()).State.Gold, 777);
  EXPECT_EQ(inside(run.task()).State.Screen, 3);
  EXPECT_EQ(inside(run.task()).field.objects[0].x, 4);
  EXPECT_EQ(inside(run.task()).field.objects[0].y, 5);
}

TEST(TitleMenu, WithNoSavesCancelGoesBackToTheTitleMenu) {
  for (bool previews : {false, true}) {
    SCOPED_TRACE(previews ? "with previews" : "without previews");
    titleRun run;
    startTitle(run, fieldWork(), std::make_shared<datelessSaves>(), previews);
    Game& g = *run.game;
    ASSERT_TRUE(feed(g, {"D", "-", "C", "-"}));
    const Window& list = *inside(run.task()).windowing.windows.back();
    // With previews the list starts further left, at column 14 instead of 32.
    EXPECT_EQ(cells(list).x0, previews ? 14 : 32);
    EXPECT_EQ(cells(list).y0, 8);
    // Tries the slots in turn. There is no save in the store, so the chooser has to come back
    // after each choice and still take the step down.
    for (int slot = 0; slot < 4; ++slot) {
      ASSERT_TRUE(feed(g, {"C", "-"}));
      ASSERT_TRUE(feed(g, {"D", "-"}));
    }
    // Without a save there is nothing to preview, so no preview window may be kept.
    EXPECT_EQ(inside(run.task()).menus.panel, nullptr);
    ASSERT_TRUE(feed(g, {"X", "-"}));
    // Cancelling removes the slot list and leaves the title menu's own window.
    EXPECT_EQ(inside(run.task()).windowing.windows.size(), 1u);
    EXPECT_EQ(g.VisibleText().front().Value, "最初から始める");
    EXPECT_FALSE(run.returned);
    EXPECT_TRUE(inside(run.task()).showing.blank);
    EXPECT_EQ(inside(run.task()).State.Tone, noTone) << "the title's colours are the normal ones";
    EXPECT_EQ(inside(run.task()).showing.fade, 0);
  }
}

// Holds the keys over a field tick, then lets go: a chooser takes them once and the field sees them.
bool press(Game& g, std::string_view keys) {
  for (int i = 0; i < cycleUpdates; ++i) {
    if (!g.Update(held(keys))) return false;
  }
  return g.Update(Input{});
}

bool idle(Game& g, int updates) {
  for (int i = 0; i < updates; ++i) {
    if (!g.Update(Input{})) return false;
  }
  return true;
}

// Needs at least one open window, and the reference holds as long as that window stays on the
// stack.
const Window& top(const logicTask& t) { return *inside(t).windowing.windows.back(); }

// The test and the game share the store, so a test can put saves in or set an error before a key
// is pressed and look at the files afterwards.
struct fieldRun {
  std::unique_ptr<Game> game;
  std::shared_ptr<datedSaves> store = std::make_shared<datedSaves>();

  logicTask& task() { return engineSide::task(*game); }
  // Needs a topmost window that has a cursor, so it is for moments when a chooser is waiting.
  const Cursor& cursor() { return *top(task()).Cursor; }
};

// A new game of the work past the title menu and the fade in, walking on its start screen.
void startField(fieldRun& run, const testkit::ClassicWork& work,
                const std::function<void(Game&)>& setters = nullptr) {
  auto made = New(work.View(), run.store);
  ASSERT_TRUE(made.has_value()) << made.error().Message();
  run.game = std::move(*made);
  // Settings are made before the first update, so they hold from the title menu on.
  if (setters) setters(*run.game);
  ASSERT_TRUE(run.game->Update(Input{}));
  ASSERT_TRUE(press(*run.game, "C"));
  // The fade in goes from 15 to 0 at two updates a step, which makes 30 updates.
  ASSERT_TRUE(idle(*run.game, 30));
  ASSERT_TRUE(inside(run.task()).windowing.windows.empty());
}

// From the field: the field menu, then its system menu.
void openSystemMenu(fieldRun& run) {
  ASSERT_TRUE(press(*run.game, "X"));
  // Up from the first entry wraps round to the last, the system menu.
  ASSERT_TRUE(press(*run.game, "U"));
  ASSERT_TRUE(press(*run.game, "C"));
  ASSERT_EQ(cells(top(run.task())), (rectangle{8, 5, 29, 9}));
}

TEST(FieldMenu, OpensOverTheFieldAndCancelLeavesNoWindow) {
  // At 0 the menu blanks the field and at 0.75 the field stays visible beneath it; fieldCovered is
  // set in both cases.
  for (double opacity : {0.0, 0.75}) {
    SCOPED_TRACE(opacity);
    fieldRun run;
    startField(run, fieldWork(), [&](Game& g) { g.OverlayMenu(opacity); });
    logicTask& t = run.task();
    ASSERT_TRUE(press(*run.game, "X"));
    EXPECT_EQ(cells(top(t)), (rectangle{4, 1, 19, 8}));
    ASSERT_EQ(inside(t).windowing.windows.size(), 3u);
    EXPECT_EQ(cells(*inside(t).windowing.windows[0]), (rectangle{52, 13, 75, 14})) << "the gold window";
    EXPECT_EQ(cells(*inside(t).windowing.windows[1]), (rectangle{22, 3, 75, 8})) << "the party window";
    // The gold window is the lowest of the three, so its text comes first.
    EXPECT_EQ(t.VisibleText().front().Value, goldText(0));
    EXPECT_EQ(run.cursor().Column, 6);
    EXPECT_EQ(run.cursor().Line, 2);
    EXPECT_EQ(inside(t).showing.blank, opacity == 0) << "an opaque menu hides the field";
    EXPECT_TRUE(inside(t).showing.fieldCovered);
    ASSERT_TRUE(press(*run.game, "X"));
    EXPECT_TRUE(inside(t).windowing.windows.empty());
    EXPECT_FALSE(inside(t).showing.blank);
    EXPECT_FALSE(inside(t).showing.fieldCovered);
    // Leaving the menu has to draw the field's figures again, not just drop the windows.
    EXPECT_NE(inside(t).field.objects[0].view.picture, nullptr) << "the player drawn again";
  }
}

TEST(FieldMenu, AfterTheStatusScreenTheCursorComesBackAndMagicFirstRestoresThePartyWindow) {
  fieldRun run;
  startField(run, fieldWork());
  logicTask& t = run.task();
  // A window's height in the stack, or -1 when no window has these bounds; a greater index lies
  // over a smaller one.
  auto indexOf = [&t](rectangle bounds) {
    for (std::size_t i = 0; i < inside(t).windowing.windows.size(); ++i)
      if (cells(*inside(t).windowing.windows[i]) == bounds) return static_cast<int>(i);
    return -1;
  };
  const rectangle menu{4, 1, 19, 8}, party{22, 3, 75, 8};
  ASSERT_TRUE(press(*run.game, "X"));
  // Into the equipment and out again: the menu's choice is now 装備.
  ASSERT_TRUE(press(*run.game, "D"));
  ASSERT_TRUE(press(*run.game, "D"));
  ASSERT_TRUE(press(*run.game, "C"));
  ASSERT_TRUE(press(*run.game, "X"));
  ASSERT_EQ(cells(top(t)), menu);
  ASSERT_EQ(run.cursor().Line, 4);
  ASSERT_TRUE(press(*run.game, "D"));
  ASSERT_TRUE(press(*run.game, "C"));
  ASSERT_TRUE(press(*run.game, "C"));
  // The status screen's window reaches the screen's top and right edge.
  const auto statusWindow =
      std::find_if(inside(t).windowing.windows.begin(), inside(t).windowing.windows.end(),
                   [](const windowPtr& w) { return cells(*w).y0 == 0 && cells(*w).x1 == 79; });
  ASSERT_NE(statusWindow, inside(t).windowing.windows.end()) << "the status screen stays beside the menu";
  // The bounds are copied because the next keys change the stack, and the iterator into it would
  // no longer hold.
  const rectangle status = cells(**statusWindow);
  EXPECT_EQ(cells(top(t)), menu);
  EXPECT_EQ(run.cursor().Line, 4) << "back on 装備, the choice before the status screen";
  ASSERT_LT(indexOf(party), indexOf(status)) << "the status screen lies over the party window";
  ASSERT_TRUE(press(*run.game, "U"));
  ASSERT_TRUE(press(*run.game, "C"));
  EXPECT_GT(indexOf(party), indexOf(status)) << "the party window comes back over the status screen";
  EXPECT_GT(indexOf(menu), indexOf(party)) << "and the menu is raised over it";
}

TEST(FieldMenu, ClosingThePlayInsideUncoversTheField) {
  fieldRun run;
  startField(run, fieldWork());
  openSystemMenu(run);
  ASSERT_TRUE(inside(run.task()).showing.fieldCovered);
  // Closes the play while the system menu is waiting for a key. No key ends the menus here, yet
  // both flags have to be cleared.
  run.game->Close();
  EXPECT_FALSE(inside(run.task()).showing.blank);
  EXPECT_FALSE(inside(run.task()).showing.fieldCovered);
}

TEST(SystemMenu, QuitFadesOutAndEndsThePlayWithoutError) {
  fieldRun run;
  startField(run, fieldWork());
  openSystemMenu(run);
  // Up from the first entry wraps round to quitting, the last one.
  ASSERT_TRUE(press(*run.game, "U"));
  // Drops the sounds queued so far, so the list taken at the end holds those of quitting.
  run.game->TakeSounds();
  int updates = 0;
  // Holds C for the first update and nothing after it. The limit of 100 ends the loop should the
  // play go on.
  for (Input in = held("C"); run.game->Update(in) && updates < 100; in = Input{}) ++updates;
  // The fade out accounts for 30 of these updates, as in the load test.
  EXPECT_EQ(updates, 32);
  EXPECT_TRUE(run.game->Err().ok());
  std::vector<Sound> sounds = run.game->TakeSounds();
  ASSERT_FALSE(sounds.empty());
  EXPECT_EQ(sounds.back(), (Sound{StopSound, 0}));
}

TEST(SystemMenu, SavesTheRecordOfThePlaceAndComesBackOnSave) {
  testkit::ClassicWork work = fieldWork();
  work.gold = 1234;
  // Cell 87, so the record has to give back 7 across and 4 down.
  work.startCell = 7 + 20 * 4;
  fieldRun run;
  startField(run, work, [](Game& g) { g.ShowSavePreview(); });
  openSystemMenu(run);
  ASSERT_TRUE(press(*run.game, "C"));
  ASSERT_EQ(cells(top(run.task())), (rectangle{14, 6, 31, 11}));
  ASSERT_TRUE(press(*run.game, "C"));
  ASSERT_TRUE(run.store->files.contains("SAVEDATA.1"));
  const base::Bytes& record = run.store->files["SAVEDATA.1"];
  EXPECT_EQ(record.size(), 270u);
  // Starts from the live state with the gold cleared, so the comparison below succeeds if
  // decodeSave brought 1234 back from the record; what a record does not hold is equal already.
  State back = inside(run.task()).State;
  back.Gold = 0;
  auto cell = decodeSave(record, back);
  ASSERT_TRUE(cell.has_value()) << cell.error().Message();
  EXPECT_EQ(*cell, (std::pair{7, 4}));
  EXPECT_EQ(back, inside(run.task()).State);
  logicTask& t = run.task();
  EXPECT_EQ(cells(top(t)), (rectangle{8, 5, 29, 9}));
  EXPECT_EQ(run.cursor().Line, 6);
  EXPECT_TRUE(inside(t).problem.ok());
  EXPECT_TRUE(std::any_of(inside(t).windowing.windows.begin(), inside(t).windowing.windows.end(),
                          [](const windowPtr& w) {
                            return cells(*w) == rectangle{52, 13, 75, 14};
                          }))
      << "the gold window outlives the preview";
}

TEST(SystemMenu, AFailedSaveIsReportedAndTheNextChooserStartsOnItsSlot) {
  fieldRun run;
  // Makes the store refuse to write, so the save fails after the slot has been chosen.
  run.store->writeError = base::Error::New("disk full");
  startField(run, fieldWork());
  openSystemMenu(run);
  ASSERT_TRUE(press(*run.game, "C"));
  ASSERT_TRUE(press(*run.game, "D"));
  ASSERT_TRUE(press(*run.game, "D"));
  // A single update instead of press, which would keep C held and then let go; the message has to
  // be still standing for the checks that follow.
  ASSERT_TRUE(run.game->Update(held("C")));
  logicTask& t = run.task();
  EXPECT_EQ(run.game->VisibleText().back(), (Text{20, 11, 0, "保存できませんでした。"}));
  EXPECT_EQ(run.game->Problem().Message(), "disk full");
  // Lets go of C, so that the next press counts as a new key and dismisses the message.
  ASSERT_TRUE(idle(*run.game, 1));
  ASSERT_TRUE(press(*run.game, "C"));
  EXPECT_EQ(cells(top(t)), (rectangle{8, 5, 29, 9}));
  EXPECT_EQ(run.cursor().Line, 6) << "back on the save";
  ASSERT_TRUE(press(*run.game, "C"));
  EXPECT_EQ(run.cursor().Line, 9) << "on the slot that failed";
  // Cancelling forgets the slot that failed.
  ASSERT_TRUE(press(*run.game, "X"));
  ASSERT_TRUE(press(*run.game, "C"));
  EXPECT_EQ(run.cursor().Line, 7) << "a cancelled choice starts the next on the first slot";
  // A later save that works leaves the failure for the player's bottom line.
  run.store->writeError = base::Error();
  ASSERT_TRUE(press(*run.game, "C"));
  EXPECT_TRUE(run.store->files.contains("SAVEDATA.1"));
  EXPECT_EQ(run.game->Problem().Message(), "disk full");
}

TEST(SystemMenu, LoadFadesOutThenStartsThePlayAtTheSavedPlace) {
  testkit::ClassicWork work = fieldWork();
  fieldRun run;
  State saved;
  {
    auto fresh = newState(*work.View());
    ASSERT_TRUE(fresh.has_value());
    saved = fresh->state;
  }
  saved.Screen = 1;
  saved.Gold = 999;
  // The save goes into slot 2, so slot 1 stays empty and the chooser has to come back once before
  // the load succeeds.
  run.store->files["SAVEDATA.2"] = encodeSave(saved, 5, 6);
  startField(run, work);
  openSystemMenu(run);
  ASSERT_TRUE(press(*run.game, "D"));
  ASSERT_TRUE(press(*run.game, "C"));
  ASSERT_TRUE(press(*run.game, "C"));
  EXPECT_EQ(run.cursor().Line, 7) << "the first slot holds no save: the chooser comes back on it";
  ASSERT_TRUE(press(*run.game, "D"));
  // A single update takes the key, so the loop below counts from the fade's beginning.
  ASSERT_TRUE(run.game->Update(held("C")));
  logicTask& t = run.task();
  std::vector<int> fades;
  // fades[i] is the fade after i + 1 further updates. It changes by one in two updates: up to 15
  // at index 29, then down from 14 at index 31 to 0 at index 59, so 30 updates each way.
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(run.game->Update(Input{}));
    fades.push_back(inside(t).showing.fade);
  }
  EXPECT_EQ(fades[1], 1);
  EXPECT_EQ(fades[29], 15) << "faded out after 30 updates";
  EXPECT_EQ(fades[31], 14) << "then the start's fade in";
  EXPECT_EQ(fades[58], 1);
  EXPECT_EQ(fades[59], 0);
  EXPECT_EQ(inside(t).State.Screen, 1);
  EXPECT_EQ(inside(t).State.Gold, 999);
  EXPECT_EQ(inside(t).field.objects[0].x, 5);
  EXPECT_EQ(inside(t).field.objects[0].y, 6);
  // Loading from inside the menus has to leave none of their windows or flags behind in the play
  // it starts.
  EXPECT_TRUE(inside(t).windowing.windows.empty());
  EXPECT_FALSE(inside(t).showing.blank);
  EXPECT_FALSE(inside(t).showing.fieldCovered);
}

}  // namespace
}  // namespace classic
