/*
 * Plays small test works and checks the field's rules for steps, events, doors, the boat,
 * encounters, poison and the menu. Tests of input start a game through the struct below, feed it
 * held keys update by update and read the state through inside. Tests of a single rule prepare a
 * game, set its state and call the logic task's method directly. A method that takes updates of
 * its own runs within a task given to engineSide::start, which the test drives with Update until
 * it ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "internal/classic/logic_task.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/testkit.h"

namespace classic {
namespace {

// A play of a work that starts on the field; set lets a test change the state before the task runs.
// After the constructor the start's fade in is over and the next update is the field's first tick.
struct field {
  std::unique_ptr<Game> game;
  logicTask& t;

  // set runs before the start, so the task finds the changed state from its first update. The
  // sounds of the start are dropped, which leaves a test with those of its own input.
  explicit field(const testkit::ClassicWork& w, std::function<void(logicTask&)> set = nullptr)
      : game(prepared(w.View())), t(engineSide::task(*game)) {
    inside(t).titled = false;
    if (set) set(t);
    EXPECT_TRUE(engineSide::start(*game, [](logicTask& task) { task.run(); }).ok());
    for (int i = 0; i < 30; ++i) EXPECT_TRUE(game->Update(Input{}));
    game->TakeSounds();
  }

  // Updates holding in until done says so, at most limit; the number of updates taken.
  int until(Input in, const std::function<bool()>& done, int limit = 400) {
    // done is asked after each update, so it may also collect values on the way. A negative result
    // means the game ended and 0 that limit ran out; a check for more than 0 rules out both.
    for (int n = 1; n <= limit; ++n) {
      if (!game->Update(in)) return -n;
      if (done()) return n;
    }
    return 0;
  }
  void hold(Input in, int updates) {
    for (int i = 0; i < updates; ++i) ASSERT_TRUE(game->Update(in));
  }
  object& player() { return inside(t).field.objects[0]; }
};

Input dashing(std::string_view keys) {
  Input in = held(keys);
  in.Dash = true;
  return in;
}

// A tile takes 12 updates on foot and 6 when dashing, three updates to a tick. x changes when a
// step is complete, so the updates on which it changes are the arrivals.
TEST(Walking, AStepEveryFourTicksAndADashEveryTwo) {
  for (bool dash : {false, true}) {
    testkit::ClassicWork w = fieldWork();
    w.startCell = 2 + 20 * 5;
    field f(w);
    std::vector<int> arrivals;
    int x = f.player().x;
    for (int n = 1; n <= 40; ++n) {
      ASSERT_TRUE(f.game->Update(dash ? dashing("R") : held("R")));
      if (f.player().x != x) arrivals.push_back(n);
      x = f.player().x;
    }
    ASSERT_GE(arrivals.size(), 3u) << dash;
    for (std::size_t i = 1; i < arrivals.size(); ++i)
      EXPECT_EQ(arrivals[i] - arrivals[i - 1], dash ? 6 : 12) << dash;
  }
}

TEST(Walking, TouchAndSteppingOn) {
  testkit::ClassicWork w = fieldWork();
  w.startCell = 5 + 20 * 5;
  // A touch figure East of the player and a touch tile figure West of it; each gives gold.
  w.events[0] = {testkit::ClassicEvent::At(0, 6, 5, 1, 0, 1), testkit::ClassicEvent::At(0, 4, 5, 70, 0, 1)};
  w.events[0][0].pages[0].script = {'g', 1, 0};
  w.events[0][1].pages[0].script = {'g', 100, 0};
  // Lets the player step onto the tile figure. The table has a bit for each chip, highest bit
  // first: chip 10 would be byte 1 with mask 0x80 >> 2, which is 0x20.
  w.walkable[pieces[70 - firstPiece] / 8] |= 0x80 >> (pieces[70 - firstPiece] % 8);
  field f(w);

  // Bumped: its event runs on every tick while the direction stays held; the player stays.
  f.hold(held("R"), 4);
  EXPECT_EQ(inside(f.t).State.Gold, 4);
  EXPECT_EQ(f.player().x, 5);
  auto [trace, any] = f.game->TracedEvent();
  EXPECT_TRUE(any);
  EXPECT_EQ(trace, (EventTrace{0, 0, false}));

  // Stepped on: once the step is complete, and not again while standing there.
  inside(f.t).State.Gold = 0;
  // Gold is part of the condition so that an event run too early ends the wait and fails the next
  // check.
  EXPECT_GT(f.until(held("L"), [&] { return f.player().x == 4 || inside(f.t).State.Gold != 0; }), 0);
  EXPECT_EQ(inside(f.t).State.Gold, 0) << "not before the step is complete";
  f.hold(Input{}, 30);
  EXPECT_EQ(inside(f.t).State.Gold, 100);
  EXPECT_EQ(f.game->TracedEvent().first.Slot, 1);
}

TEST(Examine, WhatConfirmRuns) {
  struct {
    const char* name;
    std::function<void(testkit::ClassicWork&)> work;
    std::vector<std::string_view> keys;
    std::uint8_t flags;
  } cases[] = {
      {"the higher of two figures in front",
       [](testkit::ClassicWork& w) {
         w.events[0] = {testkit::ClassicEvent::At(0, 5, 6, 1), testkit::ClassicEvent::At(0, 5, 6, 2)};
       },
       {"C", "-"},
       0x40},
      {"a figure under the player with nothing in front",
       [](testkit::ClassicWork& w) { w.events[0] = {testkit::ClassicEvent::At(0, 5, 5, invisible)}; },
       {"C", "-"},
       0x80},
      {"nothing West of the left edge, where a removed figure's row is",
       [](testkit::ClassicWork& w) {
         // From column 0 the player looks at a column outside the screen. The entry event stands
         // in the same row, so if its removed figure were still found there, Confirm would add a
         // second gold.
         w.startCell = 0 + 20 * 5;
         // The crossing West is blocked, so the player stays at the edge facing West.
         w.SetTile(7, 19, 5, wall);
         w.events[0] = {testkit::ClassicEvent::At(0, 3, 5, 1, 0, 2)};
         w.events[0][0].pages[0].script = {'e', '9', 'g', 1, 0};
       },
       {"L", "-", "-", "-", "C", "-"},
       0},
  };
  for (const auto& c : cases) {
    testkit::ClassicWork w = fieldWork();
    w.startCell = 5 + 20 * 5;
    c.work(w);
    // An event without a script of its own sets the flag of its index, which tells afterwards
    // which one ran: event 0 gives 0x80 and event 1 gives 0x40.
    for (std::size_t e = 0; e < w.events[0].size(); ++e)
      if (w.events[0][e].pages[0].script.empty())
        w.events[0][e].pages[0].script = {'f', static_cast<std::uint8_t>(e), 0};
    field f(w);
    for (auto k : c.keys) f.hold(held(k), 3);
    f.hold(Input{}, 10);
    EXPECT_EQ(inside(f.t).State.Flags[0], c.flags) << c.name;
    if (c.flags == 0) {
      EXPECT_EQ(inside(f.t).State.Gold, 1) << c.name << ": the entry event ran once";
      EXPECT_EQ(f.player().dir, West) << c.name;
    }
  }
}

// The player walks East through the door to screen 1, comes back and passes the door's tile again.
// The door has to stay open over both changes of screen, and the key has to stay in its slot.
TEST(Doors, AKeyOpensTheDoorForAsLongAsTheBankStays) {
  testkit::ClassicWork w = fieldWork();
  w.startCell = 17 + 20 * 5;
  w.items[5] = {.name = "KEY", .kind = keyKind, .value = 2};
  w.events[0] = {testkit::ClassicEvent::At(0, 18, 5, 60)};
  w.events[0][0].pages[0].script = {'g', 1, 0};
  field f(w, [](logicTask& t) {
    inside(t).State.Items[0] = 5;
    inside(t).State.Counts[0] = 1;
  });
  std::vector<Sound> sounds;
  // TakeSounds hands over the sounds since its last call, so the results of each update are joined
  // for the count below. A step of 0 means the player is not between two tiles.
  auto onScreen = [&](int screen) {
    auto got = f.game->TakeSounds();
    sounds.insert(sounds.end(), got.begin(), got.end());
    return inside(f.t).State.Screen == screen && f.player().step == 0;
  };
  ASSERT_GT(f.until(held("R"), [&] { return onScreen(1); }), 0);
  ASSERT_GT(f.until(held("L"), [&] { return onScreen(0); }), 0);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), Sound{EffectSound, doorEffect}), 1);
  EXPECT_EQ(inside(f.t).State.Gold, 0) << "an opened door runs no event";
  ASSERT_GT(f.until(held("L"), [&] { return f.player().x == 17; }), 0);
  EXPECT_EQ(inside(f.t).field.objects[1].event, 0);
  EXPECT_EQ(inside(f.t).field.objects[1].figure, invisible);
  EXPECT_EQ(inside(f.t).State.Items[0], 5);
  EXPECT_EQ(inside(f.t).State.Gold, 0);
}

// A key opens the figure that is 58 plus its value, for values 0 to 3: value 2 opens figure 60.
// Figures 62 with 4 and 57 with -1 fit the sum but lie outside that range and stay shut, and an
// item of another kind opens nothing even with the right value.
TEST(Doors, OnlyTheKeyOfTheirKindOpensThem) {
  struct {
    std::uint8_t figure, kind;
    std::int16_t value;
    bool opens;
  } cases[] = {
      {60, keyKind, 2, true},   {58, keyKind, 0, true},  {61, keyKind, 3, true},   {60, keyKind, 1, false},
      {60, healKind, 2, false}, {62, keyKind, 4, false}, {57, keyKind, -1, false},
  };
  for (const auto& c : cases) {
    testkit::ClassicWork w = fieldWork();
    w.items[9] = {.name = "KEY", .kind = c.kind, .value = c.value};
    auto g = prepared(w.View());
    logicTask& t = engineSide::task(*g);
    inside(t).State.Items[3] = 9;
    inside(t).field.objects[1] = figureAt(c.figure, 6, 5);
    inside(t).field.objects[1].event = -5;  // no event to write back
    inside(t).field.count = 2;
    EXPECT_EQ(inside(t).openDoor(1), c.opens) << int(c.figure) << " " << c.value;
    EXPECT_EQ(inside(t).field.objects[1].figure, c.opens ? invisible : c.figure);
    auto want = c.opens ? std::vector<Sound>{{EffectSound, doorEffect}} : std::vector<Sound>{};
    EXPECT_EQ(g->TakeSounds(), want);
  }
}

// The party starts in the boat at (5, 5), on a screen of water with ground at (5, 6) alone. That
// tile is in front of the player, so Confirm lands there.
TEST(Vehicles, TheBoatOpensNoMenuAndIsLeftForLand) {
  testkit::ClassicWork w = fieldWork();
  w.song = 4;
  w.boat = {.screen = 0, .cell = 5 + 20 * 5, .figure = 3, .song = 9};
  w.startCell = 5 + 20 * 5;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) w.SetTile(0, x, y, water);
  w.SetTile(0, 5, 6, ground);
  field f(w, [](logicTask& t) { inside(t).State.Vehicle = OnBoat; });
  EXPECT_EQ(f.player().figure, 3);

  f.hold(held("X"), 10);
  EXPECT_EQ(f.game->TakeSounds(), std::vector<Sound>{}) << "no menu from the boat";
  f.hold(Input{}, 3);

  // The wait ends with the fade back at 0, so the highest value on the way is kept to show that
  // landing did fade the screen.
  int darkest = 0;
  ASSERT_GT(f.until(held("C"),
                    [&] {
                      darkest = std::max(darkest, inside(f.t).showing.fade);
                      return inside(f.t).State.Vehicle == OnFoot && inside(f.t).showing.fade == 0;
                    }),
            0);
  EXPECT_EQ(darkest, 15);
  EXPECT_EQ(f.game->TakeSounds(), (std::vector<Sound>{{SongSound, 4}}));
  EXPECT_EQ(f.player().x, 5);
  EXPECT_EQ(f.player().y, 6);
  EXPECT_EQ(f.player().figure, 0);
  EXPECT_EQ(static_cast<const Place&>(inside(f.t).State.Boat), (Place{0, 5, 5}));
  // Starts after the player at 0 and stops at count, because entries from count on are not in use.
  auto parked = std::find_if(inside(f.t).field.objects.begin() + 1,
                             inside(f.t).field.objects.begin() + inside(f.t).field.count,
                             [](const object& o) { return o.event == boatEvent; });
  ASSERT_NE(parked, inside(f.t).field.objects.begin() + inside(f.t).field.count);
  EXPECT_EQ(parked->x, 5);
  EXPECT_EQ(parked->y, 5);
  EXPECT_EQ(parked->figure, 3);
}

// A store that takes every save.
struct anyStore final : Saves {
  base::Result<base::Bytes> ReadSave(std::string_view) override { return base::ErrNotExist; }
  // Each write succeeds here, so an error from writeSave comes from its own check of the state.
  base::Status WriteSave(std::string_view, base::ByteView) override { return base::Ok(); }
};

// A screen has rows 0 to 11, so the boat's cell lies one row below it, in front of a player on row
// 11. Boarding takes the boat's place as it is, which leaves the party outside the screen.
TEST(Vehicles, BoardingOnTheRowBelowTheScreenPutsThePartyThere) {
  testkit::ClassicWork w = fieldWork();
  w.boat = {.screen = 0, .cell = 5 + 20 * 12, .figure = 3, .song = 9};
  w.startCell = 5 + 20 * 11;
  field f(w);
  f.hold(held("C"), 1);
  f.hold(Input{}, 70);
  EXPECT_EQ(inside(f.t).State.Vehicle, OnBoat);
  EXPECT_EQ(f.game->TakeSounds(), (std::vector<Sound>{{SongSound, 9}}));
  EXPECT_EQ(f.player().y, 12);
  // Walking on from there neither reads nor steps outside the screen.
  f.hold(held("L"), 12);
  f.hold(held("D"), 12);
  EXPECT_EQ(f.player().y, 12);
  base::PalettedImage frame(ScreenWidth, ScreenHeight);
  f.game->Compose(frame);
  inside(f.t).saves = std::make_shared<anyStore>();
  base::Status saved = f.t.writeSave(0);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().Message(), "invalid screen 0, tile (5, 12) or vehicle 1 in save");
}

// The first arrival draws a count, which the scripted 0 makes 16. Steps 2 to 17 bring it down to
// 0, so a battle comes at step 17, and step 18 draws 16 again. Groups from 32 up use the same two
// draws but bring no battle.
TEST(Arrive, EncountersComeWhenTheCountRunsOut) {
  for (std::uint8_t group : {3, 31, 32, 255}) {
    testkit::ClassicWork w = fieldWork();
    w.enemyMap[0] = group;
    testkit::ScriptedRand draws({0, 0, 0});
    auto g = prepared(w.View(), draws.AsRand());
    std::vector<int> battles;
    // The work's groups are empty, so a battle is its entry wipe alone.
    ASSERT_TRUE(engineSide::start(*g, [&battles](logicTask& t) {
                  for (int step = 1; step <= 18; ++step) {
                    if (inside(t).arrive()) battles.push_back(step);
                    if (step == 1 || step == 18) {
                      EXPECT_EQ(inside(t).field.encounter, 16) << step;
                    }
                  }
                }).ok());
    while (g->Update(Input{})) {
    }
    EXPECT_EQ(battles, group < 32 ? std::vector<int>{17} : std::vector<int>{}) << int(group);
    EXPECT_EQ(draws.used(), 2u);
  }
}

// The loss follows the maximum HP: 10 for 600, and 1 for maxima around 30. The result stops at 1,
// so 5 of 600 becomes 1, and a poisoned member at 0 is raised to 1 as well.
TEST(Arrive, PoisonHurtsButNeverKills) {
  struct {
    int maxHP, hp;
    std::uint8_t status;
    int want;
  } cases[] = {
      {31, 20, Poisoned, 19}, {600, 500, Poisoned, 490}, {29, 20, Poisoned, 19},   {30, 1, Poisoned, 1},
      {600, 5, Poisoned, 1},  {100, 0, Poisoned, 1},     {100, 50, Paralyzed, 50}, {100, 50, 0, 50},
  };
  for (const auto& c : cases) {
    testkit::ClassicWork w = fieldWork();
    auto g = prepared(w.View());
    logicTask& t = engineSide::task(*g);
    // Keeps the count from running out on this arrival, so no battle mixes with the poison.
    inside(t).field.encounter = 5;
    Member& m = inside(t).State.Members[0];
    m.setWord(memberMaxHP, c.maxHP);
    m.setWord(memberHP, c.hp);
    m.bytes[memberStatus] = c.status;
    std::vector<int> fades;
    ASSERT_TRUE(engineSide::start(*g, [](logicTask& task) { EXPECT_FALSE(inside(task).arrive()); }).ok());
    while (g->Update(Input{})) fades.push_back(inside(t).showing.fade);
    EXPECT_EQ(m.HP(), c.want) << c.maxHP << " " << c.hp;
    // Poison shows as a single update with fade -8. Without it arrive waits for no update, so the
    // first Update returns false and the list stays empty.
    EXPECT_EQ(fades, (c.status & Poisoned) ? std::vector<int>{-8} : std::vector<int>{}) << c.maxHP;
    EXPECT_EQ(inside(t).showing.fade, 0);
  }
}

// The party is lost when its members are all paralysed or all at HP 0. The first case mixes the
// two, and the party lives on because neither holds for both members.
TEST(CheckParty, LostOnlyWhenNoneCanActOrAllAreDown) {
  struct {
    const char* name;
    std::array<std::uint8_t, 4> party;
    std::array<int, 2> hp;
    std::array<std::uint8_t, 2> status;
    bool alive;
  } cases[] = {
      {"a dead and a paralysed living member", {0, 1, 255, 255}, {0, 20}, {0, Paralyzed}, true},
      {"all paralysed", {0, 1, 255, 255}, {10, 20}, {Paralyzed, Paralyzed}, false},
      {"all at HP 0", {0, 1, 255, 255}, {0, 0}, {0, 0}, false},
      {"one poisoned and hurt", {1, 255, 255, 255}, {0, 1}, {0, Poisoned}, true},
      {"a slot naming no member is skipped", {9, 1, 255, 255}, {0, 3}, {0, 0}, true},
  };
  for (const auto& c : cases) {
    testkit::ClassicWork w = fieldWork();
    auto g = prepared(w.View());
    logicTask& t = engineSide::task(*g);
    // Slots hold member numbers, while hp and status go by member. In the poisoned case slot 0
    // names member 1, so the HP 0 of member 0 does not count.
    inside(t).State.Party = c.party;
    for (int i = 0; i < 2; ++i) {
      inside(t).State.Members[static_cast<size_t>(i)].setWord(memberHP, c.hp[static_cast<size_t>(i)]);
      inside(t).State.Members[static_cast<size_t>(i)].bytes[memberStatus] = c.status[static_cast<size_t>(i)];
    }
    inside(t).checkParty();
    EXPECT_EQ(inside(t).alive, c.alive) << c.name;
  }
}

// The key stays down for 20 updates and one sound is heard, so the press that opens the menu does
// not close it too. The release lets the menu take the next Cancel as a new press.
TEST(FieldMenu, ACancelHeldOnFootWaitsForItsRelease) {
  testkit::ClassicWork w = fieldWork();
  field f(w);
  f.hold(held("X"), 20);
  auto sounds = f.game->TakeSounds();
  EXPECT_EQ(sounds, (std::vector<Sound>{{EffectSound, confirmEffect}}));
  f.hold(Input{}, 3);
  // The menu's own Cancel closes it, and only a new press opens it again.
  f.hold(held("X"), 1);
  EXPECT_EQ(f.game->TakeSounds(), (std::vector<Sound>{{EffectSound, cancelEffect}}));
  f.hold(Input{}, 3);
  f.hold(held("X"), cycleUpdates);
  EXPECT_EQ(f.game->TakeSounds(), (std::vector<Sound>{{EffectSound, confirmEffect}}));
}

}  // namespace
}  // namespace classic
