// Half an hour of second-generation play at 60 updates a second, each update drawn: a tour of the field's
// scenes played again and again. Nothing the play keeps from frame to frame may grow with the frames, and
// the last tours must cost what the first ones did.

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cmd/kelplay/play/battle/battle_rig.h"
#include "cmd/kelplay/play/battle/battle_screen.h"
#include "cmd/kelplay/play/menus/field_menu_rig.h"
#include "cmd/kelplay/play/menus/member_screen.h"
#include "cmd/kelplay/play/session_rig.h"
#include "cmd/kelplay/play/shop/shop_rig.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

using controls::Buttons;
using testkit::KelmoCommand;

// CPU time of this thread, which runs the whole play but the save writer.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Map 1: facing the event below, a talk that shows a message, opens a shop, offers the inn, fights one weak
// enemy and moves the party to map 2, where the event below it brings the party back.
testkit::KelmoWork tourWork() {
  battleWork b;
  b.player.place.map = 1;
  b.player.place.x = b.player.place.y = 5;
  b.player.place.party = {0, 1};
  b.player.place.money = 1000;
  for (int i = 0; i < 2; i++) {
    auto& m = b.player.members[static_cast<size_t>(i)];
    m.start.hp = m.start.maxHP = 50;
    m.start.mp = m.start.maxMP = 10;
  }
  b.items.items[1] = testkit::KelmoItem{.name = "Herb", .kind = 0, .price = 1};
  const std::uint8_t shopAll = 0x3C, stock = 0x70, inn = 0x3F, weakBattle = 0x42, movePlayer = 0x10;
  auto talk = [](std::vector<base::Bytes> commands) {
    testkit::KelmoMap map = groundMap();
    map.events = {testkit::KelmoEvent{
        .slot = 2,
        .x = 5,
        .y = 6,
        .pages = {testkit::KelmoPage{
            .sprite = 1, .trigger = kelmo::eventConfirm, .script = testkit::KelmoScript(commands)}}}};
    // A figure that wanders, for the walking and the figures' glides.
    map.events.push_back(testkit::KelmoEvent{
        .slot = 3, .x = 12, .y = 12, .pages = {testkit::KelmoPage{.sprite = 1, .movement = 1}}});
    return map;
  };
  b.map = talk({KelmoCommand(0x01, {'A'}), KelmoCommand(shopAll), KelmoCommand(stock, {1}),
                KelmoCommand(0x01, {'B'}), KelmoCommand(inn, {3, 0}), KelmoCommand(weakBattle, {0, 0, 0}),
                KelmoCommand(0x01, {'C'}), KelmoCommand(movePlayer, {2, 0, 5, 5})});
  testkit::KelmoWork w = b.Work();
  w.AddMap(2, talk({KelmoCommand(0x01, {'D'}), KelmoCommand(movePlayer, {1, 0, 5, 5})}));
  w.Add("ECD_CHR/CHR000.ECD", [] {
    testkit::KelmoCells sheet{.count = 64};
    sheet.cells.resize(64);
    for (auto& cell : sheet.cells) cell.Fill(4, 2, 24, 28, 5);
    return sheet.Bytes();
  }());
  return w;
}

// What the play keeps from frame to frame, by name.
struct keptSizes {
  std::vector<std::pair<std::string, size_t>> sizes;
  void add(std::string name, size_t n) { sizes.emplace_back(std::move(name), n); }
};

keptSizes watch(sessionRig& r, const std::string& saveDir) {
  playSession& s = *r.g.play;
  keptSizes k;
  k.add("figures", s.view().actors.size());
  k.add("figure glides", s.view().actorWalks.size());
  k.add("character sheets", s.drawing().sheets.size());
  for (const auto& [id, frames] : s.drawing().sheets)
    k.add(fmt::format("sheet {} frames", id), frames.size());
  k.add("tiles", s.drawing().tiles.size());
  k.add("palette", s.drawing().palette.size());
  k.add("composed tile codes", s.drawing().fieldTiles.codes.size());
  k.add("notice", s.report().notice.size());
  k.add("glyphs", s.drawing().font ? s.drawing().font->glyphs.size() : 0);
  k.add("reported failures", r.errors.str().size());
  if (s.scenario()) {
    k.add("message lines", s.scenario()->Message.size());
    k.add("options", s.scenario()->Options.size());
    k.add("party", s.scenario()->Party.size());
    k.add("inventory", s.scenario()->Inventory().size());
    size_t history = 0;
    for (const auto& m : s.scenario()->MessageHistory()) history += m.size() + 1;
    k.add("message history", history);
  }
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(saveDir)) files += e.is_regular_file() ? 1 : 0;
  k.add("files in the save folder", files);
  return k;
}

