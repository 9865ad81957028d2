/*
 * Runs small hand-built event scripts through a whole Scenario and checks what each leaves behind
 * in money, variables, saved bytes or the error message. A test builds records with op, lets
 * runner put them on event 2 of a fresh map 3 and start it, then advances frame by frame through
 * Runner::error. Money is the usual tracer: each money record adds a distinct amount, so the final
 * sum tells which records ran. State that a script should meet is set between runner and the first
 * frame, because starting the event does not yet run its commands. The condition tests skip the
 * script and ask scenarioProbe directly.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/play_fixture.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/screen_effects.h"
#include "internal/kelmo/script.h"
#include "internal/testkit/kelmo_draws.h"

namespace kelmo {
namespace {

using testkit::KelmoCommand;
using testkit::KelmoDice;
using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;
using testkit::KelmoScript;

// Builds one script record. The group number ties a branch command to its own branch and end
// records, so nested blocks are told apart by it; commands outside such blocks leave it 0.
base::Bytes op(std::uint8_t code, std::vector<std::uint8_t> operands = {}, std::uint8_t group = 0) {
  return KelmoCommand(code, std::move(operands), group);
}
// The operand is a 32-bit little-endian amount of which just the low byte is filled, so n has to
// stay within 0 to 255.
base::Bytes money(int n) { return op(0x16, {static_cast<std::uint8_t>(n), 0, 0, 0}); }

// Owns the play state and drives it. Every call of frame or error advances the scenario by one
// frame, so the number of calls in a test is part of what it checks.
struct Runner {
  Play p;
  Scenario& s() { return *p.s; }
  base::Status frame(bool confirm = false) { return p.s->AdvanceWithInput(confirm, false); }
  // Not a plain getter: it runs a frame and gives that frame's error text, or an empty string on
  // success. Calling it twice to look at the same error would run two frames.
  std::string error() {
    base::Status st = frame();
    return st.ok() ? "" : st.error().Message();
  }
};

// Puts the script on slot 2 at tile 9,9, away from the player's 5,5, and appends the other events.
// Extra events need slots other than 2, since the expected messages name event 2.
KelmoMap scriptMap(base::Bytes script, std::vector<KelmoEvent> more = {}) {
  KelmoMap map;
  map.battleMusic = "BATTLE";
  map.events = {KelmoEvent{.slot = 2, .x = 9, .y = 9, .pages = {KelmoPage{.script = std::move(script)}}}};
  map.events.insert(map.events.end(), more.begin(), more.end());
  return map;
}

// Enters the map and starts event 2 as if confirmed, without running a frame. That gap lets a test
// change variables, music or answers before the first command sees them.
Runner runner(base::Bytes script, std::vector<KelmoEvent> more = {},
              testkit::KelmoSave save = saveOn(3, 5, 5)) {
  Runner r{enterPlay(save, scriptMap(std::move(script), std::move(more)), {})};
  EXPECT_TRUE(r.p.entered.ok());
  EXPECT_TRUE(inside(*r.p.s).startEvent(2, eventConfirm));
  return r;
}

// The table gives the operand length each command expects. Lengths one below and one above must
// both be refused with an error naming map, event, opcode and the length found.
TEST(Commands, OperandLengths) {
  const std::vector<std::pair<int, int>> lengths = {
      {0x02, 2}, {0x03, 2}, {0x04, 2}, {0x05, 2}, {0x06, 2}, {0x07, 2}, {0x08, 0}, {0x09, 0}, {0x0A, 1},
      {0x0B, 0}, {0x0C, 1}, {0x0D, 1}, {0x0E, 0}, {0x10, 4}, {0x11, 4}, {0x12, 4}, {0x13, 1}, {0x14, 1},
      {0x15, 1}, {0x16, 4}, {0x17, 4}, {0x18, 2}, {0x19, 2}, {0x1A, 2}, {0x1B, 2}, {0x1C, 1}, {0x1D, 1},
      {0x2C, 1}, {0x2D, 4}, {0x2E, 2}, {0x2F, 1}, {0x30, 4}, {0x31, 1}, {0x32, 0}, {0x33, 0}, {0x34, 1},
      {0x35, 1}, {0x36, 2}, {0x37, 1}, {0x38, 1}, {0x39, 1}, {0x3A, 2}, {0x3B, 1}, {0x3C, 0}, {0x3D, 0},
      {0x3E, 0}, {0x3F, 2}, {0x42, 3}, {0x43, 3}, {0x44, 3}, {0x46, 9}, {0x47, 0}, {0x48, 1}, {0x4A, 1},
      {0x4B, 2}, {0x4C, 4}, {0x4D, 3}, {0x4E, 3}, {0x4F, 0}, {0x50, 4}, {0x51, 2}, {0x52, 0}, {0x53, 0},
      {0x55, 1}, {0x56, 3}, {0x57, 1}, {0x58, 0}, {0x59, 0}, {0x5A, 5}, {0x61, 0}, {0x62, 0}, {0x63, 0},
      {0x66, 0}, {0x67, 0}, {0x68, 0}, {0x6A, 0}, {0x6B, 0}, {0x6C, 0}, {0x6D, 0}, {0x6E, 0}, {0x6F, 0},
      {0x71, 0}, {0x72, 0}, {0x73, 0},
  };
  for (auto [code, n] : lengths) {
    for (int wrong : {n - 1, n + 1}) {
      // A command without operands has no shorter form, so for length 0 the one wrong length tried
      // is 1.
      if (wrong < 0) continue;
      Runner r = runner(op(static_cast<std::uint8_t>(code), std::vector<std::uint8_t>(wrong, 0)));
      EXPECT_EQ(
          r.error(),
          fmt::format("map 3 event 2 command {:02x}: unsupported command or operand length {}", code, wrong));
    }
  }
  // Unlisted opcodes, and continuation records met alone, are passed over whatever their length.
  for (int code : {0x0F, 0x40, 0x41, 0x45, 0x49, 0x54, 0x5B, 0x60, 0x64, 0x65, 0x69, 0x70, 0x74, 0xFF}) {
    // The money record behind the odd opcode proves that its three operand bytes were stepped over
    // exactly and that the script went on in the same frame.
    Runner r = runner(KelmoScript({op(static_cast<std::uint8_t>(code), {1, 2, 3}), money(1)}));
    EXPECT_EQ(r.error(), "") << code;
    EXPECT_EQ(r.s().Money, 1u) << code;
  }
}

// Values out of range give the same message as a wrong length, so "operand length 2" appears even
// where two is right. Flag 0x03E8 is 1000 and is refused, while 0x03E7, 999, passes. A record cut
// off at the script's end is reported without an opcode, unless it is a continuation being
// gathered for a command, which is then named: 01 in the last case.
TEST(Commands, ValueChecksAndCutRecords) {
  struct Case {
    base::Bytes script;
    std::string want;
  } cases[] = {
      {op(0x02, {0xE8, 0x03}), "map 3 event 2 command 02: unsupported command or operand length 2"},
      {op(0x03, {0xE7, 0x03}), ""},
      {op(0x04, {100, 1}), "map 3 event 2 command 04: unsupported command or operand length 2"},
      {op(0x4A, {18}), "map 3 event 2 command 4a: unsupported command or operand length 1"},
      {op(0x4B, {255, 18}), "map 3 event 2 command 4b: unsupported command or operand length 2"},
      {op(0x55, {18}), "map 3 event 2 command 55: unsupported command or operand length 1"},
      {base::Bytes{0x02, 0x05, 0x00, 1, 2, 3, 4}, "map 3 event 2: truncated event command"},
      {base::Bytes{0x02, 0x02}, "map 3 event 2: truncated event command"},
      {KelmoScript({op(0x01, {'a'}), base::Bytes{0x65, 3, 0, 'b'}}),
       "map 3 event 2 command 01: truncated event command"},
  };
  for (const auto& c : cases) {
    Runner r = runner(c.script);
    EXPECT_EQ(r.error(), c.want);
  }
}

// Setting and adding differ in their limits. Variable 1 is set to 200 and then raised by 1, which
// caps 201 at 99; variable 2 goes from 98 to 103 and is capped too; variable 3 falls from 3 to -2
// and stops at 0. Variable 5 is just set, so it keeps 255.
TEST(Commands, MoneyAndVariables) {
  // One scripted roll: a bound of 8, for the values 0 to 7 that operand 7 allows, answered with 6.
  // Variable 4 must receive that 6.
  KelmoDice rolls({{8, 6}});
  Runner r = runner(KelmoScript({
      op(0x16, {0xFF, 0xFF, 0xFF, 0xFF}),
      op(0x04, {1, 200}),
      op(0x05, {1, 1}),
      op(0x04, {2, 98}),
      op(0x05, {2, 5}),
      op(0x04, {3, 3}),
      op(0x06, {3, 5}),
      op(0x07, {4, 7}),
      op(0x04, {5, 255}),
      op(0x02, {0xE7, 0x03}),
  }));
  r.s().SetRand(rolls.AsRand());
  inside(r.s()).Variables[6] = 32767;
  ASSERT_EQ(r.error(), "");
  EXPECT_EQ(r.s().Money, 999999u);
  EXPECT_EQ(inside(r.s()).Variables[1], 99);
  EXPECT_EQ(inside(r.s()).Variables[2], 99);
  EXPECT_EQ(inside(r.s()).Variables[3], 0);
  EXPECT_EQ(inside(r.s()).Variables[4], 6);
  EXPECT_EQ(inside(r.s()).Variables[5], 255);
  EXPECT_TRUE(inside(r.s()).Flags[999]);
  // An empty list means the script asked for the roll as it was laid out, with no call left over
  // or unexpected.
  EXPECT_EQ(rolls.Problems(), std::vector<std::string>{});

  // Taking 16 from 9 must stop at 0. Money is unsigned, so a plain subtraction would wrap to a
  // huge sum.
  Runner w = runner(KelmoScript({op(0x05, {6, 1}), op(0x17, {0x10, 0, 0, 0})}));
  inside(w.s()).Variables[6] = 32767;
  w.s().Money = 9;
  ASSERT_EQ(w.error(), "");
  EXPECT_EQ(inside(w.s()).Variables[6], -32768);  // the signed 16-bit sum wraps before the cap
  EXPECT_EQ(w.s().Money, 0u);
}

TEST(Commands, MarksAndEnds) {
  // Mark 1 after the first money; jump to mark 1 twice, then to mark 9 (never set: from the start).
  Runner r =
      runner(KelmoScript({money(1), op(0x0C, {1}), money(10), op(0x05, {0, 1}), op(0x5A, {4, 0, 2, 0, 0}, 1),
                          op(0x0D, {1}), op(0x6F, {}, 1), op(0x0B), money(100)}));
  ASSERT_EQ(r.error(), "");
  // 1 before the mark, then three rounds of 10 while variable 0 goes 1, 2, 3; at 3 the test "at
  // most 2" fails and 0x0B ends the script before the 100.
  EXPECT_EQ(r.s().Money, 31u);  // round the mark until the variable passes 2
  EXPECT_FALSE(r.s().Busy());

  Runner restart =
      runner(KelmoScript({money(1), op(0x5A, {10, 3, 0, 0, 0}, 0), op(0x0B), op(0x6F), op(0x0D, {9})}));
  ASSERT_EQ(restart.error(), "");
  // Each restart adds 1 again until the condition "money at least 3" holds and lets 0x0B end the
  // script, all within one frame.
  EXPECT_EQ(restart.s().Money, 3u);

  Runner noEnd = runner(KelmoScript({money(1)}));  // ends with its last record, no opcode 0
  ASSERT_EQ(noEnd.error(), "");
  EXPECT_FALSE(noEnd.s().Busy());
}

// Member 1 is already in and is not added twice, 7 comes in as the fifth, and 8 is not taken. When
// 1 leaves, the others keep their order.
TEST(Commands, PartyJoinAndLeave) {
  testkit::KelmoSave save = saveOn(3, 5, 5);
  save.place.party = {0, 1, 2, 3};
  Runner r = runner(KelmoScript({op(0x1C, {1}), op(0x1C, {7}), op(0x1C, {8}), op(0x1D, {1})}), {}, save);
  ASSERT_EQ(r.error(), "");
  EXPECT_EQ(r.s().Party, (std::vector<std::uint8_t>{0, 2, 3, 7}));
  // The leaving wrote the party as it was before into the image, leaving the count.
  EXPECT_EQ(inside(r.s()).saved[savedParty], 4);
  EXPECT_EQ(inside(r.s()).saved[savedParty + 1], 0);
  EXPECT_EQ(inside(r.s()).saved[savedParty + 2], 1);
  EXPECT_EQ(inside(r.s()).saved[savedParty + 5], 7);
}

// The two 0x46 records differ in padding and in their ninth byte, and between them set both the
// map song and the battle song. Zeros and trailing spaces are cut off, while the characters "../"
// are kept as they are.
TEST(Commands, SongsAndLooks) {
  Runner r = runner(KelmoScript({
      op(0x46, {'.', '.', '/', 'X', 0, 0, 0, 0, 9}),
      op(0x46, {'.', '.', '/', 'X', ' ', ' ', 0, 0, 0}),
      op(0x48, {5}),
      op(0x4C, {3, 0x34, 0x12, 9}),
      op(0x4C, {12, 1, 1, 1}),
      op(0x4D, {7, 0, 2}),
      op(0x4E, {8, 1, 3}),
  }));
  r.s().Music = "FIELD";
  ASSERT_EQ(r.error(), "");
  EXPECT_EQ(r.s().Music, "../X");
  // The song that was playing before the command is remembered, so it can be told apart from the
  // one the script chose.
  EXPECT_EQ(inside(r.s()).walkMusic, "FIELD");
  EXPECT_EQ(*scenarioProbe::machine(r.s()).battleMusic(), "../X");
  // The operand was 5; the effect number comes out ten higher.
  EXPECT_EQ(r.s().Effect, 15);
  // The sheet number is read low byte first, 0x34 then 0x12. The second 0x4C names member 12 and
  // must pass without an error.
  EXPECT_EQ(base::U16(inside(r.s()).memberRecord(3), recordSheet), 0x1234);
  EXPECT_EQ(inside(r.s()).memberRecord(3)[recordFrame], 9);
  EXPECT_EQ(base::U16(inside(r.s()).saved, savedShipLook), 7);
  EXPECT_EQ(inside(r.s()).saved[savedShipLook + 2], 2);
  EXPECT_EQ(base::U16(inside(r.s()).saved, savedAirshipLook), 0x108);

  // With no operands, 0x47 empties the map song and stores "(OFF)" as the battle song, a value
  // distinct from having no override at all.
  Runner back = runner(KelmoScript({op(0x47)}));
  back.s().Music = "X";
  ASSERT_EQ(back.error(), "");
  EXPECT_EQ(back.s().Music, "");
  EXPECT_EQ(*scenarioProbe::machine(back.s()).battleMusic(), "(OFF)");
}

// Two destinations are added and map 9 is taken out again, so just map 10 may remain in the list.
TEST(Commands, PlacesAndLocks) {
  Runner r =
      runner(KelmoScript({op(0x2D, {9, 0, 4, 5}), op(0x2D, {10, 0, 1, 1}), op(0x2E, {9, 0}),
                          op(0x30, {7, 0, 2, 3}), op(0x2F, {0}), op(0x31, {1}), op(0x3B, {0}), op(0x52)}));
  r.s().Music = "CAVE";
  ASSERT_EQ(r.error(), "");
  base::MemoryView none;
  auto list = r.s().TeleportDestinations(none);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Location.Map, 10);
  // Twelve bytes of the saved image: the four operands of 0x30 as given, then the name of the song
  // playing at that moment, filled with zeros to eight bytes. Music therefore has to be set before
  // the frame runs.
  EXPECT_EQ(base::Bytes(inside(r.s()).saved.begin() + 1073, inside(r.s()).saved.begin() + 1085),
            (base::Bytes{7, 0, 2, 3, 'C', 'A', 'V', 'E', 0, 0, 0, 0}));
  EXPECT_TRUE(inside(r.s()).teleportLocked);
  EXPECT_FALSE(inside(r.s()).exitLocked);
  EXPECT_TRUE(r.s().ReducedMenu());
  EXPECT_FALSE(inside(r.s()).PlayerVisible);
}

// Counts frames closely: one for the placing, three for its wait, one for the swap, then four for
// the rest. Erasing event 250, which the map does not have, must not stop the script.
TEST(Commands, EventsOnTheField) {
  std::vector<KelmoEvent> more{KelmoEvent{.slot = 4, .x = 1, .y = 1, .pages = {KelmoPage{.sprite = 1}}},
                               KelmoEvent{.slot = 6, .x = 2, .y = 2, .pages = {KelmoPage{.sprite = 1}}}};
  Runner r = runner(KelmoScript({op(0x50, {255, 0, 9, 9}), op(0x51, {4, 6}), op(0x56, {6, 0, 10}),
                                 op(0x0A, {250}), op(0x0A, {4}), op(0x59)}),
                    more);
  ASSERT_EQ(r.error(), "");  // the place command yields
  EXPECT_EQ(inside(r.s()).record(2)[recX], 9);
  {
    // Moved by its own script, the event's figure does not turn back at the end.
    eventMachine& m = scenarioProbe::machine(r.s());
    m.turnFigure(6);
    EXPECT_FALSE(m.turnBack(3));
  }
  EXPECT_EQ(scenarioProbe::machine(r.s()).waitFrames(), 3);
  for (int i = 0; i < 3; i++) ASSERT_EQ(r.error(), "");
  // Still at its old tile after the third waiting frame; the swap may not come early.
  EXPECT_EQ(inside(r.s()).record(4)[recX], 1);
  ASSERT_EQ(r.error(), "");  // the swap
  EXPECT_EQ(inside(r.s()).record(4)[recX], 2);
  EXPECT_EQ(inside(r.s()).record(6)[recX], 1);
  for (int i = 0; i < 4; i++) ASSERT_EQ(r.error(), "");
  EXPECT_EQ(inside(r.s()).record(4)[recPage], pageErased);
  EXPECT_EQ(inside(r.s()).record(6)[recCommand], 0);  // cancelled by 0x59
  EXPECT_FALSE(r.s().Busy());

  // From an event of another map nothing is placed and nothing waits.
  Runner away = runner(KelmoScript({op(0x50, {4, 0, 9, 9}), money(1)}), more);
  eventMachine& elsewhere = scenarioProbe::machine(away.s());
  // Restarts the remaining script under the same slot but with 99 as its map of origin, while the
  // player is on map 3. The money then arrives in the very first frame, which shows that no wait
  // was set.
  elsewhere.start(elsewhere.rest(), elsewhere.slot(), 99);
  ASSERT_EQ(away.error(), "");
  EXPECT_EQ(inside(away.s()).record(4)[recX], 1);
  EXPECT_EQ(away.s().Money, 1u);
}

// The battle command leaves a request and holds the script until an outcome is reported. The
// request carries group 5, the 16-bit value 0xFFFF read as 65535, and the map's battle song. A
// lost battle takes the 0x72 branch and goes on behind 0x73: 2 + 10 = 12.
TEST(Commands, EventBattlesWaitForThePlayer) {
  Runner r = runner(KelmoScript({op(0x44, {5, 0xFF, 0xFF}, 2), op(0x71, {}, 2), money(1), op(0x72, {}, 2),
                                 money(2), op(0x73, {}, 2), money(10)}));
  ASSERT_EQ(r.error(), "");
  ASSERT_TRUE(scenarioProbe::machine(r.s()).battleRequest());
  EXPECT_EQ(scenarioProbe::machine(r.s()).battleRequest()->request, (Encounter{5, 65535, "BATTLE"}));
  ASSERT_EQ(r.error(), "");
  EXPECT_EQ(r.s().Money, 0u);  // waits while the battle is pending
  EXPECT_FALSE(r.s().CanEscapeBattle());
  inside(r.s()).continueAfterEncounter(BattleLost);
  ASSERT_EQ(r.error(), "");
  EXPECT_EQ(r.s().Money, 12u);
}

// Opcode 0x61 marks the work as completed, 0x62 asks to leave it. Both also end the script, so the
// money record must stay unread even when another frame is run.
TEST(Commands, TheWorkEnds) {
  for (std::uint8_t code : {0x61, 0x62}) {
    Runner r = runner(KelmoScript({op(code), money(1)}));
    ASSERT_EQ(r.error(), "");
    EXPECT_EQ(r.s().Completed, code == 0x61);
    EXPECT_EQ(r.s().ExitRequested, code == 0x62);
    ASSERT_EQ(r.error(), "");
    EXPECT_FALSE(r.s().Busy());
    EXPECT_EQ(r.s().Money, 0u);
  }
}

TEST(Commands, MessageLines) {
  std::vector<base::Bytes> records{op(0x01, {'\\', '>', '1'})};
  for (char c = '2'; c <= '6'; c++) records.push_back(op(0x65, {'\\', '>', static_cast<std::uint8_t>(c)}));
  records.push_back(money(1));
  Runner r = runner(KelmoScript(records));
  ASSERT_EQ(r.error(), "");
  EXPECT_EQ(r.s().Message, (std::vector<std::string>{"1", "2", "3", "4"}));
  ASSERT_TRUE(r.frame(true).ok());
  EXPECT_EQ(r.s().Money, 1u);
}

// Sets up a two-member party in which each member fulfils different conditions, so "any member"
// (selector 12) and "whole party" (selector 13) give different answers. Members 5 and 6 are
// outside the party and are reached by number alone.
TEST(Conditions, Table) {
  testkit::KelmoSave save = saveOn(3, 5, 5, 4);
  save.place.party = {0, 1};
  save.members[0].level = 12;
  save.members[0].hp = 50;
  save.members[0].maxHP = 50;
  save.members[1].hp = 10;
  save.members[1].maxHP = 60;
  save.members[1].conditions[0] = 1;
  save.members[1].equip[2] = 7;
  save.members[1].spells[4] = 9;
  save.members[5].alive = false;
  save.members[6].conditions[5] = 1;
  save.inventory = {{3, 1}};
  Runner r = runner(
      op(0x0B), {KelmoEvent{.slot = 8, .x = 4, .y = 9, .header = {{recFacing, 6}}, .pages = {KelmoPage{}}}},
      save);
  Scenario& s = r.s();
  inside(s).Flags[5] = true;
  // A negative value checks the sign: operand 251 is the same low byte as -5 but must not equal
  // it, while "at most 0" must hold.
  inside(s).Variables[1] = -5;
  s.Money = 500;
  inside(s).saved[savedTransaction] = 1;
  // The five raw condition bytes, kind first, and the expected answer. Some rows probe the edges:
  // item 7 is found though it is just worn, kind 11 with bytes 7, 1 looks for 263 and not 7, and
  // facing code 129 wraps to the same direction as 1.
  struct Case {
    std::vector<std::uint8_t> d;
    bool want;
  } cases[] = {
      {{0, 5, 0, 0, 0}, true},     {{0, 6, 0, 0, 0}, false},      {{0, 0xE8, 0x03, 0, 0}, false},
      {{1, 6, 0, 0, 0}, true},     {{1, 0xE8, 0x03, 0, 0}, true}, {{2, 1, 251, 0, 0}, false},
      {{4, 1, 0, 0, 0}, true},     {{3, 1, 0, 0, 0}, false},      {{5, 1, 0, 0, 0}, true},
      {{5, 129, 0, 0, 0}, true},   {{5, 0, 0, 0, 0}, false},      {{6, 8, 2, 0, 0}, true},
      {{6, 255, 2, 0, 0}, false},  {{6, 250, 2, 0, 0}, false},    {{7, 4, 5, 0, 0}, true},
      {{7, 4, 6, 0, 0}, false},    {{7, 6, 0, 0, 0}, false},      {{7, 0, 5, 0, 0}, true},
      {{7, 2, 4, 0, 0}, false},    {{8, 8, 3, 9, 0}, true},       {{8, 8, 2, 4, 0}, true},
      {{9, 3, 0, 0, 0}, true},     {{9, 7, 0, 0, 0}, true},       {{9, 4, 0, 0, 0}, false},
      {{10, 0xF4, 1, 0, 0}, true}, {{10, 0xF5, 1, 0, 0}, false},  {{11, 12, 7, 0, 0}, true},
      {{11, 13, 7, 0, 0}, false},  {{11, 1, 7, 1, 0}, false},     {{12, 1, 9, 0, 0}, true},
      {{13, 2, 0, 0, 0}, true},    {{14, 1, 0, 0, 0}, true},      {{14, 5, 0, 0, 0}, false},
      {{15, 0, 12, 0, 0}, true},   {{15, 13, 12, 0, 0}, false},   {{16, 12, 50, 0, 0}, true},
      {{17, 13, 0, 0, 0}, false},  {{17, 12, 0, 0, 0}, true},     {{20, 12, 0, 0, 0}, true},
      {{20, 13, 0, 0, 0}, false},  {{21, 6, 0, 0, 0}, true},      {{22, 5, 0, 0, 0}, true},
      {{22, 14, 0, 0, 0}, false},  {{23, 0, 0, 0, 0}, true},      {{24, 0, 0, 0, 0}, false},
      {{255, 0, 0, 0, 0}, false},
  };
  for (const auto& c : cases) {
    auto got = scenarioProbe::eventCondition(s, c.d);
    ASSERT_TRUE(got.has_value()) << int(c.d[0]);
    EXPECT_EQ(*got, c.want) << int(c.d[0]) << " " << int(c.d[1]) << " " << int(c.d[2]);
  }
  // A variable index of 100 is an error and not a plain false. The message prints the five bytes
  // in hex, hence 64 for 100.
  auto bad = scenarioProbe::eventCondition(s, std::vector<std::uint8_t>{2, 100, 5, 0, 0});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Message(), "invalid event condition operands 0264050000");
  // With nobody in the party, "all" is true and "any" is false.
  s.Party.clear();
  EXPECT_TRUE(*scenarioProbe::eventCondition(s, std::vector<std::uint8_t>{17, 13, 0, 0, 0}));
  EXPECT_FALSE(*scenarioProbe::eventCondition(s, std::vector<std::uint8_t>{17, 12, 0, 0, 0}));
}

// Every script has to finish within one frame, and the sums are chosen so that each path gives its
// own total. In the nested case the end record of group 2 must not stop the skipping of group 1,
// or the 4 would be added. Answers count from 0: answer 2 picks 0x6C, giving 4 + 16 = 20. An
// answer stored for group 4 does not count for group 5, which falls back to 0, the first branch.
TEST(Conditions, Branches) {
  struct Case {
    const char* name;
    base::Bytes script;
    std::function<void(Scenario&)> setup;
    std::uint32_t money;
    std::string error;
  } cases[] = {
      {"a false condition skips its body",
       KelmoScript({op(0x5A, {0, 1, 0, 0, 0}, 1), money(1), op(0x6F, {}, 1), money(2)}), nullptr, 2, ""},
      {"a true condition runs it",
       KelmoScript({op(0x5A, {1, 1, 0, 0, 0}, 1), money(1), op(0x6F, {}, 1), money(2)}), nullptr, 3, ""},
      {"nested groups are passed over",
       KelmoScript({op(0x5A, {0, 1, 0, 0, 0}, 1), op(0x5A, {1, 1, 0, 0, 0}, 2), money(1), op(0x6F, {}, 2),
                    money(4), op(0x6F, {}, 1), money(2)}),
       nullptr, 2, ""},
      {"no terminator", KelmoScript({op(0x5A, {0, 1, 0, 0, 0}, 1), money(1)}), nullptr, 0,
       "map 3 event 2 command 5a: missing choice terminator"},
      {"yes branch",
       KelmoScript({op(0x66, {}, 3), money(1), op(0x67, {}, 3), money(2), op(0x68, {}, 3), money(8)}),
       nullptr, 9, ""},
      {"no branch",
       KelmoScript({op(0x66, {}, 3), money(1), op(0x67, {}, 3), money(2), op(0x68, {}, 3), money(8)}),
       [](Scenario& s) { scenarioProbe::machine(s).setAnswer(3, 1); }, 10, ""},
      {"option 3 of 4",
       KelmoScript({op(0x6A, {}, 1), money(1), op(0x6B, {}, 1), money(2), op(0x6C, {}, 1), money(4),
                    op(0x6D, {}, 1), money(8), op(0x6E, {}, 1), money(16)}),
       [](Scenario& s) { scenarioProbe::machine(s).setAnswer(1, 2); }, 20, ""},
      {"won branch of another group's answer",
       KelmoScript({op(0x71, {}, 5), money(1), op(0x72, {}, 5), money(2), op(0x73, {}, 5)}),
       [](Scenario& s) { scenarioProbe::machine(s).setAnswer(4, 1); }, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Runner r = runner(c.script);
    if (c.setup) c.setup(r.s());
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(r.s().Money, c.money);
  }
}

// The map object is replaced while the script is in its first wait. The rest must still run to 1 +
// 2 = 3, so the running script may not point into the old map's data.
TEST(Machine, ScriptsSurviveANewMapObject) {
  Runner r = runner(KelmoScript({op(0x13, {1}), money(1), op(0x13, {1}), money(2)}));
  ASSERT_EQ(r.error(), "");
  {
    auto reloaded = LoadMap(*r.p.work, 3);
    ASSERT_TRUE(reloaded.has_value());
    r.p.map = *reloaded;  // the first Map object is gone
  }
  for (int i = 0; i < 20; i++) ASSERT_EQ(r.error(), "");
  EXPECT_EQ(r.s().Money, 3u);
  EXPECT_FALSE(r.s().Busy());
}

// When one automatic script ends, the next event is started within that same frame but runs no
// command yet: the slot is already 9 while the money is still 5.
TEST(Machine, AutomaticEventsFollowEachOther) {
  std::vector<KelmoEvent> more{
      KelmoEvent{.slot = 7, .x = 1, .y = 1, .pages = {KelmoPage{.trigger = eventAuto, .script = money(5)}}},
      KelmoEvent{.slot = 9, .x = 2, .y = 1, .pages = {KelmoPage{.trigger = eventAuto, .script = money(7)}}}};
  Runner r{enterPlay(saveOn(3, 5, 5), scriptMap(op(0x0B), more), {})};
  auto started = r.s().StartAutomatic();
  ASSERT_TRUE(started.has_value() && *started);
  EXPECT_EQ(scenarioProbe::machine(r.s()).slot(), 7);
  ASSERT_EQ(r.error(), "");
  EXPECT_EQ(r.s().Money, 5u);
  EXPECT_TRUE(r.s().Busy());  // the next one started at once
  EXPECT_EQ(scenarioProbe::machine(r.s()).slot(), 9);
}

TEST(Machine, AnswerAndAbort) {
  Runner r = runner(KelmoScript({op(0x66, {}, 4), money(1), op(0x67, {}, 4), money(2), op(0x68, {}, 4)}));
  Scenario& s = r.s();
  s.Answer(1);  // no choice pending: nothing
  EXPECT_EQ(scenarioProbe::machine(s).answer(4), 0);
  s.Choice = true;
  // Names the group under which the coming answer is stored. Without it the 0x66 to 0x68 records
  // of group 4 would not find the answer.
  scenarioProbe::machine(s).ask(4);
  s.Options = {"a", "b"};
  s.Message = {"question"};
  s.Answer(1);
  EXPECT_FALSE(s.Choice);
  EXPECT_TRUE(s.Options.empty());
  EXPECT_TRUE(s.Message.empty());
  EXPECT_EQ(scenarioProbe::machine(s).answer(4), 1);
  ASSERT_EQ(r.error(), "");
  EXPECT_EQ(s.Money, 2u);

  // Switches on everything a script can leave behind, then aborts in the middle of a wait. Abort
  // has to clear windows, effects, picture, battle, shop and brightness, while the palette stays.
  Runner a = runner(KelmoScript({op(0x13, {5}), money(1)}));
  ASSERT_EQ(a.error(), "");
  Scenario& t = a.s();
  t.Message = {"x"};
  t.MoneyWindow = "m";
  t.Picture = 3;
  scenarioProbe::effects(t).startFlash({1.0});
  scenarioProbe::effects(t).startShake();
  scenarioProbe::effects(t).startTint(2, 3);
  scenarioProbe::machine(t).requestBattle(eventEncounter{});
  t.Shop = ShopRequest{};
  t.Palette = 6;
  t.Brightness = 0.3;
  scenarioProbe::machine(t).turnFigure(2);
  // Changed after turnFigure, so the 2 found after the abort proves that the figure was turned
  // back.
  inside(t).record(2)[recFacing] = 8;
  t.Abort();
  EXPECT_FALSE(t.Busy());
  EXPECT_TRUE(t.Message.empty() && t.MoneyWindow.empty());
  EXPECT_TRUE(scenarioProbe::effects(t).idle());
  EXPECT_EQ(t.Picture, -1);
  EXPECT_EQ(scenarioProbe::machine(t).pauseFrames(), 0);
  EXPECT_FALSE(scenarioProbe::machine(t).battleRequest());
  EXPECT_FALSE(t.Shop);
  EXPECT_EQ(t.Brightness, 1.0);
  EXPECT_EQ(t.Palette, 6);  // as the script set it
  EXPECT_EQ(inside(t).record(2)[recFacing], 2);
  EXPECT_EQ(scenarioProbe::machine(t).failures(), std::set<int>{2});
  EXPECT_EQ(t.TracedEvent(), std::make_pair(EventTrace{3, 2, false}, true));
  // A failed event does not start by itself again on this visit.
  EXPECT_EQ(a.error(), "");
}

// Frames go on without error while a choice or a shop is open, but the script stands still until
// both are gone.
TEST(Machine, WaitingOnThePlayer) {
  Runner r = runner(KelmoScript({money(1)}));
  r.s().Choice = true;
  ASSERT_EQ(r.error(), "");
  EXPECT_EQ(r.s().Money, 0u);
  r.s().Choice = false;
  r.s().Shop = ShopRequest{};
  ASSERT_EQ(r.error(), "");
  EXPECT_EQ(r.s().Money, 0u);
  r.s().Shop.reset();
  ASSERT_EQ(r.error(), "");
  EXPECT_EQ(r.s().Money, 1u);
}

// With the quirk on, a step of 32 keeps the command from running, so no wait ticks are set; with
// it off the command runs at once. A step of 8 holds it in both modes, and 0 releases it.
TEST(Machine, WaitsOnAnEventsStep) {
  for (bool full : {false, true}) {
    std::vector<KelmoEvent> more{KelmoEvent{.slot = 4, .x = 1, .y = 1, .pages = {KelmoPage{.sprite = 1}}}};
    Runner r = runner(KelmoScript({op(0x4B, {4, 3}), money(1)}), more);
    inside(r.s()).quirks.waitsFullStep = full;
    inside(r.s()).record(4)[recStep] = 32;
    ASSERT_EQ(r.error(), "");
    EXPECT_EQ(scenarioProbe::machine(r.s()).waitFrames() > 0, !full);  // the command ran, and waits its ticks
    // Starts afresh with the wait command alone, since the frame above may already have consumed
    // it.
    scenarioProbe::machine(r.s()).start(KelmoScript({op(0x4B, {4, 3})}), scenarioProbe::machine(r.s()).slot(),
                                        scenarioProbe::machine(r.s()).originMap());
    inside(r.s()).record(4)[recStep] = 8;
    EXPECT_TRUE(scenarioProbe::mustWaitForStep(r.s()));
    inside(r.s()).record(4)[recStep] = 0;
    EXPECT_FALSE(scenarioProbe::mustWaitForStep(r.s()));
  }
}

}  // namespace
}  // namespace kelmo
