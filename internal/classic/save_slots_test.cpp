/*
 * Tests the slot chooser and its preview panel, from the pure helpers up to a play driven by key
 * input. savedWork builds a small work and encodes a save of it; startPreview puts that save in a
 * store, opens a gold window and a chooser, and runs the play to its first update. The tests then
 * read the panel's texts and picture by cell or pixel. The last ones check that a picture that
 * fails, or one that succeeds, leaves the running play undisturbed.
 */
#include "internal/classic/save_slots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "internal/classic/fake_saves.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

using namespace std::chrono_literals;

// Matches only a text that starts exactly at the cell, and returns the first one. The pointer goes
// into w.Texts, so it holds only while that list is unchanged.
const Text* textAt(const Window& w, int column, int line) {
  for (const Text& t : w.Texts) {
    if (t.Column == column && t.Line == line) return &t;
  }
  return nullptr;
}

std::string valueAt(const Window& w, int column, int line) {
  const Text* t = textAt(w, column, line);
  return t ? t->Value : "(none)";
}

TEST(Halve, TakesTheCheckeredPixelOfEachPair) {
  Picture full(4, 4);
  // Each value spells its own position, 10 * y + x, so the expected 12 is the pixel at x 2, y 1,
  // and 21 the one at x 1, y 2.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) full.Set(x, y, static_cast<std::uint8_t>(10 * y + x));
  full.palette = {base::Color{1, 2, 3, 255}};
  Picture half = halve(full);
  ASSERT_EQ(half.width, 2);
  ASSERT_EQ(half.height, 2);
  EXPECT_EQ(half.pixels, (std::vector<std::uint8_t>{0, 12, 21, 33}));
  EXPECT_EQ(half.palette, full.palette);
  // An odd last row or column has no pair and is left out.
  Picture odd = halve(Picture(5, 3));
  EXPECT_EQ(odd.width, 2);
  EXPECT_EQ(odd.height, 1);
}

TEST(Retone, MapsEachColourToTheNearestShownOne) {
  auto grey = [](int v, std::uint8_t alpha = 255) {
    auto c = static_cast<std::uint8_t>(v);
    return base::Color{c, c, c, alpha};
  };
  std::vector<base::Color> ramp;
  for (int i = 0; i < 8; ++i) ramp.push_back(grey(i * 30));
  const base::Color red{255, 0, 0, 255}, blue{0, 0, 255, 255};
  // In the tie, 105 is 45 away from both 60 and 150, a sum of 3 * 45 * 45 = 6075 each, while red
  // and blue are far greater; index 2 is met first and wins. In the alpha case 89 is 1 away from
  // 90, whose alpha of 0 must not matter. In the last case index 9 has no entry in made and passes
  // through.
  struct {
    const char* what;
    std::vector<base::Color> made, shown;
    std::vector<std::uint8_t> pixels, want;
  } cases[] = {
      {"equal palettes", ramp, ramp, {0, 1, 2, 5, 7}, {0, 1, 2, 5, 7}},
      {"midway between 2 and 5 takes the lower",
       {grey(105)},
       {red, blue, grey(60), red, blue, grey(150)},
       {0},
       {2}},
      {"alpha is not counted", {grey(89)}, {ramp[0], ramp[1], ramp[2], grey(90, 0), ramp[4]}, {0}, {3}},
      {"indices beyond made stay", {grey(210)}, ramp, {0, 9}, {7, 9}},
  };
  for (const auto& c : cases) {
    Picture p(static_cast<int>(c.pixels.size()), 1);
    p.pixels = c.pixels;
    retone(p, c.made, c.shown);
    EXPECT_EQ(p.pixels, c.want) << c.what;
  }
}

TEST(SaveDate, IsShownInTheZoneOfTheTime) {
  auto at = [](std::chrono::sys_days day, std::chrono::minutes time) { return base::Time(day + time); };
  // The offset is in seconds. 00:07 plus nine hours is 09:07 on the same day; 02:00 on 1 March
  // less five hours falls back onto the leap day; the third case has no offset and stays at the
  // last minute of the year.
  struct {
    ZonedTime time;
    const char* want;
  } cases[] = {
      {{at(std::chrono::sys_days{std::chrono::year{2024} / 3 / 5}, 7min), 9 * 3600}, "2024/03/05 09:07"},
      {{at(std::chrono::sys_days{std::chrono::year{2024} / 3 / 1}, 2h), -5 * 3600}, "2024/02/29 21:00"},
      {{at(std::chrono::sys_days{std::chrono::year{1999} / 12 / 31}, 23h + 59min), 0}, "1999/12/31 23:59"},
  };
  for (const auto& c : cases) EXPECT_EQ(saveDate(c.time), c.want);
}