// One stage of the tour: the buttons held at its update t, and whether it is over after update t.
struct stage {
  const char* name;
  std::function<Buttons(sessionRig&, int t)> keys;
  std::function<bool(sessionRig&, int t)> done;
  // Updates a draw: the fades and the battle cost an address-sanitized build most of the play, so they are
  // drawn as a machine that falls behind draws them, with several updates before each frame.
  int drawEvery = 1;
};

Buttons tap(int t, Buttons b) { return t % 2 == 0 ? b : Buttons{}; }

bool fieldIdle(sessionRig& r) {
  playSession& s = *r.g.play;
  return s.walk() && !s.scenario()->Busy() && s.scenario()->Message.empty() && !s.scenario()->Choice &&
         !r.shop().isOpen() && !runningBattle(s) && !r.g.play->screens().find<fieldMenuScreen>()->isOpen();
}

std::string stateOf(sessionRig& r) {
  playSession& s = *r.g.play;
  if (battleView* v = runningBattle(s)) {
    std::string out =
        fmt::format("battle result {} ticks {} turn {}:", int(v->model->Result), v->ticks, v->haveTurn);
    for (auto& f : v->model->Party) out += fmt::format(" P{}/{} atk{}", f.HP, f.MaxHP, f.Attack);
    for (auto& f : v->model->Opponents) out += fmt::format(" E{}/{}", f.HP, f.MaxHP);
    std::cerr << out << "\n";
  }
  return fmt::format(
      "map {} at ({}, {}), walk {}, busy {}, message {}, choice {}, shop {}, battle {}, menu {}; ",
      s.scenario()->Map, s.scenario()->Tile.X, s.scenario()->Tile.Y, s.walk() != nullptr,
      s.scenario()->Busy(), s.scenario()->Message.size(), s.scenario()->Choice, r.shop().isOpen(),
      runningBattle(s) ? int(runningBattle(s)->phase) : -1, s.screens().find<fieldMenuScreen>()->isOpen());
}

// Answers whatever the talk shows: buys once in the shop and leaves it, takes the inn, fights.
Buttons answer(sessionRig& r, int t) {
  playSession& s = *r.g.play;
  if (battleView* v = runningBattle(s)) {
    // The round is fought out, and the enemy falls in it whatever the blows did.
    if (v->phase == battleEntering) v->model->SetRand([](int) { return 0; });
    if (v->phase == battleResolving)
      for (kelmo::Fighter& enemy : v->model->Opponents) enemy.HP = 0;
    return tap(t, controls::Confirm);
  }
  if (r.shop().isOpen()) return t % 40 < 20 ? tap(t, controls::Confirm) : tap(t, controls::Cancel);
  return tap(t, controls::Confirm);
}

std::vector<stage> tour(int standing) {
  auto at = [](std::vector<std::pair<int, Buttons>> presses) {
    return [presses](sessionRig&, int t) {
      for (auto [when, b] : presses)
        if (t == when) return b;
      return Buttons{};
    };
  };
  auto after = [](int n) { return [n](sessionRig& r, int t) { return t >= n && fieldIdle(r); }; };
  auto onMap = [](int map) {
    return [map](sessionRig& r, int t) { return t > 4 && fieldIdle(r) && r.scenario().Map == map; };
  };
  return {
      {"standing", at({}), [standing](sessionRig&, int t) { return t + 1 >= standing; }},
      {"walking",
       [leg = std::make_shared<int>()](sessionRig& r, int t) {
         // Two tiles to the left and back, then a turn to face the event below.
         const kelmo::Walk& w = *r.g.play->walk();
         int& step = *leg;
         if (t == 0) step = 0;
         // Released once the figure is past the middle tile, the step under way ends on the next.
         if (step == 0 && w.Pixels().X < 4 * 32) step = 1;
         if (step == 1 && !w.Stepping()) step = 2;
         if (step == 2 && w.Pixels().X > 4 * 32) step = 3;
         if (step == 3 && !w.Stepping()) step = 4;
         if (step == 0) return controls::Left;
         if (step == 2) return controls::Right;
         if (step < 4) return Buttons{};
         return step++ < 8 ? controls::Down : Buttons{};
       },
       [](sessionRig& r, int t) {
         const kelmo::Walk& w = *r.g.play->walk();
         return t >= 60 && !w.Stepping() && w.Tile() == kelmo::Point{5, 5} &&
                r.scenario().Facing == kelmo::South;
       }},
      {"talk, shop, inn, battle and a move",
       [](sessionRig& r, int t) { return t == 0 ? controls::Confirm : answer(r, t); }, onMap(2), 4},
      {"talk and a move back", [](sessionRig& r, int t) { return t == 0 ? controls::Confirm : answer(r, t); },
       onMap(1), 4},
      {"item menu",
       at({{0, controls::Cancel},
           {10, controls::Confirm},
           {20, controls::Down},
           {30, controls::Cancel},
           {40, controls::Cancel}}),
       after(41)},
      {"member page",
       at({{0, controls::Cancel},
           {10, controls::Down},
           {20, controls::Confirm},
           {30, controls::Confirm},
           {40, controls::Cancel},
           {50, controls::Cancel},
           {60, controls::Cancel},
           {70, controls::Cancel}}),
       after(71)},
      {"saving",
       [](sessionRig& r, int t) {
         if (fieldMenuOf(*r.g.play).page == fieldSaving) return Buttons{};
         switch (t) {
           case 0:
             return controls::Cancel;
           case 10:
             return controls::Up;
           case 20:
             return controls::Confirm;
           case 30:
             return controls::Confirm;
           case 40:
             return controls::Confirm;
         }
         return t > 50 ? tap(t, controls::Cancel) : Buttons{};
       },
       after(51)},
      {"message history",
       at({{0, controls::History}, {10, controls::Up}, {20, controls::Down}, {30, controls::History}}),
       [](sessionRig& r, int t) { return t > 31 && !r.history().isOpen(); }},
  };
}

