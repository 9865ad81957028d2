/*
 * Tests the member, equipment, spell and item commands by running them on a scenario built from
 * small made-up files and then reading the member records back. CommandWork holds the player, item
 * and save files with known figures; a test adjusts them first and then calls play(), which builds
 * a scenario from their state at that moment. The saved figures deliberately differ from what the
 * definitions would give, so an expected value also shows whether a command recomputed them.
 * Tables of cases build a new scenario for each case, so one case cannot influence the next.
 */
#include <gtest/gtest.h>

#include "internal/kelmo/inventory.h"
#include "internal/kelmo/members.h"
#include "internal/kelmo/party_file.h"
#include "internal/kelmo/party_fixture.h"
#include "internal/kelmo/scenario_probe.h"

namespace kelmo {
namespace {

using testkit::KelmoItem;
using testkit::KelmoItemFile;
using testkit::KelmoPlayerFile;
using testkit::KelmoSave;

// Kept apart from the test class so that a table test can make a new one for each case. The
// starting member is at level 4 with 40 experience, between the thresholds 35 for level 4 and 70
// for level 5.
struct CommandWork {
  KelmoPlayerFile player;
  KelmoItemFile items;
  KelmoSave save;

  CommandWork() {
    for (auto& d : player.members) {
      d.maxLevel = 10;
      // A break level above the maximum level keeps the slower growth beyond it out of these
      // tests.
      d.breakLevel = 99;
      // The definitions give a maximum of 100 HP and 50 MP and stats of 10, while the save below
      // says 130, 53 and 13. A figure that moves to the definition's value has therefore been
      // recomputed.
      d.base = {100, 50, 10, 10, 10, 10};
    }
    // The same spell is listed twice, so the tests can tell the first entry from a later one.
    player.members[0].learnSpells[4] = 21;
    player.members[0].learnSpells[9] = 21;
    // The two helmets share a kind and so compete for equipment slot 3, while the shield goes to
    // slot 2. They raise defence by different amounts, which makes a swap visible in the stats.
    items.items[2] = KelmoItem{.name = "兜", .kind = 4, .bonuses = {0, 3, 0, 0}};
    items.items[3] = KelmoItem{.name = "鉄兜", .kind = 4, .bonuses = {0, 5, 0, 0}};
    items.items[4] = KelmoItem{.name = "盾", .kind = 3, .bonuses = {0, 7, 0, 0}};
    items.items[6] = KelmoItem{.name = "薬", .kind = 6, .hp = 10};
    save.place.party = {0, 1};
    for (auto& m : save.members) {
      m.level = 4;
      m.xp = 40;
      m.hp = 120;
      m.maxHP = 130;
      m.mp = 30;
      m.maxMP = 53;
      m.base = {13, 13, 13, 13};
      m.stats = {13, 13, 13, 13};
    }
  }

