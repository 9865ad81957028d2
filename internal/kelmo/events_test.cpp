/*
 * Runs short event scripts through a Scenario one frame at a time and checks what they leave
 * behind: choices, shop requests, the inn's rest, transfers and movement commands. runner()
 * installs a script as event 2 of a small map and starts it directly; each Runner::frame() then
 * advances the scenario and hands back the error text, empty on success. The money commands in the
 * scripts are progress marks, so the player's Money tells which branches ran and whether a command
 * held the script. Other starting state is written straight into the saved bytes and records
 * through inside() and scenarioProbe, before the frame that is to read or clear it.
 */
#include <gtest/gtest.h>

#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/field_clock.h"
#include "internal/kelmo/play_fixture.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/script.h"
#include "internal/kelmo/walk.h"
#include "internal/kelmo/wording.h"

namespace kelmo {
namespace {

using testkit::KelmoCommand;
using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;
using testkit::KelmoScript;

base::Bytes op(std::uint8_t code, std::vector<std::uint8_t> operands = {}, std::uint8_t group = 0) {
  return KelmoCommand(code, std::move(operands), group);
}
// n goes into the lowest of the four operand bytes, so it must lie in 0 to 255. Scripts with
// amounts 1 and 2 give a different sum for each outcome: 1, 2, or 3 when both ran.
base::Bytes money(int n) { return op(0x16, {static_cast<std::uint8_t>(n), 0, 0, 0}); }
base::Bytes option(std::string_view label) {
  return op(0x69, std::vector<std::uint8_t>(label.begin(), label.end()));
}

// Errors come back as text, so a failed ASSERT_EQ(r.frame(), "") prints the scenario's own
// message.
struct Runner {
  Play p;
  Scenario& s() { return *p.s; }
  std::string frame(bool confirm = false) {
    base::Status st = p.s->AdvanceWithInput(confirm, false);
    return st.ok() ? "" : st.error().Message();
  }
};

// The event stands at 9,9 while the default save has the player at 5,5, so it is started by hand
// and not by contact. The checks are EXPECT because gtest's ASSERT macros return without a value
// and do not compile in a function that has a result.
Runner runner(base::Bytes script, std::vector<KelmoEvent> more = {},
              testkit::KelmoSave save = saveOn(1, 5, 5)) {
  KelmoMap map;
  map.events = {KelmoEvent{.slot = 2, .x = 9, .y = 9, .pages = {KelmoPage{.script = std::move(script)}}}};
  map.events.insert(map.events.end(), more.begin(), more.end());
  Runner r{enterPlay(save, map, {})};
  EXPECT_TRUE(r.p.entered.ok());
  EXPECT_TRUE(inside(*r.p.s).startEvent(2, eventConfirm));
  return r;
}

// Answer 0 selects the 0x66 branch and answer 1 the 0x67 branch, tied to the question by group 3.
// Money ends at 2 and not 3, which shows that the first branch was passed over.
TEST(Choices, YesOrNo) {
  Runner r = runner(KelmoScript({op(0x01, {'\\', '>', 'Q'}), op(0x08, {}, 3), op(0x66, {}, 3), money(1),
                                 op(0x67, {}, 3), money(2), op(0x68, {}, 3)}));
  ASSERT_EQ(r.frame(), "");
  ASSERT_EQ(r.frame(true), "");  // the message closes; the question shows it again
  EXPECT_TRUE(r.s().Choice);
  EXPECT_TRUE(r.s().Options.empty());
  EXPECT_EQ(r.s().CancelOption, 1);
  EXPECT_EQ(r.s().Message, std::vector<std::string>{"Q"});
  ASSERT_EQ(r.frame(true), "");
  EXPECT_TRUE(r.s().Choice);  // waits for the answer
  r.s().Answer(1);
  ASSERT_EQ(r.frame(), "");
  EXPECT_EQ(r.s().Money, 2u);
  EXPECT_FALSE(r.s().Busy());
}

TEST(Choices, Options) {
  // A leading dot is cut from the shown label and makes that option the cancel option: {"A", ".B"}
  // shows A and B with cancel index 1. With no dotted label the index is -1.
  struct Case {
    const char* name;
    std::vector<std::string> labels;
    std::vector<std::string> options;
    int cancel;
    std::string error;
  } cases[] = {
      {"a cancel option", {"A", ".B"}, {"A", "B"}, 1, ""},
      {"several: the last wins", {".A", ".B"}, {"A", "B"}, 1, ""},
      {"none", {"A", "B"}, {"A", "B"}, -1, ""},
      {"six, four read", {"1", "2", "3", "4", "5", "6"}, {"1", "2", "3", "4"}, -1, ""},
      {"no options", {}, {}, -1, "map 1 event 2 command 09: choice has no options"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<base::Bytes> records{op(0x09, {}, 1)};
    for (const auto& l : c.labels) records.push_back(option(l));
    records.push_back(money(1));
    Runner r = runner(KelmoScript(records));
    EXPECT_EQ(r.frame(), c.error);
    EXPECT_EQ(r.s().Options, c.options);
    EXPECT_EQ(r.s().CancelOption, c.cancel);
    if (!c.error.empty()) continue;
    EXPECT_TRUE(r.s().Choice);
    r.s().Answer(0);
    ASSERT_EQ(r.frame(), "");  // options beyond the fourth are passed over
    EXPECT_EQ(r.s().Money, 1u);
  }
  // An option record that runs out of bytes is reported under the choice's opcode 09, not under
  // the option's own 69, because the choice reads its options ahead.
  Runner cut = runner(KelmoScript({op(0x09), base::Bytes{0x69, 5, 0, 'a'}}));
  EXPECT_EQ(cut.frame(), "map 1 event 2 command 09: truncated event command");
}

TEST(Shops, Requests) {
  // Eight one-byte stock entries follow the shop command, two more than the request keeps. The
  // money command behind them must not count as stock.
  std::vector<base::Bytes> eight{op(0x3C)};
  for (std::uint8_t id = 1; id <= 8; id++) eight.push_back(op(0x70, {id}));
  eight.push_back(money(1));
  struct Case {
    const char* name;
    base::Bytes script;
    ShopRequest want;
    // want lists Stock, AcceptsSales and SellOnly in that order. 0x3E leaves Stock empty even
    // though an entry follows it.
    std::string error;
  } cases[] = {
      {"buys and sells, six of eight", KelmoScript(eight), {{1, 2, 3, 4, 5, 6}, true, false}, ""},
      {"only buys", KelmoScript({op(0x3D), op(0x70, {9})}), {{9}, false, false}, ""},
      {"only sells", KelmoScript({op(0x3E), op(0x70, {9})}), {{}, true, true}, ""},
      {"no stock", KelmoScript({op(0x3C)}), {{}, true, false}, ""},
      {"an entry of two bytes",
       KelmoScript({op(0x3C), op(0x70, {1, 2})}),
       {},
       "map 1 event 2 command 3c: invalid shop stock entry"},
      {"an entry cut short",
       KelmoScript({op(0x3C), base::Bytes{0x70, 1}}),
       {},
       "map 1 event 2 command 3c: invalid shop stock entry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Runner r = runner(c.script);
    // Starts from a stale 1, so the 0 checked below can come only from the shop opening.
    inside(r.s()).saved[savedTransaction] = 1;
    EXPECT_EQ(r.frame(), c.error);
    if (!c.error.empty()) continue;
    ASSERT_TRUE(r.s().Shop);
    EXPECT_EQ(*r.s().Shop, c.want);
    EXPECT_EQ(inside(r.s()).saved[savedTransaction], 0);
  }
}

// Condition kind 23 guards money(1) and reads the transaction byte; money(2) stands behind the end
// of the condition and runs either way. A trade therefore gives 1 + 2 = 3, no trade gives 2.
TEST(Shops, TheScriptWaitsAndSeesTrades) {
  for (bool traded : {false, true}) {
    Runner r =
        runner(KelmoScript({op(0x3D), op(0x5A, {23, 0, 0, 0, 0}, 1), money(1), op(0x6F, {}, 1), money(2)}));
    ASSERT_EQ(r.frame(), "");
    // A second frame with the shop still open: Money stays 0, so the script is held until Shop is
    // reset and not just for one frame.
    ASSERT_EQ(r.frame(), "");
    EXPECT_EQ(r.s().Money, 0u);
    if (traded) inside(r.s()).saved[savedTransaction] = 1;  // what a purchase in the shop does
    r.s().Shop.reset();
    ASSERT_EQ(r.frame(), "");
    EXPECT_EQ(r.s().Money, traded ? 3u : 2u);
  }
}

// The price is 120, low byte first. 120 in the purse is just enough and leaves 0, 119 is one short
// and stays untouched, and answer 1 declines whatever the purse holds.
TEST(Inns, QuestionAndAnswer) {
  struct Case {
    std::uint32_t money;
    int answer;
    std::uint32_t moneyAfter;
    bool rests;
  } cases[] = {{120, 0, 0, true}, {119, 0, 119, false}, {500, 1, 500, false}};
  for (auto c : cases) {
    SCOPED_TRACE(c.money);
    Runner r =
        runner(KelmoScript({op(0x3F, {120, 0}, 2), op(0x66, {}, 2), op(0x5A, {23, 0, 0, 0, 0}, 3),
                            op(0x48, {1}), op(0x6F, {}, 3), op(0x0E), op(0x67, {}, 2), op(0x68, {}, 2)}));
    r.s().Money = c.money;
    r.s().Music = "TOWN";
    // Set to 1 beforehand to show that the question clears it; otherwise a refused rest could pass
    // for a transaction in the condition below.
    inside(r.s()).saved[savedTransaction] = 1;
    ASSERT_EQ(r.frame(), "");
    EXPECT_TRUE(r.s().Choice);
    EXPECT_EQ(r.s().Message, (std::vector<std::string>{"宿泊料金は120Ｇです。", "泊まりますか？"}));
    EXPECT_TRUE(r.s().InnBalanceVisible());
    EXPECT_EQ(r.s().CancelOption, 1);
    EXPECT_TRUE(r.s().MessageHistory().empty());
    EXPECT_EQ(inside(r.s()).saved[savedTransaction], 0);
    // The answer is settled inside Answer(): the money is taken and the rest begun before another
    // frame runs.
    r.s().Answer(c.answer);
    EXPECT_EQ(r.s().Money, c.moneyAfter);
    EXPECT_EQ(scenarioProbe::machine(r.s()).resting(), c.rests);
    if (c.rests) {
      EXPECT_EQ(r.s().Music, "INN");
      EXPECT_TRUE(r.s().Message.empty());
      // The rest began between two frames, so 168 whole frames pass under its music; the 169th
      // puts the old song back and runs the script on.
      for (int i = 0; i < 168; i++) ASSERT_EQ(r.frame(), "");
      EXPECT_EQ(r.s().Music, "INN");
      ASSERT_EQ(r.frame(), "");
      EXPECT_EQ(r.s().Music, "TOWN");
      EXPECT_EQ(r.s().Effect, 11);  // the rest counts as a transaction
    } else if (c.answer == 0) {
      EXPECT_EQ(r.s().Message, std::vector<std::string>{LoadShopWords(nullptr).Poor});
      EXPECT_TRUE(r.s().InnBalanceVisible());
      ASSERT_EQ(r.frame(true), "");  // closes the line; the yes branch runs, kind 23 does not hold
      EXPECT_EQ(r.s().Effect, -1);
      EXPECT_TRUE(scenarioProbe::machine(r.s()).keyWaiting());
    } else {
      // The no branch is empty, so the script ends within this frame. The key wait belongs to the
      // yes branch and must not show up.
      ASSERT_EQ(r.frame(), "");
      EXPECT_FALSE(scenarioProbe::machine(r.s()).keyWaiting());
      EXPECT_FALSE(r.s().Busy());
    }
  }
}

// A price of 0 skips the question and rests at once, which already sets the transaction byte.
TEST(Inns, FreeRestAtOnce) {
  Runner r = runner(KelmoScript({op(0x3F, {0, 0}), money(1)}));
  ASSERT_EQ(r.frame(), "");
  EXPECT_FALSE(r.s().Choice);
  EXPECT_TRUE(scenarioProbe::machine(r.s()).resting());
  EXPECT_EQ(inside(r.s()).saved[savedTransaction], 1);
  // Counts from the frame after the command. The rest began inside the command's own frame, so the
  // script goes on in the 168th frame here, one sooner than after an answered question.
  int frames = 0;
  while (r.s().Money == 0) {
    ASSERT_EQ(r.frame(), "");
    frames++;
  }
  EXPECT_EQ(frames, 168);
}

// The first transfer stays on map 1 and the second goes to map 6. They differ in what survives:
// within the map the actors' records stay, while leaving it drops the field, the walk and the
// state tied to the visit.
TEST(Transfers, ThePlayer) {
  std::vector<KelmoEvent> more{KelmoEvent{.slot = 4, .x = 1, .y = 1, .pages = {KelmoPage{.sprite = 1}}}};
  Runner r = runner(KelmoScript({op(0x10, {1, 0, 7, 8}), money(1), op(0x10, {6, 0, 2, 3}), money(2)}), more);
  Scenario& s = r.s();
  // Slot 4 was defined at x 1. The changed 3 shows later whether its record was kept or read
  // afresh from the map.
  inside(s).record(4)[recX] = 3;
  inside(s).steps = 9;
  s.Facing = West;
  ASSERT_EQ(r.frame(), "");
  EXPECT_EQ(s.Tile, (Point{7, 8}));
  EXPECT_EQ(inside(s).record(4)[recX], 3);  // the same map keeps its records
  EXPECT_EQ(inside(s).steps, 0);
  auto placed = inside(s).ensureField();  // what the next frame does first
  ASSERT_TRUE(placed.ok());
  EXPECT_EQ(r.p.walk->Tile(), (Point{7, 8}));
  // Four pieces of state that belong to this visit of the map are filled in, so that the checks
  // after the next frame can see each of them dropped.
  scenarioProbe::machine(s).markFailed(4);
  inside(s).contactKind = 1;
  scenarioProbe::machine(s).setBattleMusic("B");
  inside(s).savedMapLive = true;
  ASSERT_EQ(r.frame(), "");
  EXPECT_EQ(s.Money, 1u);
  EXPECT_EQ(s.Map, 6);
  EXPECT_EQ(s.Tile, (Point{2, 3}));
  EXPECT_EQ(s.Facing, West);
  EXPECT_FALSE(inside(s).field);
  EXPECT_FALSE(scenarioProbe::walk(s));
  EXPECT_TRUE(scenarioProbe::machine(s).failures().empty());
  EXPECT_EQ(inside(s).contactKind, 0);
  EXPECT_FALSE(scenarioProbe::machine(s).battleMusic());
  EXPECT_FALSE(inside(s).savedMapLive);
}

// On foot, 0x11 and 0x12 only rewrite a vehicle's place in the saved bytes and let the script run
// on. Aboard the ship, 0x11 moves the player instead and ends the frame.
TEST(Transfers, Vehicles) {
  testkit::KelmoSave save = saveOn(1, 5, 5);
  // Map 65535 in 0x12 stores the map number but not the tile, so these two bytes must still be 4,4
  // afterwards and not the command's 1,1.
  save.place.raw[996] = 4;
  save.place.raw[997] = 4;
  Runner r = runner(KelmoScript({op(0x11, {3, 0, 9, 10}), op(0x12, {0xFF, 0xFF, 1, 1}), money(1)}), {}, save);
  ASSERT_EQ(r.frame(), "");
  EXPECT_EQ(r.s().Money, 1u);  // neither yields on foot
  EXPECT_EQ(base::Bytes(inside(r.s()).saved.begin() + 987, inside(r.s()).saved.begin() + 991),
            (base::Bytes{3, 0, 9, 10}));
  EXPECT_EQ(base::Bytes(inside(r.s()).saved.begin() + 994, inside(r.s()).saved.begin() + 998),
            (base::Bytes{0xFF, 0xFF, 4, 4}));
  EXPECT_EQ(r.s().Map, 1);

  Runner sail = runner(KelmoScript({op(0x11, {3, 0, 9, 10}), money(1)}), {}, save);
  inside(sail.s()).saved[savedVehicle] = sailing;
  // A marker in the ship's saved map: it must survive, since a transfer while sailing changes the
  // player's place and not the ship's record.
  base::PutU16(inside(sail.s()).saved, savedShip, 65535);
  ASSERT_EQ(sail.frame(), "");
  EXPECT_EQ(sail.s().Map, 3);
  EXPECT_EQ(sail.s().Tile, (Point{9, 10}));
  EXPECT_EQ(base::U16(inside(sail.s()).saved, savedShip), 65535);
  EXPECT_EQ(sail.s().Money, 0u);

  // Without a save there are no bytes to write to; the command neither yields nor makes the saved
  // bytes grow.
  auto bare = NewScenario(Location{});
  EXPECT_FALSE(*scenarioProbe::eventTransfer(*bare, 0x12, base::Bytes{1, 0, 1, 1}));
  EXPECT_TRUE(inside(*bare).saved.empty());
}

// Lists which opcodes are held back while the player is in the middle of a step. 0x11 appears
// twice because it waits only when it would move the player, which is when sailing.
TEST(Transfers, WaitForTheStep) {
  struct Case {
    std::uint8_t op;
    bool sailing;
    bool waits;
  } cases[] = {{0x01, false, true},  {0x08, false, true},  {0x09, false, true}, {0x0E, false, true},
               {0x10, false, true},  {0x11, false, false}, {0x11, true, true},  {0x3A, false, true},
               {0x3C, false, true},  {0x3F, false, true},  {0x42, false, true}, {0x44, false, true},
               {0x4A, false, true},  {0x50, false, true},  {0x51, false, true}, {0x16, false, false},
               {0x12, false, false}, {0x4B, false, true},  {0x55, false, false}};
  for (auto c : cases) {
    Runner r = runner(KelmoScript({op(0x0E)}));
    inside(r.s()).saved[savedVehicle] = c.sailing ? sailing : onFoot;
    // Replaces the running script without a frame in between, so the command is only looked at and
    // never carried out. Slot and map are carried over unchanged.
    scenarioProbe::machine(r.s()).start(
        KelmoScript(
            {op(c.op, c.op == 0x4B ? std::vector<std::uint8_t>{200, 3} : std::vector<std::uint8_t>{})}),
        scenarioProbe::machine(r.s()).slot(), scenarioProbe::machine(r.s()).originMap());
    EXPECT_FALSE(scenarioProbe::mustWaitForStep(r.s())) << int(c.op);
    r.p.walk->start(East, walkNormal, true);
    EXPECT_EQ(scenarioProbe::mustWaitForStep(r.s()), c.waits) << int(c.op);
  }
}

// The index is the command code. A tick is three frames in the timings of the next test: code 4
// has 4 ticks and takes 12 frames, code 17 has 8 and takes 24.
TEST(PlayerCommands, Ticks) {
  EXPECT_EQ(commandTicks, (std::array<int, 18>{0, 0, 0, 4, 4, 2, 4, 4, 2, 4, 4, 2, 4, 4, 2, 12, 12, 8}));
}

TEST(PlayerCommands, TimedMoves) {
  struct Case {
    std::uint8_t code;
    int frames;                      // after the command's frame until the next command runs
    Point tile;                      // where the player ends up
    std::vector<Direction> facings;  // the facings seen, in order
  } cases[] = {
      {4, 12, {5, 6}, {South}},
      {5, 6, {5, 6}, {South}},
      {3, 12, {5, 5}, {South}},
      {15, 36, {5, 5}, {South, West, North, East, South}},
      {16, 36, {5, 5}, {South, East, North, West, South}},
      {17, 24, {5, 5}, {South, West, North, East, South}},
  };
  for (const auto& c : cases) {
    // Starts the clock at 30, 31 and 32 to show that a command's length does not depend on where
    // in the three-frame tick it begins.
    for (int phase = 0; phase < 3; phase++) {
      SCOPED_TRACE(testing::Message() << int(c.code) << " phase " << phase);
      Runner r = runner(KelmoScript({op(0x4A, {c.code}), money(1)}));
      scenarioProbe::clock(r.s()).reset(30 + phase);
      r.s().Facing = South;
      r.p.walk->turn(South);
      inside(r.s()).turnCount = 0;
      std::vector<Direction> facings{South};
      ASSERT_EQ(r.frame(), "");
      if (facings.back() != r.s().Facing) facings.push_back(r.s().Facing);
      int frames = 0;
      // money(1) sits right behind the command, so Money turning nonzero marks its end. The limit
      // of 100 keeps a command that never finishes from hanging the test.
      while (r.s().Money == 0 && frames < 100) {
        ASSERT_EQ(r.frame(), "");
        frames++;
        if (facings.back() != r.s().Facing) facings.push_back(r.s().Facing);
      }
      EXPECT_EQ(frames, c.frames);
      EXPECT_EQ(inside(r.s()).playerCommand, 0);
      // Gives a step time to finish: code 5 lets the script go on after 6 frames, and the tile is
      // compared only once the player has come to rest.
      for (int i = 0; i < 30; i++) ASSERT_EQ(r.frame(), "");
      EXPECT_EQ(r.s().Tile, c.tile);
      EXPECT_EQ(facings, c.facings);
    }
  }
}

// Code 1 locks the facing, East giving 6, and is over at once. Code 13 through 0x55 stays in force
// beside the running script until 0x59 cancels it; by the end the player is just one tile from
// 5,5.
TEST(PlayerCommands, LocksAndLasting) {
  Runner lock = runner(KelmoScript({op(0x4A, {1}), money(1), op(0x0E)}));
  lock.s().Facing = East;
  ASSERT_EQ(lock.frame(), "");
  EXPECT_EQ(inside(lock.s()).playerLock, 6);
  EXPECT_EQ(inside(lock.s()).playerCommand, 0);
  EXPECT_EQ(lock.s().Money, 1u);  // no yield

  Runner r = runner(KelmoScript({op(0x55, {13}), money(1), op(0x57, {1}), op(0x59), op(0x57, {3})}));
  ASSERT_EQ(r.frame(), "");
  EXPECT_EQ(r.s().Money, 1u);  // no yield
  EXPECT_EQ(inside(r.s()).playerCommand, 13);
  for (int i = 0; i < 12; i++) ASSERT_EQ(r.frame(), "");
  EXPECT_EQ(inside(r.s()).playerCommand, 0);  // cancelled
  for (int i = 0; i < 60; i++) ASSERT_EQ(r.frame(), "");
  EXPECT_EQ(r.s().Tile, (Point{5, 4}));
}

TEST(ActorCommands, CancelOthersAndKeepTheirOwnUnlock) {
  std::vector<KelmoEvent> more{KelmoEvent{.slot = 4, .x = 1, .y = 1, .pages = {KelmoPage{.sprite = 1}}},
                               KelmoEvent{.slot = 6, .x = 3, .y = 1, .pages = {KelmoPage{.sprite = 1}}}};
  Runner r = runner(
      KelmoScript({op(0x4B, {4, 9}), money(1), op(0x4B, {255, 0}), op(0x4B, {250, 3}), money(2)}), more);
  Scenario& s = r.s();
  // Slot 4 is about to get a command and keeps its lock, while slot 6 and the player hold commands
  // of their own that the new one must cancel.
  inside(s).record(4)[recLock] = 1;
  inside(s).record(6)[recCommand] = 7;
  inside(s).record(6)[recLock] = 6;
  inside(s).playerCommand = 13;
  ASSERT_EQ(r.frame(), "");
  EXPECT_EQ(inside(s).record(4)[recLock], 1);
  EXPECT_EQ(inside(s).record(4)[recCommand], 9);
  EXPECT_EQ(inside(s).record(4)[recFacing], 6);
  EXPECT_EQ(inside(s).record(6)[recCommand], 0);
  EXPECT_EQ(inside(s).record(6)[recLock], 0);
  EXPECT_EQ(inside(s).playerCommand, 0);
  // After the command's own frame 11 frames still hold the script; the one after them clears the
  // actor's command and runs money(1).
  EXPECT_EQ(scenarioProbe::machine(s).waitFrames(), 11);
  for (int i = 0; i < 11; i++) ASSERT_EQ(r.frame(), "");
  EXPECT_EQ(s.Money, 0u);
  ASSERT_EQ(r.frame(), "");
  EXPECT_EQ(inside(s).record(4)[recCommand], 0);
  EXPECT_EQ(s.Money, 1u);
  scenarioProbe::machine(s).turnFigure(6);
  EXPECT_FALSE(scenarioProbe::machine(s).turnBack(
      scenarioProbe::machine(s).originMap()));            // 255: the running event itself moved
  for (int i = 0; i < 13; i++) ASSERT_EQ(r.frame(), "");  // slot 250: left alone, the wait still runs
  EXPECT_EQ(s.Money, 3u);

  // The script claims to come from map 7 while the player is on map 1, so its actor command
  // touches no record and does not wait: money(1) runs in the same frame.
  Runner away = runner(KelmoScript({op(0x4B, {4, 9}), money(1)}), more);
  eventMachine& elsewhere = scenarioProbe::machine(away.s());
  elsewhere.start(elsewhere.rest(), elsewhere.slot(), 7);
  ASSERT_EQ(away.frame(), "");
  EXPECT_EQ(inside(away.s()).record(4)[recCommand], 0);
  EXPECT_EQ(away.s().Money, 1u);
}

// 0x55 does not hold the script, so the message comes up while the player may still be walking. It
// is the message command that must wait for the step.
TEST(Machine, CommandsWaitForThePlayersStep) {
  Runner r = runner(KelmoScript({op(0x55, {4}), op(0x57, {1}), op(0x01, {'h'}), money(1)}));
  ASSERT_EQ(r.frame(), "");
  EXPECT_EQ(inside(r.s()).playerCommand, 4);
  int frames = 0;
  while (r.s().Message.empty() && frames++ < 100) ASSERT_EQ(r.frame(), "");
  EXPECT_FALSE(r.p.walk->Stepping());  // the message waited for the step to end
  EXPECT_EQ(r.s().Tile.Y, 6);
  EXPECT_EQ(r.s().Facing, South);
}

// The script runs out during a step. The machine turns to ending and drops the player's command
// first, yet stays busy until the step is over, and only then clears the ending state.
TEST(Machine, TheEndWaitsForTheStep) {
  Runner r = runner(KelmoScript({op(0x55, {4}), op(0x58), op(0x0B)}));
  ASSERT_EQ(r.frame(), "");  // the quarter clock: the player starts stepping south
  int frames = 0;
  while (!scenarioProbe::machine(r.s()).ending() && frames++ < 10) ASSERT_EQ(r.frame(), "");
  ASSERT_TRUE(scenarioProbe::machine(r.s()).ending());
  EXPECT_TRUE(r.p.walk->Stepping());
  EXPECT_TRUE(r.s().Busy());  // still installed while the step runs
  EXPECT_EQ(inside(r.s()).playerCommand, 0);
  while (r.s().Busy() && frames++ < 100) ASSERT_EQ(r.frame(), "");
  EXPECT_FALSE(r.s().Busy());
  EXPECT_FALSE(scenarioProbe::machine(r.s()).ending());
  EXPECT_FALSE(r.p.walk->Stepping());
}

}  // namespace
}  // namespace kelmo
