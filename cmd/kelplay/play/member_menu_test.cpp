/*
 * Drives the equipment pages and the party order through key presses on a session built in memory,
 * and calls the recovery wording directly. memberWork holds the work's definitions and the saved
 * game; memberRig opens them, resumes the save and walks the menus with choose() and openMember().
 * The tests then read the menu state, the scenario's inventory and party, and pixels of the drawn
 * frame. State carries on from press to press within a rig, so the order of presses matters, and
 * cases that equip something build a rig of their own.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cmd/kelplay/play/field_menu_rig.h"
#include "internal/kelmo/save_image.h"
#include "internal/testkit/kelmo_battle.h"

namespace kelplay {
namespace {

using namespace controls;

constexpr std::uint8_t sword = 1, axe = 2, armour = 3, staff = 5, blade = 6;

// Four members, two in the party; ALICE (level 5, attack 10) wields the staff (+8) and carries a sword
// (+5) and a blade (+6) for her, an axe for BOB only and armour.
struct memberWork {
  testkit::KelmoPlayerFile player;
  testkit::KelmoSave save = savedGame(5, 5);
  testkit::KelmoItemFile items;
  testkit::KelmoSpellFile spells;

  memberWork() {
    const char* names[] = {"ALICE", "BOB", "CAROL", "DAVE"};
    for (int i = 0; i < 4; i++) player.members[static_cast<size_t>(i)].name = names[i];
    player.place.map = 1;
    save.place.party = {0, 1};
    testkit::KelmoRecord& a = save.members[0];
    a.level = 5;
    a.hp = 35;
    a.maxHP = 120;
    a.mp = 7;
    a.maxMP = 15;
    a.xp = 1234;
    a.equip[0] = staff;
    // Loading works the figures out from the definition.
    player.members[0].base = {120, 15, 10, 6, 4, 3};
    // wearers is a bit mask by member: 0x1 is ALICE, member 0, and 0x2 is BOB, member 1, so the
    // axe must stay out of ALICE's list.
    items.items[sword] = {
        .name = "つるぎ", .kind = kelmo::itemWeapon, .wearers = 0x1, .bonuses = {5, 0, 0, 0}};
    items.items[axe] = {.name = "おの", .kind = kelmo::itemWeapon, .wearers = 0x2, .bonuses = {9, 0, 0, 0}};
    items.items[armour] = {.name = "よろい", .kind = 2, .bonuses = {0, 4, 0, 0}};
    items.items[staff] = {.name = "つえ", .kind = kelmo::itemWeapon, .bonuses = {8, 0, 0, 0}};
    items.items[blade] = {
        .name = "かたな", .kind = kelmo::itemWeapon, .wearers = 0x1, .bonuses = {6, 0, 0, 0}};
    save.inventory = {{sword, 2}, {axe, 1}, {armour, 1}, {blade, 1}};
  }

  testkit::KelmoWork Work() const {
    testkit::KelmoWork w = fieldWork(groundMap(), colouredTiles());
    w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());
    w.Add("DAT_RPG/ITEM.DAT", items.Bytes());
    w.Add("DAT_RPG/MAGIC.DAT", spells.Bytes());
    return w;
  }
};

struct memberRig : sessionRig {
  explicit memberRig(const memberWork& w = {}) {
    auto saves = std::make_shared<base::MemoryView>();
    saves->Add("SAVE1.DAT", w.save.Bytes());
    open(w.Work().View(), saves);
    // The save is in its view before open(), and resume() then asks for it by name. A constructor
    // cannot use gtest's fatal ASSERT macros, so a failure here is recorded and the test runs on.
    base::Status entered = g.resume("SAVE1.DAT");
    EXPECT_TRUE(entered.ok()) << entered.error().Message();
    EXPECT_TRUE(g.play->walk);
  }

  // The field menu's action (1 magic, 2 equipment, 3 order) and its member choice.
  void choose(int action) {
    // Cancel opens the menu from the walking field with the cursor on row 0, so action is also the
    // number of Downs. A failed ASSERT leaves this helper, not the test that called it.
    press(*this, Cancel);
    ASSERT_EQ(g.play->field.page, fieldActions);
    for (int i = 0; i < action; i++) press(*this, Down);
    press(*this, Confirm);
    ASSERT_EQ(g.play->field.page, fieldParty);
  }
  void openMember(int action, int member) {
    choose(action);
    for (int i = 0; i < member; i++) press(*this, Down);
    press(*this, Confirm);
    ASSERT_TRUE(g.play->field.member) << errors.str();
  }
  memberMenu& menu() { return *g.play->field.member; }
  // Quiet frames until the blinking cursors are hidden.
  void quiet() {
    for (int i = 0; i < menuCursorVisibleTicks; i++) ASSERT_TRUE(step().ok());
  }
  void draw() { g.Draw(*frame); }
};

// Samples one pixel inside the cursor's shape, so x and y are where the cursor is drawn, not the
// pixel tested: (201, 265) looks at (205, 271).
bool cursorAt(frameSurface& f, int x, int y) { return f.At(x + 4, y + 6) == menuText; }

std::vector<kelmo::StockItem> stock(std::initializer_list<std::pair<int, int>> entries) {
  std::vector<kelmo::StockItem> list;
  for (auto [id, n] : entries) list.push_back({static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(n)});
  return list;
}

TEST(MemberEquipment, ASlotListsTheMembersPiecesAndEndsWithTakingOffWhatIsWorn) {
  // The list keeps the inventory's order and drops what the slot or the member cannot take. The
  // closing noItem cell appears just where something is worn: ALICE's staff in slot 0 gives one,
  // while BOB's slot 0 and ALICE's slot 1 are bare and end with the last piece.
  struct Case {
    int member, slot;
    std::vector<kelmo::StockItem> items;
  } cases[] = {
      {0, 0, stock({{sword, 2}, {blade, 1}, {kelmo::noItem, 0}})},
      {1, 0, stock({{axe, 1}})},
      {0, 1, stock({{armour, 1}})},
      {0, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "member " << c.member << " slot " << c.slot);
    memberRig r;
    r.openMember(2, c.member);
    EXPECT_EQ(r.menu().page, memberEquipment);
    for (int i = 0; i < c.slot; i++) press(r, Down);
    press(r, Confirm);
    EXPECT_EQ(r.menu().page, memberEquipmentItems);
    EXPECT_EQ(r.menu().items, c.items);
  }
}

TEST(MemberEquipment, ChoosingWearsThePieceAndTheEmptyCellTakesTheWornOneOff) {
  // Attack is the base 10 plus the new piece's bonus: 10 + 5 = 15, 10 + 6 = 16, and 10 with
  // nothing on. The staff goes back as a new last entry. Wearing one of two swords leaves a count
  // of 1, while the single blade's entry disappears.
  struct Case {
    const char* name;
    int row;
    std::uint8_t worn;
    int attack;
    std::vector<kelmo::StockItem> inventory;
  } cases[] = {
      {"sword", 0, sword, 15, stock({{sword, 1}, {axe, 1}, {armour, 1}, {blade, 1}, {staff, 1}})},
      {"blade", 1, blade, 16, stock({{sword, 2}, {axe, 1}, {armour, 1}, {staff, 1}})},
      {"take off", 2, kelmo::noItem, 10, stock({{sword, 2}, {axe, 1}, {armour, 1}, {blade, 1}, {staff, 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memberRig r;
    r.openMember(2, 0);
    press(r, Confirm);
    for (int i = 0; i < c.row; i++) press(r, Down);
    press(r, Confirm);
    EXPECT_EQ(r.menu().page, memberEquipment);
    EXPECT_EQ(r.scenario().PartyMemberDetails(0).Equipment[0], c.worn) << "the save image";
    EXPECT_EQ(r.scenario().Inventory(), c.inventory);
    EXPECT_EQ(r.g.play->field.party[0].Attack, c.attack) << "the party is read again";
  }
}

TEST(MemberEquipment, TheSlotPageKeepsShowingTheLastListWithItsCursorSteady) {
  memberRig r;
  r.openMember(2, 0);
  press(r, Confirm);
  press(r, Down);
  press(r, Down);
  // Two cursors are on the screen at once, the list's now on its third cell. With the blinking one
  // in its hidden phase, the one still visible must be the one without the input.
  r.quiet();
  r.draw();
  EXPECT_FALSE(cursorAt(*r.frame, 201, 265)) << "the list has the input and blinks";
  EXPECT_TRUE(cursorAt(*r.frame, 353, 73)) << "the slot cursor waits";
  press(r, Confirm);
  ASSERT_EQ(r.menu().page, memberEquipment);
  r.quiet();
  r.draw();
  EXPECT_TRUE(cursorAt(*r.frame, 201, 265));
  EXPECT_FALSE(cursorAt(*r.frame, 353, 73));
  press(r, Down);
  r.draw();
  EXPECT_TRUE(cursorAt(*r.frame, 201, 265)) << "until another slot is confirmed";
  press(r, Confirm);
  r.draw();
  EXPECT_FALSE(cursorAt(*r.frame, 201, 265));
}

TEST(MemberEquipment, AnEmptyListTakesNoConfirmAndCancelGoesBackOnePageAtATime) {
  memberRig r;
  r.openMember(2, 0);
  // Slot 2 has no fitting piece and nothing worn, so not even the empty cell is offered.
  press(r, Down);
  press(r, Down);
  press(r, Confirm);
  ASSERT_EQ(r.menu().page, memberEquipmentItems);
  EXPECT_TRUE(r.menu().items.empty());
  // auto makes a copy here, so the comparison below is with the stock from before the press.
  const auto before = r.scenario().Inventory();
  press(r, Confirm);
  EXPECT_EQ(r.menu().page, memberEquipmentItems);
  EXPECT_EQ(r.scenario().Inventory(), before);
  press(r, Cancel);
  EXPECT_EQ(r.menu().page, memberEquipment);
  EXPECT_EQ(r.menu().slot, 2);
  press(r, Menu);
  EXPECT_FALSE(r.g.play->field.member);
  EXPECT_EQ(r.g.play->field.page, fieldActions);
  EXPECT_EQ(r.g.play->field.selection, 0);
}

TEST(MemberEquipment, TheWindowShowsFiguresWornPiecesAndTheChangesUnderTheCursor) {
  memberRig r;
  r.openMember(2, 0);
  r.draw();
  frameSurface& f = *r.frame;
  struct Text {
    const char* text;
    int x, y;
  } texts[] = {{"ALICE", 160, 40},        {"レベル  5", 224, 64},    {"攻撃力", 160, 96},
               {"：  18 ( 10)", 240, 96}, {"：  35/ 120", 240, 200}, {"：   7/  15", 240, 224},
               {"武器", 368, 72},         {"：つえ", 432, 72},       {"：", 432, 96},
               {"1234", 576 - 32, 200}};
  for (const Text& t : texts) expectText(f, t.text, t.x, t.y, menuText);
  EXPECT_TRUE(cursorAt(f, 353, 73));

  press(r, Confirm);
  // downs counts on from the case before, as the rig is shared. The change is the new bonus less
  // the staff's 8: 5 - 8 = -3 for the sword, 6 - 8 = -2 for the blade, and 0 - 8 = -8 for the
  // empty cell and the position after it.
  struct Case {
    int downs;
    const char* attack;
  } cases[] = {
      {0, "  -3"}, {1, "  -2"}, {1, "  -8"}, {1, "  -8"}};  // sword, blade, empty cell, past the list
  for (const Case& c : cases) {
    for (int i = 0; i < c.downs; i++) press(r, Down);
    SCOPED_TRACE(r.menu().grid.selected);
    r.draw();
    expectText(f, "：  18", 240, 96, menuText);
    expectText(f, c.attack, 296, 96, menuText);
    expectText(f, "  +0", 296, 120, menuText);
  }
}

TEST(MemberEquipment, ExperienceStillNeededIsSignedAndZeroAtTheLastLevel) {
  // ALICE is level 5, so a maxLevel of 5 leaves no next level and NextExperience is 0.
  struct Case {
    std::uint8_t maxLevel;
    std::uint32_t xp;
    bool last;
  } cases[] = {{5, 1234, true}, {99, 1234, false}, {99, 9999999, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.maxLevel) << " " << c.xp);
    memberWork w;
    w.player.members[0].maxLevel = c.maxLevel;
    w.save.members[0].xp = c.xp;
    memberRig r(w);
    r.openMember(2, 0);
    const kelmo::PartyMemberDetails d = r.scenario().PartyMemberDetails(0);
    ASSERT_EQ(d.NextExperience == 0, c.last);
    // Widening both to 64 bits before subtracting keeps the sign when Experience is the larger.
    const std::string needed =
        c.last ? "0" : fmt::format("{}", std::int64_t{d.NextExperience} - std::int64_t{d.Experience});
    r.draw();
    expectText(*r.frame, needed, 576 - textWidth(needed), 224, menuText);
  }
}

TEST(MemberMenu, LeftAndRightSoundOnlyOnTheListPages) {
  memberRig r;
  r.openMember(2, 0);
  EXPECT_EQ(r.g.play->keySound(Left), -1);
  EXPECT_EQ(r.g.play->keySound(Down), 11);
  press(r, Confirm);
  EXPECT_EQ(r.g.play->keySound(Right), 11);
  EXPECT_EQ(r.g.play->keySound(Cancel), 13);
}

// Four members; DAVE's figure sheet is missing from the work.
memberWork fourMembers() {
  memberWork w;
  w.save.place.party = {0, 1, 2, 3};
  w.save.members[3].sheet = 7;
  return w;
}

std::vector<std::string> names(const std::vector<kelmo::Fighter>& party) {
  std::vector<std::string> list;
  for (const kelmo::Fighter& f : party) list.push_back(f.Name);
  return list;
}

TEST(PartyOrder, TheLastMemberFallsIntoPlaceOnThePickBeforeIt) {
  memberRig r(fourMembers());
  r.choose(3);
  fieldMenu& m = r.g.play->field;
  // Down alone reaches any row because the list wraps: from row 3 back to row 1 takes two presses.
  // A row outside the party would loop forever.
  auto pick = [&](int row) {
    while (m.selection != row) press(r, Down);
    press(r, Confirm);
  };
  pick(1);
  pick(3);
  pick(1);
  ASSERT_TRUE(m.order);
  EXPECT_EQ(*m.order, (std::vector<int>{1, 3})) << "a placed member picked again";
  EXPECT_EQ(m.page, fieldParty);
  // The third pick of four leaves just CAROL, so she is added without a pick: 1, 3, 0, then 2.
  // DAVE's missing sheet does not stop the order in second place, which the empty error text
  // confirms.
  pick(0);
  EXPECT_EQ(r.scenario().Party, (std::vector<std::uint8_t>{1, 3, 0, 2}));
  EXPECT_EQ(names(m.party), (std::vector<std::string>{"BOB", "DAVE", "ALICE", "CAROL"}));
  EXPECT_FALSE(m.order);
  EXPECT_EQ(m.page, fieldActions);
  EXPECT_EQ(r.errors.str(), "");
}

TEST(PartyOrder, ALeaderWhoseSheetFailsPutsTheOldOrderBack) {
  memberRig r(fourMembers());
  r.choose(3);
  fieldMenu& m = r.g.play->field;
  // DAVE is picked first and would lead; after CAROL and ALICE, BOB falls into place, giving 3, 2,
  // 0, 1. Taking that order needs DAVE's sheet, so it fails.
  for (int row : {3, 2}) {
    while (m.selection != row) press(r, Down);
    press(r, Confirm);
  }
  press(r, Up);
  press(r, Up);
  press(r, Confirm);
  EXPECT_EQ(r.scenario().Party, (std::vector<std::uint8_t>{0, 1, 2, 3}));
  EXPECT_EQ(names(m.party), (std::vector<std::string>{"ALICE", "BOB", "CAROL", "DAVE"}));
  EXPECT_EQ(r.g.play->notice, "並び替えを反映できません");
  // str() returns a new string at each call, so both iterators must come from this one copy.
  const std::string errors = r.errors.str();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_FALSE(m.order);
  EXPECT_EQ(m.page, fieldActions);
  press(r, Cancel);
  ASSERT_TRUE(r.step().ok());
  EXPECT_TRUE(r.g.play->walk) << "the field walks on with its old figures";
}

TEST(RecoveryLines, WordHealingsInFullFromTheLimitAndRevivalWithoutHealth) {
  const std::vector<kelmo::Fighter> party{{.Name = "ALICE"}, {.Name = "BOB"}};
  // Amounts at the limits, 9999 HP and 999 MP, are worded as full, and one below still gives the
  // number. Revival replaces the health line, so the 40 healed is not mentioned, and a recovery
  // with nothing in it gives no lines.
  struct Case {
    kelmo::FieldSpellRecovery recovery;
    std::vector<std::string> lines;
  } cases[] = {
      {{.Target = 1, .Healed = 9999}, {"BOBのＨＰが全回復した！"}},
      {{.Target = 1, .Healed = 9998}, {"BOBのＨＰが9998回復した！"}},
      {{.Target = 0, .Restored = 999}, {"ALICEのＭＰが全回復した！"}},
      {{.Target = 0, .Restored = 998}, {"ALICEのＭＰが998回復した！"}},
      {{.Target = 0, .Healed = 40, .Revived = true}, {"ALICEの意識が戻った！"}},
      {{.Target = 0, .Healed = 3, .Restored = 2, .Cured = {0, 5}},
       {"ALICEのＨＰが3回復した！", "ALICEのＭＰが2回復した！", "ALICEの毒が消えた！",
        "ALICEの麻痺が回復した！"}},
      {{.Target = 0}, {}},
  };
  fieldMenu m;
  base::MemoryView files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.empty() ? "" : c.lines[0]);
    const std::vector<kelmo::FieldSpellRecovery> one{c.recovery};
    EXPECT_EQ(m.recoveryLines(party, one, files), c.lines);
  }
}

}  // namespace
}  // namespace kelplay