  // The files are turned into bytes here, so later changes to the fixture's fields do not reach a
  // scenario already made.
  std::unique_ptr<Scenario> play() { return loadSave(save, workOf(player.Bytes(), items.Bytes())); }
};

struct Commands : ::testing::Test, CommandWork {};

// Lets operands be written as plain numbers. Amounts are little-endian: 0xF4, 0x01 stands for 500.
base::Bytes ops(std::initializer_list<int> bytes) {
  base::Bytes b;
  for (int v : bytes) b.push_back(static_cast<std::uint8_t>(v));
  return b;
}

// Runs each member command on member 0 and compares the whole set of figures, so a side effect on
// a field the command should leave alone shows up too.
TEST_F(Commands, FiguresAndConditions) {
  struct Case {
    const char* name;
    std::uint8_t op;
    base::Bytes data;
    std::function<void(testkit::KelmoRecord&)> setup;
    int level;
    std::uint32_t xp;
    int hp, mp, alive;
    std::array<int, 6> conditions;
  };
  auto none = [](testkit::KelmoRecord&) {};
  // With these definitions the thresholds for levels 2, 3, 4, 5, 7 and 10 are 5, 15, 35, 70, 215
  // and 725. Taking 10 from 40 leaves 30, which is below 35 but not below 15, hence level 3.
  // Lowering cuts HP from 120 to the recomputed maximum of 100; raising recomputes the maximum as
  // well but leaves the 120 HP alone.
  const Case cases[] = {
      {"experience up", 0x1E, ops({0, 30, 0, 0, 0}), none, 5, 70, 120, 30, 1, {}},
      {"experience up to the cap", 0x1E, ops({0, 255, 255, 255, 255}), none, 10, 9999999, 120, 30, 1, {}},
      {"experience down", 0x1F, ops({0, 10, 0, 0, 0}), none, 3, 30, 100, 30, 1, {}},
      {"experience down past 0", 0x1F, ops({0, 255, 255, 255, 255}), none, 1, 0, 100, 30, 1, {}},
      {"level up", 0x20, ops({0, 3}), none, 7, 215, 120, 30, 1, {}},
      {"level up to the maximum",
       0x20,
       ops({0, 3}),
       [](auto& m) {
         // 9 + 3 would be level 12, so the maximum level of 10 caps the target and the experience
         // becomes 725.
         m.level = 9;
         m.xp = 500;
       },
       10,
       725,
       120,
       30,
       1,
       {}},
      {"level up sets the experience even when lower",
       0x20,
       ops({0, 1}),
       [](auto& m) { m.xp = 200; },
       5,
       70,
       120,
       30,
       1,
       {}},
      {"level down", 0x21, ops({0, 2}), none, 2, 5, 100, 30, 1, {}},
      {"level down to 1", 0x21, ops({0, 5}), none, 1, 0, 100, 30, 1, {}},
      {"HP up", 0x22, ops({0, 5, 0}), none, 4, 40, 125, 30, 1, {}},
      {"HP up to the maximum", 0x22, ops({0, 255, 255}), none, 4, 40, 130, 30, 1, {}},
      {"HP down", 0x23, ops({0, 20, 0}), none, 4, 40, 100, 30, 1, {}},
      {"HP down never knocks out", 0x23, ops({0, 0xF4, 0x01}), none, 4, 40, 1, 30, 1, {}},
      {"HP down on the fallen", 0x23, ops({0, 0xF4, 0x01}), [](auto& m) { m.hp = 0; }, 4, 40, 0, 30, 1, {}},
      {"MP up", 0x24, ops({0, 255, 255}), none, 4, 40, 120, 53, 1, {}},
      {"MP down", 0x25, ops({0, 7, 0}), none, 4, 40, 120, 23, 1, {}},
      {"MP down past 0", 0x25, ops({0, 255, 255}), none, 4, 40, 120, 0, 1, {}},
      {"poison", 0x26, ops({0}), none, 4, 40, 120, 30, 1, {1, 0, 0, 0, 0, 0}},
      {"cure poison",
       0x27,
       ops({0}),
       [](auto& m) { m.conditions = {1, 1, 0, 0, 0, 0}; },
       4,
       40,
       120,
       30,
       1,
       {0, 1, 0, 0, 0, 0}},
      {"paralyse", 0x28, ops({0}), none, 4, 40, 120, 30, 1, {0, 0, 0, 0, 0, 1}},
      {"cure paralysis",
       0x29,
       ops({0}),
       [](auto& m) { m.conditions = {0, 0, 0, 0, 1, 1}; },
       4,
       40,
       120,
       30,
       1,
       {0, 0, 0, 0, 1, 0}},
      {"knock out", 0x2A, ops({0}), [](auto& m) { m.conditions = {1, 1, 1, 1, 1, 1}; }, 4, 40, 0, 30, 0, {}},
      {"revive the fallen",
       0x2B,
       ops({0}),
       [](auto& m) {
         // Both fields are set because revive looks at HP and writes the alive byte; the last case
         // keeps its HP and therefore stays marked as not alive.
         m.hp = 0;
         m.alive = false;
       },
       4,
       40,
       1,
       30,
       1,
       {}},
      {"revive the living", 0x2B, ops({0}), [](auto& m) { m.alive = false; }, 4, 40, 120, 30, 0, {}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    // The setup changes the save, so it needs a fixture of its own, applied before play().
    CommandWork fixture;
    tc.setup(fixture.save.members[0]);
    auto s = fixture.play();
    ASSERT_TRUE(s);
    auto status = inside(*s).memberCommand(tc.op, tc.data);
    ASSERT_TRUE(status.ok()) << status.error().Message();
    auto r = inside(*s).memberRecord(0);
    EXPECT_EQ(r[recordLevel], tc.level);
    EXPECT_EQ(base::U32(r, recordXP), tc.xp);
    EXPECT_EQ(base::U16(r, recordHP), tc.hp);
    EXPECT_EQ(base::U16(r, recordMP), tc.mp);
    EXPECT_EQ(r[recordAlive], tc.alive);
    std::array<int, 6> conditions{};
    for (int c = 0; c < 6; c++) conditions[c] = r[recordPoison + c];
    EXPECT_EQ(conditions, tc.conditions);
    // Member 1 is in the party but not selected.
    EXPECT_EQ(base::U16(inside(*s).memberRecord(1), recordHP), 120);
  }
}

// Growth of 10 adds one point per level above the first. Level 6 gives 100 + 5 * 10 / 10 = 105
// maximum HP and 10 + 5 = 15 attack, and the next threshold is the one for level 7.
TEST_F(Commands, LevelChangesRecomputeTheFigures) {
  for (auto& d : player.members) d.growth = {10, 0, 10, 0, 0, 0};
  auto s = play();
  ASSERT_TRUE(inside(*s).memberCommand(0x20, ops({0, 2})).ok());
  // The span looks into the live record, so the checks after the second command see its result
  // without fetching the record again.
  auto r = inside(*s).memberRecord(0);
  EXPECT_EQ(r[recordLevel], 6);
  EXPECT_EQ(base::U16(r, recordMaxHP), 105);
  EXPECT_EQ(base::U16(r, recordStats), 15);
  EXPECT_EQ(base::U32(r, recordNextXP), experienceThreshold(memberDefinition(player.Bytes(), 0), 7));
  // Lowering the level cuts HP and MP to the new maximum.
  ASSERT_TRUE(inside(*s).memberCommand(0x21, ops({0, 5})).ok());
  EXPECT_EQ(r[recordLevel], 1);
  EXPECT_EQ(base::U16(r, recordMaxHP), 100);
  EXPECT_EQ(base::U16(r, recordHP), 100);
  // 30 MP is below the new maximum of 50, so the cut leaves it as it was.
  EXPECT_EQ(base::U16(r, recordMP), 30);
}

// 13 selects the party, here members 1 and 2. A single number also reaches member 3, who is
// outside the party, while 12 and 200 have no record and change nothing, yet the command succeeds.
TEST_F(Commands, Selectors) {
  save.place.party = {1, 2};
  struct Case {
    int selector;
    std::array<int, 4> hp;  // members 0 to 3
  };
  const Case cases[] = {{13, {120, 125, 125, 120}},
                        {12, {120, 120, 120, 120}},
                        {3, {120, 120, 120, 125}},
                        {200, {120, 120, 120, 120}}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.selector);
    auto s = play();
    ASSERT_TRUE(inside(*s).memberCommand(0x22, ops({tc.selector, 5, 0})).ok());
    for (int m = 0; m < 4; m++) EXPECT_EQ(base::U16(inside(*s).memberRecord(m), recordHP), tc.hp[m]) << m;
  }
}

// The note is set by poisoning the party and cleared by the cure. The last pair of commands shows
// that a knock-out clears it too, because it wipes the poison byte.
TEST_F(Commands, PoisonNoteFollowsThePoisonCommands) {
  save.place.party = {0};
  auto s = play();
  ASSERT_TRUE(inside(*s).memberCommand(0x26, ops({13})).ok());
  EXPECT_EQ(inside(*s).saved[savedPoisonWalk], 1);
  ASSERT_TRUE(inside(*s).memberCommand(0x27, ops({0})).ok());
  EXPECT_EQ(inside(*s).saved[savedPoisonWalk], 0);
  ASSERT_TRUE(inside(*s).memberCommand(0x26, ops({0})).ok());
  ASSERT_TRUE(inside(*s).memberCommand(0x2A, ops({0})).ok());
  EXPECT_EQ(inside(*s).saved[savedPoisonWalk], 0);
}

// Covers wrong operand lengths, a scenario without a work, a missing item file and a player file
// of the wrong size.
TEST_F(Commands, Errors) {
  struct Case {
    std::uint8_t op;
    size_t length;
  };
  // Lengths one too short and one too long are both refused, and so is an empty operand, which
  // would not even hold the selector.
  const Case lengths[] = {{0x1E, 4}, {0x1F, 6}, {0x20, 1}, {0x21, 3}, {0x22, 2},
                          {0x25, 4}, {0x26, 0}, {0x2B, 2}, {0x2A, 5}};
  for (const Case& tc : lengths) {
    SCOPED_TRACE(tc.op);
    auto s = play();
    // A copy of the whole save shows that a refused command has written nothing.
    const base::Bytes before = inside(*s).saved;
    auto status = inside(*s).memberCommand(tc.op, base::Bytes(tc.length, 0));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().Message(),
              "unsupported member command operand length " + std::to_string(tc.length));
    EXPECT_EQ(inside(*s).saved, before);
  }