// The scenes a tour is to pass through, noted as they show.
void noteScene(sessionRig& r, std::set<std::string>& seen) {
  playSession& s = *r.g.play;
  if (!s.scenario()) return;
  if (!s.scenario()->Message.empty()) seen.insert("message");
  if (r.shop().isOpen()) seen.insert("shop");
  if (s.scenario()->InnBalanceVisible()) seen.insert("inn");
  if (runningBattle(s)) seen.insert("battle");
  if (s.scenario()->Map == 2) seen.insert("map 2");
  if (r.inventory().isOpen()) seen.insert("item menu");
  if (s.screens().find<memberScreen>()->isOpen()) seen.insert("member page");
  if (fieldMenuOf(s).page == fieldSaving) seen.insert("saving");
  if (r.history().isOpen()) seen.insert("message history");
  if (s.walk() && s.walk()->Stepping()) seen.insert("walking");
}

struct longPlay {
  int updates = 0;
  // Per tour: the standing stage's 1,000 updates and draws, and the whole tour.
  std::vector<double> standingSeconds, tourSeconds;
  std::vector<int> tourUpdates;
};

// Tours alternate the original settings and smooth scrolling and walking; each is held to the first tour
// of its settings after the warm one.
bool smoothTour(int n) { return n % 2 == 1; }

