/*
 * Drives the equipment, magic and party order pages through key presses, and checks the wording of
 * recoveries directly. memberWork assembles definitions, items, spells and a save in memory;
 * memberRig resumes that save, walks the field menu to a member and offers helpers that count
 * frames and read results. The tests then compare the open menu with the scenario behind it, the
 * drawn pixels and the reported errors. The menu object exists only while the member screen is
 * open, so its page is checked before the press that closes it, and the field menu's page after.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cmd/kelplay/play/menus/field_menu_rig.h"
#include "cmd/kelplay/play/menus/member_screen.h"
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
    // The wearers mask has one bit for each member, 0x1 for ALICE and 0x2 for BOB, and the first
    // bonus is attack. The tests' figures follow from these: base 10 and the sword's 5 make 15.
    items.items[sword] = {
        .name = "つるぎ", .kind = kelmo::itemWeapon, .wearers = 0x1, .bonuses = {5, 0, 0, 0}};
    items.items[axe] = {.name = "おの", .kind = kelmo::itemWeapon, .wearers = 0x2, .bonuses = {9, 0, 0, 0}};
    // Kind 2 puts the armour in equipment slot 1, next to the weapons' slot 0. It is the one piece
    // for that slot, and slot 2 has none, which gives the tests an empty list.
    items.items[armour] = {.name = "よろい", .kind = 2, .bonuses = {0, 4, 0, 0}};
    items.items[staff] = {.name = "つえ", .kind = kelmo::itemWeapon, .bonuses = {8, 0, 0, 0}};
    items.items[blade] = {
        .name = "かたな", .kind = kelmo::itemWeapon, .wearers = 0x1, .bonuses = {6, 0, 0, 0}};
    // The worn staff is not counted here. It joins the end of this list when it is taken off or
    // replaced, so the expected inventories below depend on this order.
    save.inventory = {{sword, 2}, {axe, 1}, {armour, 1}, {blade, 1}};

    // Both know the same spells in the same slots; BOB has 20 MP.
    player.members[1].base = {200, 20, 1, 1, 1, 1};
    save.members[1].mp = 20;
    // The position in this array is the spell's slot in the menu: 0 and 5 heal, 1 is for enemies,
    // 2 sets a flag, 3 and 4 travel. The last one costs 50, more than either caster has, for the
    // test of missing points.
    const testkit::KelmoSpell known[] = {
        testkit::KelmoSpell{.name = "ヒール",
                            .target = kelmo::targetMember,
                            .base = 50,
                            .cost = 3,
                            .sound = 5,
                            .message = "はヒールを唱えた！"}
            .With(kelmo::spellHeals),
        {.name = "ファイア", .target = kelmo::targetEnemy, .cost = 2, .message = "はファイアを唱えた！"},
        {.name = "マーク",
         .target = kelmo::targetFlag,
         .flag = 10,
         .cost = 1,
         .message = "はマークを唱えた！"},
        {.name = "テレポ", .target = kelmo::targetTeleport, .cost = 2, .message = "はテレポを唱えた！"},
        {.name = "エグジット", .target = kelmo::targetExit, .cost = 2, .message = "はエグジットを唱えた！"},
        testkit::KelmoSpell{.name = "メガヒール",
                            .target = kelmo::targetParty,
                            .base = 99,
                            .cost = 50,
                            .flashSwitch = 1,
                            .flash = {15, 0, 0},
                            .message = "はメガヒールを唱えた！"}
            .With(kelmo::spellHeals),
    };
    for (size_t i = 0; i < std::size(known); i++) {
      // Spell ids start at 1 while slots start at 0, so the teleport in slot 3 has id 4.
      const int id = static_cast<int>(i) + 1;
      spells.spells[id] = known[i];
      for (int m : {0, 1}) {
        player.members[static_cast<size_t>(m)].learnSpells[i] = static_cast<std::uint8_t>(id);
        save.members[static_cast<size_t>(m)].spells[i] = static_cast<std::uint8_t>(id);
      }
    }
  }

  // Registered teleport places, on the maps given.
  void teleports(const std::vector<int>& maps) {
    // The count comes first and the records follow at a fixed stride. Each record gets its map,
    // then column 3 and row 4 at offsets 2 and 3, which is the tile the teleport test arrives on.
    // An empty list just writes a count of zero.
    save.place.raw[kelmo::savedTeleportCount] = static_cast<std::uint8_t>(maps.size());
    int at = kelmo::savedTeleportList;
    for (int map : maps) {
      save.place.raw[at] = static_cast<std::uint8_t>(map);
      save.place.raw[at + 2] = 3;
      save.place.raw[at + 3] = 4;
      at += kelmo::teleportRecordBytes;
    }
  }

  testkit::KelmoWork Work() const {
    testkit::KelmoWork w = fieldWork(groundMap(), colouredTiles());
    w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());
    w.Add("DAT_RPG/ITEM.DAT", items.Bytes());
    w.Add("DAT_RPG/MAGIC.DAT", spells.Bytes());
    // Map 2 is the one a teleport can reach. Map 9 is left out on purpose by the callers that need
    // a destination that fails to load.
    w.AddMap(2, groundMap());
    return w;
  }
};

// A session resumed from the given save, standing in the field. The checks in the constructor are
// EXPECT because googletest's ASSERT returns from the function, which a constructor does not
// allow; a failed resume is therefore reported and the test runs on.
struct memberRig : sessionRig {
  explicit memberRig(const memberWork& w = {}) {
    auto saves = std::make_shared<base::MemoryView>();
    saves->Add("SAVE1.DAT", w.save.Bytes());
    open(w.Work().View(), saves);
    base::Status entered = g.play->resume("SAVE1.DAT");
    EXPECT_TRUE(entered.ok()) << entered.error().Message();
    EXPECT_TRUE(g.play->walk());
  }

  // The field menu's action (1 magic, 2 equipment, 3 order) and its member choice.
  void choose(int action) {
    // Action 0 is where the cursor starts, so the action's number is also the number of Down
    // presses. A failed ASSERT here leaves only this helper, not the test that called it.
    press(*this, Cancel);
    ASSERT_EQ(fieldMenuOf(*g.play).page, fieldActions);
    for (int i = 0; i < action; i++) press(*this, Down);
    press(*this, Confirm);
    ASSERT_EQ(fieldMenuOf(*g.play).page, fieldParty);
  }
  void openMember(int action, int member) {
    choose(action);
    // Counts on the party cursor starting at the first row, which holds for the first opening in a
    // test. reopen looks at the selection instead.
    for (int i = 0; i < member; i++) press(*this, Down);
    press(*this, Confirm);
    ASSERT_TRUE(members().isOpen()) << errors.str();
  }
  // From the action list, the same action again for a member.
  void reopen(int member) {
    ASSERT_EQ(fieldMenuOf(*g.play).page, fieldActions);
    // The action cursor still stands on the action used before, so Confirm alone leads to the
    // party page. Down is then pressed until the selection matches, because the party cursor's
    // starting row is not assumed.
    press(*this, Confirm);
    while (fieldMenuOf(*g.play).selection != member) press(*this, Down);
    press(*this, Confirm);
    ASSERT_TRUE(members().isOpen());
  }
  memberScreen& members() { return *g.play->screens().find<memberScreen>(); }
  // Dereferences the screen's pointer, which is null once the menu closes. Call it, or keep a
  // reference from it, only while isOpen holds.
  memberMenu& menu() { return *members().menu(); }
  // The spell in the slot cast, or its target or destination page opened.
  void castSlot(int member, int slot) {
    openMember(1, member);
    ASSERT_EQ(menu().page, memberMagic);
    // The grid fills downwards, so a slot past the first column needs one Right and then the
    // remainder in Downs. Slot 5 with five rows is one Right and no Down. One Right is enough for
    // two columns only.
    if (slot >= stockRows) press(*this, Right);
    for (int i = 0; i < slot % stockRows; i++) press(*this, Down);
    press(*this, Confirm);
  }
  // Frames until the result window settles; the frames it took.
  int settle() {
    // Stops as well when the screen closes, since a journey can end that way, and after 500
    // frames, so that a window that never settles fails its test instead of hanging it.
    int frames = 0;
    while (members().isOpen() && menu().page == memberMagicResult && menu().result.busy() && frames < 500) {
      EXPECT_TRUE(step().ok());
      frames++;
    }
    return frames;
  }
  std::string outcome() { return menu().result.lines()[1]; }
  std::int64_t savedMP(int member) {
    // Loads the party afresh from the scenario instead of reading the menu's copy, so it shows
    // what has really been charged. A failed load gives -1, which matches no expected value.
    auto party = scenario().LoadParty(*g.play->work().data);
    EXPECT_TRUE(party.has_value());
    return party ? (*party)[static_cast<size_t>(member)].MP : -1;
  }
  // Quiet frames until the blinking cursors are hidden.
  void quiet() {
    // Only the cursor that has the input blinks, so after these frames a visible cursor is one
    // that waits on another page.
    for (int i = 0; i < menuCursorVisibleTicks; i++) ASSERT_TRUE(step().ok());
  }
  void draw() { g.Draw(*frame); }
};

// Samples a single pixel inside the cursor whose top left corner is x, y. A hidden cursor leaves
// another colour there.
bool cursorAt(frameSurface& f, int x, int y) { return f.At(x + 4, y + 6) == menuText; }

std::vector<kelmo::StockItem> stock(std::initializer_list<std::pair<int, int>> entries) {
  std::vector<kelmo::StockItem> list;
  for (auto [id, n] : entries) list.push_back({static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(n)});
  return list;
}

// The cell with noItem and count 0 is the way to take a piece off, so it appears only where
// something is worn: ALICE's weapon list ends with it, while BOB's weapons and ALICE's armour do
// not have it.
TEST(MemberEquipment, ASlotListsTheMembersPiecesAndEndsWithTakingOffWhatIsWorn) {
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

// Wearing takes one piece from its stack and puts the old one at the end. The sword goes from 2 to
// 1 and keeps its place, the blade's only piece takes its stack away, and the staff comes last
// each time. Attack is 10 plus 5, 6 or nothing.
TEST(MemberEquipment, ChoosingWearsThePieceAndTheEmptyCellTakesTheWornOneOff) {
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
    // The field menu holds its own copy of the party, so this fails if the change reaches the save
    // but the copy is not loaded again.
    EXPECT_EQ(fieldMenuOf(*r.g.play).party[0].Attack, c.attack) << "the party is read again";
  }
}

TEST(MemberEquipment, TheSlotPageKeepsShowingTheLastListWithItsCursorSteady) {
  memberRig r;
  r.openMember(2, 0);
  press(r, Confirm);
  press(r, Down);
  press(r, Down);
  // Waiting out the visible part of the blink is what tells the two cursors apart: the active one
  // disappears and the waiting one stays.
  r.quiet();
  r.draw();
  EXPECT_FALSE(cursorAt(*r.frame, 201, 265)) << "the list has the input and blinks";
  EXPECT_TRUE(cursorAt(*r.frame, 353, 73)) << "the slot cursor waits";
  // The cursor is on the third cell, after the sword and the blade, so this takes the staff off
  // and returns to the slots. The list stays drawn beside them.
  press(r, Confirm);
  ASSERT_EQ(r.menu().page, memberEquipment);
  r.quiet();
  r.draw();
  EXPECT_TRUE(cursorAt(*r.frame, 201, 265));
  EXPECT_FALSE(cursorAt(*r.frame, 353, 73));
  press(r, Down);
  r.draw();
  EXPECT_TRUE(cursorAt(*r.frame, 201, 265)) << "until another slot is confirmed";
  // Confirms slot 1, whose list holds the armour alone. It replaces the weapons, so the third cell
  // no longer has a cursor.
  press(r, Confirm);
  r.draw();
  EXPECT_FALSE(cursorAt(*r.frame, 201, 265));
}

TEST(MemberEquipment, AnEmptyListTakesNoConfirmAndCancelGoesBackOnePageAtATime) {
  memberRig r;
  r.openMember(2, 0);
  press(r, Down);
  press(r, Down);
  press(r, Confirm);
  ASSERT_EQ(r.menu().page, memberEquipmentItems);
  EXPECT_TRUE(r.menu().items.empty());
  // The inventory is kept before the Confirm on the empty list, to show that the press neither
  // leaves the page nor moves an item.
  const auto before = r.scenario().Inventory();
  press(r, Confirm);
  EXPECT_EQ(r.menu().page, memberEquipmentItems);
  EXPECT_EQ(r.scenario().Inventory(), before);
  press(r, Cancel);
  EXPECT_EQ(r.menu().page, memberEquipment);
  EXPECT_EQ(r.menu().slot, 2);
  // Menu works as Cancel does here: from the slot page it closes the member screen and lands on
  // the action list.
  press(r, Menu);
  EXPECT_FALSE(r.members().isOpen());
  EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldActions);
  EXPECT_EQ(fieldMenuOf(*r.g.play).selection, 0);
}

TEST(MemberEquipment, TheWindowShowsFiguresWornPiecesAndTheChangesUnderTheCursor) {
  memberRig r;
  r.openMember(2, 0);
  r.draw();
  frameSurface& f = *r.frame;
  // Attack reads 18 with 10 in brackets, the base figure and the staff's 8 on top. The experience
  // ends at column 576, so its four digits of 8 pixels start 32 before it.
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
  // The downs add up from case to case, as the list stays open. Each change is the new bonus less
  // the staff's 8: 5 - 8 is -3, 6 - 8 is -2, and nothing worn is -8. The row past the list counts
  // as nothing worn too.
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
    // Checks the premise first: a member at level 5 with a maximum of 5 has no next level, and the
    // definition reports that as 0.
    ASSERT_EQ(d.NextExperience == 0, c.last);
    // Both figures are widened to signed 64 bits before the subtraction. With 9999999 points the
    // need is below zero, and unsigned arithmetic would wrap to a huge number instead.
    const std::string needed =
        c.last ? "0" : fmt::format("{}", std::int64_t{d.NextExperience} - std::int64_t{d.Experience});
    r.draw();
    expectText(*r.frame, needed, 576 - textWidth(needed), 224, menuText);
  }
}

// A sound of -1 means silence, 11 is the cursor and 13 is cancel. The slot page is one column, so
// Left does nothing there, while the item list can be moved through sideways.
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

// Picks BOB, DAVE, BOB again and ALICE. The repeat leaves the order at two entries, and the third
// different member leaves only CAROL, who is placed without a pick. DAVE's missing sheet does no
// harm here, as he does not lead.
TEST(PartyOrder, TheLastMemberFallsIntoPlaceOnThePickBeforeIt) {
  memberRig r(fourMembers());
  r.choose(3);
  fieldMenu& m = fieldMenuOf(*r.g.play);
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
  pick(0);
  EXPECT_EQ(r.scenario().Party, (std::vector<std::uint8_t>{1, 3, 0, 2}));
  EXPECT_EQ(names(m.party), (std::vector<std::string>{"BOB", "DAVE", "ALICE", "CAROL"}));
  EXPECT_FALSE(m.order);
  EXPECT_EQ(m.page, fieldActions);
  EXPECT_EQ(r.errors.str(), "");
}

// DAVE is picked first, so completing the order needs his sheet for the leader's figure and fails.
// Both the scenario and the menu's party must then show the old order, with one notice and one
// line of error.
TEST(PartyOrder, ALeaderWhoseSheetFailsPutsTheOldOrderBack) {
  memberRig r(fourMembers());
  r.choose(3);
  fieldMenu& m = fieldMenuOf(*r.g.play);
  for (int row : {3, 2}) {
    while (m.selection != row) press(r, Down);
    press(r, Confirm);
  }
  press(r, Up);
  press(r, Up);
  press(r, Confirm);
  EXPECT_EQ(r.scenario().Party, (std::vector<std::uint8_t>{0, 1, 2, 3}));
  EXPECT_EQ(names(m.party), (std::vector<std::string>{"ALICE", "BOB", "CAROL", "DAVE"}));
  EXPECT_EQ(r.g.play->report().notice, "並び替えを反映できません");
  const std::string errors = r.errors.str();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_FALSE(m.order);
  EXPECT_EQ(m.page, fieldActions);
  press(r, Cancel);
  ASSERT_TRUE(r.step().ok());
  EXPECT_TRUE(r.g.play->walk()) << "the field walks on with its old figures";
}

// The limits are 9999 for health and 999 for magic points: at the limit the line says full, one
// below gives the number. A revival replaces the health line even with 40 healed, cures follow in
// their order, and a recovery with nothing in it gives no line.
TEST(RecoveryLines, WordHealingsInFullFromTheLimitAndRevivalWithoutHealth) {
  const std::vector<kelmo::Fighter> party{{.Name = "ALICE"}, {.Name = "BOB"}};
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
  // A menu that was never opened and an empty file view are enough, since the lines come from the
  // party and the recovery passed in.
  fieldMenu m;
  base::MemoryView files;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.empty() ? "" : c.lines[0]);
    const std::vector<kelmo::FieldSpellRecovery> one{c.recovery};
    EXPECT_EQ(m.recoveryLines(party, one, files), c.lines);
  }
}

TEST(MemberMagic, ASpellForOneMemberAimsFromTheFirstMemberAndTellsTheRecovery) {
  memberRig r;
  r.castSlot(1, 0);
  memberMenu& menu = r.menu();
  ASSERT_EQ(menu.page, memberMagicTarget);
  EXPECT_EQ(menu.target, 0) << "the first member, not the caster";
  EXPECT_TRUE(menu.showTarget);
  // The party has two members, so the second Down comes back to the first.
  press(r, Down);
  press(r, Down);
  EXPECT_EQ(menu.target, 0) << "the target row wraps";
  EXPECT_EQ(r.g.play->keySound(Left), -1);

  // Uses step and not press, so that exactly one frame runs and the window can be seen in the
  // frame of the cast.
  ASSERT_TRUE(r.step(Confirm).ok());
  ASSERT_EQ(menu.page, memberMagicResult);
  EXPECT_EQ(r.scenario().Effect, 5 + 10) << "the spell's sound";
  EXPECT_EQ(menu.result.lines()[0], "BOBはヒールを唱えた！");
  EXPECT_EQ(r.savedMP(1), 17) << "charged at the cast";
  // The healing is already in the save, 35 + 50 = 85, but the window draws its own earlier copy
  // until the pause is over, so the figures do not give the outcome away.
  EXPECT_EQ(menu.result.party[0].HP, 35) << "the window keeps the party of before";
  EXPECT_EQ(fieldMenuOf(*r.g.play).party[0].HP, 85);
  EXPECT_EQ(r.g.play->keySound(Confirm), -1);
  // Cancel during the pause must not close the window. This frame also uses up one of the pause's
  // 21, which leaves 20 for settle.
  ASSERT_TRUE(r.step(Cancel).ok());
  EXPECT_EQ(r.settle(), 20) << "21 frames of pause from the cast";
  EXPECT_EQ(r.outcome(), "ALICEのＨＰが50回復した！");
  ASSERT_TRUE(r.members().isOpen());
  EXPECT_EQ(r.g.play->keySound(Confirm), -1) << "the result page makes no key sound";
  press(r, Left);
  EXPECT_FALSE(r.members().isOpen());
  EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldActions);
}

// The spell costs 50 and ALICE has 7. The shortage is told only after the full flash, nothing is
// charged and nobody is healed.
TEST(MemberMagic, WithoutEnoughPointsTheFlashStillRunsBeforeTheOneLine) {
  memberRig r;
  r.castSlot(0, 5);
  ASSERT_EQ(r.menu().page, memberMagicResult);
  EXPECT_EQ(r.settle(), 29) << "30 frames of flash from the cast";
  EXPECT_EQ(r.outcome(), "ＭＰが足りない！");
  EXPECT_EQ(r.menu().result.outcomes, (std::vector<std::string>{"ＭＰが足りない！"}));
  EXPECT_EQ(r.savedMP(0), 7);
  EXPECT_EQ(fieldMenuOf(*r.g.play).party[1].HP, r.menu().result.party[1].HP) << "nothing healed";
}

// The points are gone even when the spell fails, unlike a cast without enough points. A teleport
// with no places skips the destination page; a locked one still offers it and fails after the
// choice. Only the flag spell closes the whole field menu afterwards.
TEST(MemberMagic, SpellsCastAtOnceSpendTheirPointsAndTellTheirFailureOrNothing) {
  struct Case {
    const char* name;
    int slot;
    bool lockTravel;
    std::vector<int> places;
    std::string outcome;
    fieldMenuPage closedTo;
  } cases[] = {
      {"enemy spell", 1, false, {}, "", fieldActions},
      {"flag spell", 2, false, {}, "", fieldClosed},
      {"teleport without places", 3, false, {}, "しかし魔法は効かなかった！", fieldActions},
      {"teleport locked", 3, true, {2}, "しかし魔法は効かなかった！", fieldActions},
      {"exit locked", 4, true, {}, "しかし魔法は効かなかった！", fieldActions},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    memberWork w;
    // One value sets both locks, as each case casts a single travel spell and the other lock does
    // not matter to it.
    w.save.place.teleportLock = w.save.place.exitLock = c.lockTravel;
    w.teleports(c.places);
    memberRig r(w);
    r.castSlot(0, c.slot);
    if (!c.places.empty()) {
      ASSERT_EQ(r.menu().page, memberMagicDestination);
      press(r, Confirm);
    }
    ASSERT_EQ(r.menu().page, memberMagicResult);
    r.settle();
    EXPECT_EQ(r.menu().result.lines()[0], "ALICE" + r.menu().spells[static_cast<size_t>(c.slot)].Message);
    EXPECT_EQ(r.outcome(), c.outcome);
    // The costs differ, so this only asks for less than the 7 at the start: the flag spell leaves
    // 6, the others 5.
    EXPECT_LT(r.savedMP(0), 7) << "charged";
    EXPECT_EQ(r.scenario().Map, 1);
    press(r, Confirm);
    EXPECT_FALSE(r.members().isOpen());
    EXPECT_EQ(fieldMenuOf(*r.g.play).page, c.closedTo);
  }
}

// Cancel here skips the spell grid and goes straight to the action list, with nothing charged. The
// destinations are a list and sound on Right; the target row does not.
TEST(MemberMagic, CancelOnTheTargetOrDestinationPageLeavesTheMemberMenu) {
  struct Case {
    int slot;
    memberMenuPage page;
  } cases[] = {{0, memberMagicTarget}, {3, memberMagicDestination}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.page));
    memberWork w;
    w.teleports({2});
    memberRig r(w);
    r.castSlot(0, c.slot);
    ASSERT_EQ(r.menu().page, c.page);
    EXPECT_EQ(r.g.play->keySound(Right), c.page == memberMagicDestination ? 11 : -1);
    press(r, Cancel);
    EXPECT_FALSE(r.members().isOpen());
    EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldActions);
    EXPECT_EQ(r.savedMP(0), 7);
  }
}

TEST(MemberMagic, AMemberWithoutSpellsGetsAnEmptyWindowThatTakesNoConfirm) {
  memberWork w;
  // The constructor gave BOB six spells, so each of his slots is overwritten with the empty mark.
  w.save.members[1].spells.fill(kelmo::noItem);
  memberRig r(w);
  r.openMember(1, 1);
  EXPECT_TRUE(r.menu().spells.empty());
  press(r, Confirm);
  EXPECT_EQ(r.menu().page, memberMagic);
  EXPECT_EQ(r.g.play->keySound(Left), 11);
  r.draw();
  // A pixel where a spell's name would run shows the plain interior, so the window is drawn but
  // holds no text.
  EXPECT_EQ(r.frame->At(300, 70), menuInterior);
}

TEST(MemberMagic, TheSpellGridShowsTwoColumnsWithCostsAndTheHelpWhenAskedFor) {
  for (bool help : {false, true}) {
    SCOPED_TRACE(help);
    memberRig r;
    r.g.play->work().extensions.MagicHelp = help;
    r.openMember(1, 0);
    r.draw();
    frameSurface& f = *r.frame;
    // The sixth spell heads the second column, 192 pixels right of the first, and each cost stands
    // 128 right of its name.
    expectText(f, "ヒール", 224, 56, menuText);
    expectText(f, "[ 3]", 352, 56, menuText);
    expectText(f, "メガヒール", 416, 56, menuText);
    expectText(f, "[50]", 544, 56, menuText);
    EXPECT_TRUE(cursorAt(f, 209, 57));
    EXPECT_EQ(f.At(186, 200) == menuText, help) << "the help window's border";
  }
}

TEST(MemberMagic, SpellAndDestinationCursorsAreRememberedPerCharacter) {
  memberWork w;
  // Three entries for the same map give the destination cursor three rows to move through.
  w.teleports({2, 2, 2});
  memberRig r(w);
  r.castSlot(0, 3);
  press(r, Down);
  press(r, Down);
  press(r, Cancel);
  r.reopen(0);
  EXPECT_EQ(r.menu().grid.selected, 3);
  press(r, Confirm);
  EXPECT_EQ(r.menu().destGrid.selected, 2);
  press(r, Cancel);
  r.reopen(1);
  EXPECT_EQ(r.menu().grid.selected, 0) << "BOB's own cursor";
}

// The journey has two stretches, the pause of the cast and the fade, and the map changes only when
// the fade is over. The cost of 2 is taken on arrival, so a journey that fails costs nothing.
TEST(MemberMagic, ATeleportFadesTheFieldThenMovesAndChargesOnArrival) {
  memberWork w;
  w.teleports({2});
  memberRig r(w);
  r.castSlot(0, 3);
  press(r, Confirm);
  ASSERT_EQ(r.menu().page, memberMagicResult);
  std::map<int, int> levels;  // by frames of fade still to run
  int frames = 0;
  while (r.members().isOpen() && frames < 200) {
    ASSERT_TRUE(r.step().ok()) << r.errors.str();
    frames++;
    if (r.members().isOpen()) {
      levels[r.menu().result.fading] = r.g.play->fieldBrightness();
      EXPECT_EQ(r.savedMP(0), 7) << "not charged before arrival";
      EXPECT_EQ(r.outcome(), "");
    }
  }
  // The press that cast the spell has already run one of the frames, so 54 of the 55 remain to be
  // counted.
  EXPECT_EQ(frames, 21 + 34 - 1) << "the pause from the cast, then the fade";
  // The samples fit a drop of 6 on every second frame: 32 left is one drop, 94, and 2 left is
  // sixteen drops, 100 - 96 = 4. A count that never occurred would read as 0 from the map and
  // fail.
  EXPECT_EQ(levels[34], 100);
  EXPECT_EQ(levels[33], 100);
  EXPECT_EQ(levels[32], 94);
  EXPECT_EQ(levels[2], 4);
  EXPECT_EQ(levels[1], 4);
  EXPECT_EQ(r.scenario().Map, 2);
  EXPECT_EQ(r.scenario().Tile, (kelmo::Point{3, 4}));
  EXPECT_EQ(fieldMenuOf(*r.g.play).page, fieldClosed);
  EXPECT_EQ(r.savedMP(0), 5);
  EXPECT_EQ(r.g.play->fieldBrightness(), 100);
  ASSERT_TRUE(r.g.play->walk());
  EXPECT_EQ(r.g.play->walk()->Tile(), (kelmo::Point{3, 4}));
  EXPECT_EQ(r.errors.str(), "");
}

// The target is loaded before the party is moved for good, so a failure leaves map, tile and
// points as they were. The window stays open with its first line, and the notice tells the player.
TEST(MemberMagic, ATeleportToAMissingMapKeepsThePartyWhereItStood) {
  memberWork w;
  w.teleports({9});
  memberRig r(w);
  r.castSlot(0, 3);
  press(r, Confirm);
  r.settle();
  while (r.members().isOpen() && r.menu().result.busy()) ASSERT_TRUE(r.step().ok());
  ASSERT_TRUE(r.members().isOpen()) << "the result window stays";
  EXPECT_EQ(r.menu().page, memberMagicResult);
  EXPECT_EQ(r.menu().result.lines()[0], "ALICEはテレポを唱えた！");
  EXPECT_EQ(r.outcome(), "");
  EXPECT_EQ(r.g.play->report().notice, "移動先を読み込めません");
  const std::string errors = r.errors.str();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_EQ(r.scenario().Map, 1);
  EXPECT_EQ(r.scenario().Tile, (kelmo::Point{5, 5}));
  EXPECT_EQ(r.savedMP(0), 7);

  press(r, Confirm);
  press(r, Cancel);
  ASSERT_EQ(fieldMenuOf(*r.g.play).page, fieldClosed);
  // Holds Right for at most 40 frames, until the tile changes, to show that the field still takes
  // input after the failed journey.
  for (int i = 0; i < 40 && r.g.play->walk()->Tile().X == 5; i++) ASSERT_TRUE(r.step(Right).ok());
  EXPECT_EQ(r.g.play->walk()->Tile().X, 6) << "the field walks on";
}

}  // namespace
}  // namespace kelplay