  auto noWork = loadSave(save);
  auto status = inside(*noWork).memberCommand(0x22, ops({0, 1, 0}));
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().Message(), "party definitions unavailable");
  EXPECT_EQ(inside(*noWork).equipmentCommand(0x18, 0, 2).error().Message(), "item definitions unavailable");
  EXPECT_EQ(inside(*noWork).spellCommand(0x1A, 0, 21).error().Message(), "party definitions unavailable");

  auto noItems = loadSave(save, workOf(player.Bytes(), {}));
  // HP needs no item data, but memberCommand loads the item records up front, so the missing file
  // is reported here as well.
  auto missing = inside(*noItems).memberCommand(0x22, ops({0, 1, 0}));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(base::Is(missing.error(), base::ErrNotExist));
  EXPECT_TRUE(base::Is(inside(*noItems).equipmentCommand(0x19, 0, 1).error(), base::ErrNotExist));

  auto badPlayer = loadSave(save, workOf(base::Bytes(3079), items.Bytes()));
  EXPECT_EQ(inside(*badPlayer).memberCommand(0x22, ops({0, 1, 0})).error().Message(),
            "DAT_RPG/PLAYER.DAT: unsupported player file size 3079");
}

TEST_F(Commands, Equipment) {
  save.members[0].equip = {255, 255, 4, 2, 255};
  // The saved defence of 25 is not what the worn pieces give, which is 13 + 7 + 3 = 23. A result
  // of 23 thus proves a recomputation, and 25 in the cases without effect proves there was none.
  save.members[0].stats = {13, 25, 13, 13};
  struct Case {
    const char* name;
    std::uint8_t op;
    int member, value;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> inventory;
    std::array<int, 5> equip;
    int defence;
    std::vector<StockItem> after;
  };
  // 256 entries fill the inventory. Their ids run from 100 to 199, so the shield, item 4, has no
  // existing entry to join.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> full;
  for (int i = 0; i < 256; i++) full.emplace_back(100 + i % 100, 1);
  // Helmet 3 gives 13 + 7 + 5 = 25, and without the shield 13 + 3 = 16 remains. Taking off an
  // empty slot returns nothing to the inventory but still recomputes the stats, hence 23.
  const Case cases[] = {
      // The replaced helmet is not given back and the new one does not come from the inventory.
      {"put on over another helmet", 0x18, 0, 3, {{3, 1}}, {255, 255, 4, 3, 255}, 25, {{3, 1}}},
      {"put on what is no equipment", 0x18, 0, 6, {}, {255, 255, 4, 2, 255}, 25, {}},
      {"take off into the inventory", 0x19, 0, 2, {{9, 1}}, {255, 255, 255, 2, 255}, 16, {{9, 1}, {4, 1}}},
      {"take off an empty slot", 0x19, 0, 0, {}, {255, 255, 4, 2, 255}, 23, {}},
      {"take off slot 5", 0x19, 0, 5, {}, {255, 255, 4, 2, 255}, 25, {}},
      {"member 12", 0x18, 12, 3, {}, {255, 255, 4, 2, 255}, 25, {}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    CommandWork fixture;
    fixture.save.members[0].equip = save.members[0].equip;
    fixture.save.members[0].stats = save.members[0].stats;
    fixture.save.inventory = tc.inventory;
    auto s = fixture.play();
    ASSERT_TRUE(inside(*s).equipmentCommand(tc.op, tc.member, tc.value).ok());
    auto r = inside(*s).memberRecord(0);
    std::array<int, 5> equip{};
    for (int i = 0; i < 5; i++) equip[i] = r[recordEquip + i];
    EXPECT_EQ(equip, tc.equip);
    EXPECT_EQ(base::U16(r, recordStats + 2), tc.defence);
    EXPECT_EQ(s->Inventory(), tc.after);
  }
  // Without room the shield is lost and the slot still emptied, as in the runtime.
  save.inventory = full;
  auto s = play();
  ASSERT_TRUE(inside(*s).equipmentCommand(0x19, 0, 2).ok());
  EXPECT_EQ(inside(*s).memberRecord(0)[recordEquip + 2], 255);
  EXPECT_EQ(inside(*s).itemQuantity(4), 0);
}

// One decoding of the item records serves every command until another work is attached, whichever way.
TEST_F(Commands, EquipmentReadsTheWorkAttachedLast) {
  save.members[0].equip = {255, 255, 255, 255, 255};
  auto s = play();
  // Puts on helmet 3 and returns the resulting defence, so the number tells which item file was
  // read.
  auto defenceAfterEquip = [&] {
    EXPECT_TRUE(inside(*s).equipmentCommand(0x18, 0, 3).ok());
    return base::U16(inside(*s).memberRecord(0), recordStats + 2);
  };
  // The saved base defence of 13 plus the helmet's 5.
  EXPECT_EQ(defenceAfterEquip(), 18);
  KelmoItemFile stronger = items;
  stronger.items[3].bonuses = {0, 9, 0, 0};
  // Attaching the work brings the base defence to the definition's 10.
  s->SetAssets(workOf(player.Bytes(), stronger.Bytes()));
  EXPECT_EQ(defenceAfterEquip(), 19);
  // Assigning the member directly leaves the base defence at 10, so 10 + 5 = 15 shows that the
  // item records were decoded again for this work.
  inside(*s).assets = workOf(player.Bytes(), items.Bytes());
  EXPECT_EQ(defenceAfterEquip(), 15);
}

// Forgetting empties both slots that hold the spell and leaves the other spell in place. Learning
// then fills slot 4 alone, the first of the two list entries.
TEST_F(Commands, Spells) {
  save.members[0].spells[2] = 21;
  save.members[0].spells[7] = 21;
  save.members[0].spells[8] = 30;
  auto s = play();
  auto r = inside(*s).memberRecord(0);
  ASSERT_TRUE(inside(*s).spellCommand(0x1B, 0, 21).ok());
  EXPECT_EQ(r[recordSpells + 2], 255);
  EXPECT_EQ(r[recordSpells + 7], 255);
  EXPECT_EQ(r[recordSpells + 8], 30);
  // Learned into the slot of the first list entry that holds it, whatever the level.
  ASSERT_TRUE(inside(*s).spellCommand(0x1A, 0, 21).ok());
  EXPECT_EQ(r[recordSpells + 4], 21);
  EXPECT_EQ(r[recordSpells + 9], 255);
  // An unlisted spell and a member without a record are accepted but must not alter a single byte.
  const base::Bytes before = inside(*s).saved;
  ASSERT_TRUE(inside(*s).spellCommand(0x1A, 0, 22).ok());
  ASSERT_TRUE(inside(*s).spellCommand(0x1A, 12, 21).ok());
  EXPECT_EQ(inside(*s).saved, before);
  auto noPlayer = loadSave(save, workOf({}, items.Bytes()));
  EXPECT_TRUE(base::Is(inside(*noPlayer).spellCommand(0x1A, 0, 21).error(), base::ErrNotExist));
}

// The inventory is searched before the worn pieces, and the wearers in party order. Member 1
// stands before member 0 here, so he is the one who loses the helmet.
TEST_F(Commands, TakeEventItem) {
  save.place.party = {12, 1, 0};  // an invalid party entry is passed over
  save.members[1].equip = {255, 255, 255, 3, 255};
  save.members[1].stats = {13, 18, 13, 13};
  save.members[0].equip = {255, 255, 255, 3, 255};
  struct Case {
    const char* name;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> inventory;
    int item;
    std::vector<StockItem> after;
    int worn1, worn0;
  };
  const Case cases[] = {
      {"from the inventory first", {{3, 2}}, 3, {{3, 1}}, 3, 3},
      {"else from the first wearer", {}, 3, {}, 255, 3},
      {"nobody has it", {{6, 1}}, 4, {{6, 1}}, 3, 3},
      {"item 255", {}, 255, {}, 3, 3},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    KelmoSave save2 = save;
    save2.inventory = tc.inventory;
    auto s = loadSave(save2, workOf(player.Bytes(), items.Bytes()));
    ASSERT_TRUE(inside(*s).takeEventItem(tc.item).ok());
    EXPECT_EQ(s->Inventory(), tc.after);
    EXPECT_EQ(inside(*s).memberRecord(1)[recordEquip + 3], tc.worn1);
    EXPECT_EQ(inside(*s).memberRecord(0)[recordEquip + 3], tc.worn0);
    // His defence falls from 18 to 13, which shows that the stats were rebuilt once the helmet was
    // gone.
    if (tc.worn1 == 255) {
      EXPECT_EQ(base::U16(inside(*s).memberRecord(1), recordStats + 2), 13);
    }
  }
}

}  // namespace
}  // namespace kelmo