// Plays tours until at least total updates; fails at the first tour that keeps more than its reference did
// at the same stage, before a growing list can slow the play down.
void playTours(sessionRig& r, const std::string& saveDir, int total, longPlay& out,
               const std::function<bool()>& playOn) {
  // The field stands for 3,000 updates a tour; the first 1,000 of them are the measure.
  constexpr int standing = 3000, measured = 1000;
  // The glyphs made so far are kept for the font's life: bounded by the characters the work can show, not
  // by the tours, as new amounts of money bring new digits.
  constexpr size_t glyphBound = 256;
  const std::vector<stage> stages = tour(standing);
  std::vector<keptSizes> reference[2];
  int again = 0;
  for (int n = 0; out.updates < total || (playOn() && again++ < 6); n++) {
    playSession& s = *r.g.play;
    s.work().extensions.SmoothScroll = s.work().extensions.SmoothCharacterWalk = smoothTour(n);
    std::set<std::string> seen;
    const double tourStart = threadSeconds();
    const int tourUpdates = out.updates;
    for (size_t i = 0; i < stages.size(); i++) {
      const stage& st = stages[i];
      const double start = threadSeconds();
      for (int t = 0;; t++) {
        ASSERT_LT(t, 6'000) << "tour " << n << ": stage \"" << st.name << "\" never ended; " << stateOf(r)
                            << r.errors.str();
        const base::Status status = r.step(st.keys(r, t));
        ASSERT_TRUE(status.ok()) << status.error().Message();
        if (t % st.drawEvery == 0) {
          r.frame->Fill(base::Color{0, 0, 0, 255});
          r.g.Draw(*r.frame);
        }
        out.updates++;
        if (i == 0 && t + 1 == measured) out.standingSeconds.push_back(threadSeconds() - start);
        noteScene(r, seen);
        // Checked every update, so that a list that grows fails before it slows the play down: the figures
        // kept are at most those the field shows.
        if (s.scenario() && s.walk()) {
          ASSERT_LE(s.view().actors.size(), s.scenario()->Actors({}).size())
              << "figures kept in tour " << n << ", update " << out.updates;
        }
        // The writer runs in a thread of its own: the wait for it is counted in updates, not in time.
        if (fieldMenuOf(*r.g.play).page == fieldSaving) std::this_thread::yield();
        if (st.done(r, t)) break;
      }
      const keptSizes k = watch(r, saveDir);
      for (const auto& [name, size] : k.sizes) {
        if (name == "glyphs") {
          ASSERT_LE(size, glyphBound) << "tour " << n;
        }
      }
      std::vector<keptSizes>& was = reference[smoothTour(n) ? 1 : 0];
      if (n < 2) continue;
      if (n < 4) {
        was.push_back(k);
        continue;
      }
      ASSERT_EQ(k.sizes.size(), was[i].sizes.size()) << "tour " << n << " after \"" << st.name << "\"";
      for (size_t j = 0; j < k.sizes.size(); j++) {
        if (k.sizes[j].first == "glyphs") continue;
        ASSERT_LE(k.sizes[j].second, was[i].sizes[j].second)
            << k.sizes[j].first << " after \"" << st.name << "\" in tour " << n << ", update " << out.updates;
      }
    }
    if (n < 2) {
      EXPECT_EQ(seen, (std::set<std::string>{"battle", "inn", "item menu", "map 2", "member page", "message",
                                             "message history", "saving", "shop", "walking"}))
          << "tour " << n;
    }
    out.tourSeconds.push_back(threadSeconds() - tourStart);
    out.tourUpdates.push_back(out.updates - tourUpdates);
  }
}

// The lowest of a few tours of the settings, against another process's load on the machine.
double lowestOf(const std::vector<double>& seconds, bool smooth, bool early) {
  std::vector<double> picked;
  const int n = static_cast<int>(seconds.size());
  for (int i = early ? 2 : n - 1; early ? i < n : i >= 0; i += early ? 1 : -1) {
    if (smoothTour(i) != smooth) continue;
    picked.push_back(seconds[static_cast<size_t>(i)]);
    if (picked.size() == 3) break;
  }
  return *std::min_element(picked.begin(), picked.end());
}

TEST(LongPlay, HalfAnHourOfToursKeepsWhatItKeepsAndCostsWhatItCost) {
  testkit::TempDir saves;
  sessionRig r;
  startField(r, tourWork(), saves.path());
  r.g.play->work().extensions.MessageHistory = true;
  // The figures wander by a fixed sequence of draws.
  r.scenario().SetRand([n = std::uint32_t{1}](int range) mutable {
    n = n * 1103515245u + 12345u;
    return static_cast<int>((n >> 16) % static_cast<std::uint32_t>(std::max(range, 1)));
  });
  int total = 100'000;
  if (const char* n = std::getenv("KELPLAY_LONG_PLAY_UPDATES")) total = std::max(1, std::atoi(n));
  longPlay play;
  // A late tour that a busy machine made dear is measured again over a few more tours: a play that really
  // slowed down stays dear in every one of them.
  auto tooDear = [&] {
    if (play.standingSeconds.size() < 16) return false;
    for (bool smooth : {false, true})
      if (lowestOf(play.standingSeconds, smooth, false) > 1.5 * lowestOf(play.standingSeconds, smooth, true))
        return true;
    return false;
  };
  playTours(r, saves.path(), total, play, tooDear);
  if (HasFatalFailure()) return;
  ASSERT_GE(play.standingSeconds.size(), 16u) << "too short a play to compare its ends";
  for (bool smooth : {false, true}) {
    const double first = lowestOf(play.standingSeconds, smooth, true);
    const double last = lowestOf(play.standingSeconds, smooth, false);
    std::cout << fmt::format("{}: 1,000 standing updates and draws: {:.3f} CPU s early, {:.3f} late\n",
                             smooth ? "smooth scrolling and walking" : "original settings", first, last);
    EXPECT_LE(last, 1.5 * first) << "the last tours' standing costs more than the first ones'";
  }
  std::cout << fmt::format(
      "{} updates in {} tours; a tour: {:.3f} CPU s early, {:.3f} late, for {} updates\n", play.updates,
      play.tourSeconds.size(), play.tourSeconds[2], play.tourSeconds.back(), play.tourUpdates.back());
}

}  // namespace
}  // namespace kelplay