TEST(ChooseSlot, TheListFitsAboveTheBottomAndStartsOnAValidSlot) {
  struct {
    const char* what;
    int slots, left, top, initial;
    rectangle list;  // in cells: left, top, right, bottom
    int cursorLine;
  } cases[] = {
      {"8 slots from (14,6)", 8, 14, 6, 0, {14, 6, 31, 15}, 7},
      {"4 slots starting past the last", 4, 14, 6, 7, {14, 6, 31, 11}, 10},
      {"the title's chooser without previews", 4, 32, 8, 1, {32, 8, 49, 13}, 10},
      {"8 slots from line 8 move up", 8, 14, 8, 0, {14, 6, 31, 15}, 7},
      {"the title's chooser with previews", 4, 14, 8, 3, {14, 8, 31, 13}, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 99 is no slot, so a chooser that never returned would show up.
    int chosen = 99;
    auto g = playing([&](logicTask& t) { chosen = t.chooseSlot(c.left, c.top, c.initial); });
    // Must come before the first Update, as chooseSlot reads the number of extra slots when it
    // runs.
    g->SetSaveSlots(c.slots);
    ASSERT_TRUE(g->Update(Input{}));
    const logicTask& t = engineSide::task(*g);
    ASSERT_EQ(inside(t).windowing.windows.size(), 1u);
    const Window& w = *inside(t).windowing.windows.back();
    EXPECT_EQ((rectangle{w.Left, w.Top, w.Right, w.Bottom}), c.list);
    // The menu stands 2 cells inside the list and its items 2 cells further, which leaves room for
    // the cursor at left + 2.
    EXPECT_EQ(valueAt(w, c.left + 4, c.list.y0 + 1), "ＤＡＴＡ１");
    EXPECT_EQ(valueAt(w, c.left + 4, c.list.y0 + c.slots), std::string(slotNames[c.slots - 1]));
    EXPECT_EQ(w.Texts.size(), static_cast<std::size_t>(c.slots));
    ASSERT_TRUE(w.Cursor);
    EXPECT_EQ(w.Cursor->Column, c.left + 2);
    EXPECT_EQ(w.Cursor->Line, c.cursorLine);
    EXPECT_FALSE(feed(*g, {"C"}));
    EXPECT_EQ(chosen, c.cursorLine - c.list.y0 - 1);
  }
}

// A kit work with a save in slot 1 (party slot 1 holding BOLT at level 5 with 12 HP and no MP, 4321
// gold, on screen 1 at (2,2) in the dark tone) and a tile of its own at (10,5) of that screen.
struct savedWork {
  testkit::ClassicWork work = fieldWork();
  // Applied last in record(), so a test can override the values set there, the screen and party
  // included.
  std::function<void(State&)> change = nullptr;

  savedWork() {
    work.party = {0, 2, 255, 255};
    work.members[2].level = 5;
    // Pattern 40 is given to one cell of screen 1 only, so finding it in the picture shows that
    // the saved screen was drawn.
    work.patterns[40] = {9, 9, 9, 9};
    work.SetTile(1, 10, 5, 40);
  }

  base::Bytes record() const {
    auto fresh = newState(*work.View());
    EXPECT_TRUE(fresh.has_value());
    State s = fresh->state;
    s.Members[2].setWord(memberHP, 12);
    s.Members[2].setWord(memberMP, 0);
    s.Gold = 4321;
    s.Screen = 1;
    s.Tone = toneDark;
    if (change) change(s);
    return encodeSave(s, 2, 2);
  }
};

// startPreview's script keeps a reference to this struct, so it must stay in place for as long as
// the game runs.
struct previewRun {
  std::unique_ptr<Game> game;
  std::shared_ptr<datedSaves> dated;
  int chosen = 99;
  bool goldKept = false;

  logicTask& task() { return engineSide::task(*game); }
  // Borrowed and null when no panel is shown; fetch it again after each feed, since moving the
  // cursor replaces the panel.
  const Window* panel() { return inside(task()).menus.panel.get(); }
};

// Opens the gold window, then a slot chooser from (14,6) with the store, and stops at its first update.
void startPreview(previewRun& run, const savedWork& saved, std::shared_ptr<Saves> store,
                  bool previews = true) {
  run.game = prepared(saved.work.View());
  logicTask& t = run.task();
  paintChips(t);
  // The store and the preview setting are in place before the script starts, because the first
  // slot is previewed as soon as the chooser opens.
  inside(t).saves = std::move(store);
  if (previews) run.game->ShowSavePreview();
  ASSERT_TRUE(engineSide::start(*run.game, [&run](logicTask& task) {
                inside(task).showGold();
                windowPtr gold = inside(task).windowing.windows.back();
                run.chosen = task.chooseSlot(14, 6, 0);
                // Reached only after chooseSlot returns. The gold window was opened before the
                // list, so finding it still in the stack shows that closing the panel took away no
                // window but its own.
                run.goldKept =
                    std::find(inside(task).windowing.windows.begin(), inside(task).windowing.windows.end(),
                              gold) != inside(task).windowing.windows.end();
              }).ok());
  ASSERT_TRUE(run.game->Update(Input{}));
}

TEST(PreviewSave, ShowsTheSlotsPlaceDateGoldAndParty) {
  savedWork saved;
  auto store = std::make_shared<datedSaves>();
  // Slot 0 is stored as SAVEDATA.1; the store holds no other file, so every other slot is without
  // a save.
  store->files["SAVEDATA.1"] = saved.record();
  store->now = ZonedTime{base::Time(std::chrono::sys_days{std::chrono::year{2024} / 3 / 5} + 7min), 9 * 3600};
  previewRun run;
  startPreview(run, saved, store);
  const Window* p = run.panel();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ((rectangle{p->Left, p->Top, p->Right, p->Bottom}), (rectangle{34, 0, 77, 15}));
  // The panel was added after the gold window and the list, so it lies on top of both.
  EXPECT_EQ(inside(run.task()).windowing.windows.back().get(), p);
  EXPECT_EQ(valueAt(*p, 36, 1), "ＤＡＴＡ１");
  EXPECT_EQ(valueAt(*p, 56, 1), "2024/03/05 09:07");
  EXPECT_EQ(valueAt(*p, 36, 10), goldText(4321));
  EXPECT_EQ(valueAt(*p, 36, 11), "HERO");
  EXPECT_EQ(valueAt(*p, 36, 12), "BOLT");
  EXPECT_EQ(valueAt(*p, 53, 12), "L5 ");
  // The maximum is what level 5 gives with growth 5, whatever the record's members hold.
  EXPECT_EQ(valueAt(*p, 57, 12), "  12/  55    0");
  // Party slots 2 and 3 are empty, so their rows, 11 + 2 and 11 + 3, hold no text.
  EXPECT_EQ(textAt(*p, 36, 13), nullptr);
  EXPECT_EQ(textAt(*p, 36, 14), nullptr);

  ASSERT_TRUE(p->picture);
  const Picture& picture = *p->picture;
  ASSERT_EQ(picture.width, 320);
  ASSERT_EQ(picture.height, 192);
  // Drawn in the dark tone, shown in the play's normal one: grey i becomes about i / 3.
  EXPECT_EQ(picture.At(165, 85), 3) << "the saved screen's own tile, chip colour 10";
  EXPECT_EQ(picture.At(250, 150), 0) << "the ground, chip colour 1";
  EXPECT_EQ(picture.At(40, 40), 1) << "the player's figure facing South, colour 5";

  // A slot without a save shows no panel; back on the first the panel returns.
  EXPECT_TRUE(feed(*run.game, {"D"}));
  EXPECT_EQ(run.panel(), nullptr);
  EXPECT_TRUE(feed(*run.game, {"-", "U"}));
  EXPECT_NE(run.panel(), nullptr);
  EXPECT_FALSE(feed(*run.game, {"-", "X"}));
  EXPECT_EQ(run.chosen, menuCancelled);
  EXPECT_TRUE(run.goldKept) << "the panel drops no window and leaves with the chooser";
  EXPECT_EQ(run.panel(), nullptr);
}

TEST(PreviewSave, ShowsNothingItCannotReadAndNoDateWithoutDates) {
  // work changes the kit before the save is encoded, record changes the encoded bytes afterwards.
  // Damage to the bytes costs the whole panel, because decodeSave fails; a missing bank or figure
  // sheet costs only the picture, because placePicture returns none after the texts are written.
  struct Case {
    const char* what;
    std::function<void(savedWork&)> work;
    std::function<void(base::Bytes&)> record;
    bool dates, previews;
    bool panel, date, picture;
  } cases[] = {
      {"a short save", nullptr, [](auto& r) { r.resize(100); }, true, true, false, false, false},
      {"a save on a screen past the world", nullptr, [](auto& r) { base::PutU16(r, 120, 5000); }, true, true,
       false, false, false},
      {"previews off", nullptr, nullptr, true, false, false, false, false},
      {"a store without dates", nullptr, nullptr, false, true, true, false, true},
      {"a missing bank",
       [](auto& s) {
         s.change = [](State& st) { st.Screen = 9; };
         s.work.maps.resize(1);
       },
       nullptr, true, true, true, true, false},
      {"a missing figure sheet",
       [](auto& s) {
         s.work.members[5].figure = 9;
         s.change = [](State& st) { st.Party = {5, 2, noMember, noMember}; };
       },
       nullptr, true, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    savedWork saved;
    if (c.work) c.work(saved);
    base::Bytes record = saved.record();
    if (c.record) c.record(record);
    // Both stores are held through the dateless type, so previewSave has to find the dates with
    // its dynamic_cast, and finds none in the plain store.
    std::shared_ptr<datelessSaves> store =
        c.dates ? std::make_shared<datedSaves>() : std::make_shared<datelessSaves>();
    store->files["SAVEDATA.1"] = record;
    previewRun run;
    startPreview(run, saved, store, c.previews);
    const Window* p = run.panel();
    ASSERT_EQ(p != nullptr, c.panel);
    if (p) {
      EXPECT_EQ(textAt(*p, 56, 1) != nullptr, c.date);
      EXPECT_EQ(p->picture != nullptr, c.picture);
      EXPECT_EQ(valueAt(*p, 36, 10), goldText(4321));
    }
    EXPECT_FALSE(feed(*run.game, {"C"}));
    EXPECT_EQ(run.chosen, 0) << "choosing is not affected";
    // A preview that fails must not turn into an error of the game.
    EXPECT_TRUE(run.game->Err().ok());
  }
}

TEST(PreviewSave, AFigureTheScratchPlayCannotDrawEndsOnlyThePicture) {
  savedWork saved;
  // With these sheets gone, the event figure on the saved screen cannot be drawn. placePicture
  // catches the pictureFailed thrown inside the scratch task, so the panel still opens with its
  // texts and the running task records no failure.
  saved.work.extra.erase("CHR-A.DAT");
  saved.work.extra.erase("CHR-B.DAT");
  saved.work.events[0] = {testkit::ClassicEvent::At(1, 6, 6, 3)};
  auto store = std::make_shared<datedSaves>();
  store->files["SAVEDATA.1"] = saved.record();
  previewRun run;
  startPreview(run, saved, store);
  ASSERT_NE(run.panel(), nullptr);
  EXPECT_EQ(run.panel()->picture, nullptr);
  EXPECT_TRUE(inside(run.task()).failure.ok());
  EXPECT_TRUE(run.game->Update(Input{}));
  EXPECT_TRUE(run.game->Err().ok());
}

TEST(PlacePicture, LeavesThePlayAsItWasAndKeepsTheSheetsItLoaded) {
  savedWork saved;
  saved.work.events[0] = {testkit::ClassicEvent::At(1, 6, 6, 3)};
  auto g = prepared(saved.work.View());
  logicTask& t = engineSide::task(*g);
  State copy = inside(t).State;
  ASSERT_TRUE(decodeSave(saved.record(), copy).has_value());
  // The snapshots are taken before placePicture runs and compared after it, so a write that
  // slipped from the scratch task into this one would show.
  State before = inside(t).State;
  auto buffer = inside(t).field.buffer;
  auto objects = inside(t).field.objects;
  int bank = inside(t).field.bank;
  // Without this the last check would prove nothing: the sheet has to be absent first, so that its
  // presence afterwards can only come from the borrowed cache being handed back.
  ASSERT_FALSE(inside(t).field.sprites.contains("CHR-A.DAT"));
  auto picture = inside(t).placePicture(copy, 2, 2);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(inside(t).State, before);
  EXPECT_EQ(inside(t).field.buffer, buffer);
  EXPECT_EQ(inside(t).field.bank, bank);
  for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(inside(t).field.objects[i].x, objects[i].x) << i;
  EXPECT_TRUE(inside(t).field.sprites.contains("CHR-A.DAT")) << "the event figure's standing sheet";
}

}  // namespace
}  // namespace classic
