/*
 * Drives the battle menus by button presses and checks where they lead. commandWork builds the
 * spells, items and inventory, fallen knocks out chosen members, and menuRig opens a battle at its
 * root menu. press gives back the sound of the press, 11 for a cursor, 12 for a confirmation, 13
 * for a cancel and -1 for silence, and the tests read phase, member and cursor from the view.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/battle/battle_rig.h"

namespace kelplay {
namespace {

using namespace controls;

// Spells 2 (one member), 3 (the party) and 4 (one enemy, 20 MP) besides Fire; items 1 and 2 heal one member.
battleWork commandWork() {
  battleWork w;
  w.spells.spells[2] = testkit::KelmoSpell{.name = "Heal", .target = 0, .cost = 1};
  w.spells.spells[3] = testkit::KelmoSpell{.name = "Wall", .target = 1, .cost = 1};
  w.spells.spells[4] = testkit::KelmoSpell{.name = "Blast", .target = 2, .cost = 20};
  // Slots 1 to 3 get spells 2 to 4, so the spell list reads Fire, Heal, Wall, Blast as entries 0
  // to 3.
  for (size_t m = 0; m < 3; m++)
    for (std::uint8_t slot = 1; slot < 4; slot++)
      w.save.members[m].spells[slot] = w.player.members[m].learnSpells[slot] = slot + 1;
  w.items.items[1] = testkit::KelmoItem{.name = "Herb", .kind = 6, .hp = 10};
  w.items.items[2] = testkit::KelmoItem{.name = "Salve", .kind = 6, .hp = 20};
  w.save.inventory = {{1, 3}, {2, 1}};
  return w;
}

battleWork fallen(std::vector<int> members) {
  battleWork w = commandWork();
  for (int m : members) {
    w.save.members[static_cast<size_t>(m)].hp = 0;
    w.save.members[static_cast<size_t>(m)].alive = false;
  }
  return w;
}

// A rig in the root menu of a battle against group.
struct menuRig : battleRig {
  explicit menuRig(const battleWork& w = commandWork(), std::uint8_t group = 6) : battleRig(w) {
    start(group);
    enter();
  }
  // Presses each button in turn.
  void presses(std::initializer_list<Buttons> buttons) {
    for (Buttons b : buttons) press(b);
  }
};

TEST(BattleCommands, FallenMembersAreSkippedBothWays) {
  menuRig first(fallen({0}));
  battleView& v = first.view();
  first.press(Confirm);
  EXPECT_EQ(v.phase, battleCommands);
  EXPECT_EQ(v.member, 1) << "Fight opens the second member's menu";
  EXPECT_EQ(first.press(Cancel), 13);
  EXPECT_EQ(v.phase, battleMain);
  EXPECT_EQ(v.cursor, 0) << "on Fight";

  // One Cancel from member 2 must reopen member 0 on the row its order came from. For Defend, Up
  // from row 0 wraps to (0 + 4 - 1) % 4 = 3.
  struct Case {
    const char* name;
    std::vector<Buttons> order;  // the first member's, from its command menu
    int row;
  } cases[] = {
      {"Defend", {Up, Confirm}, 3},
      {"Magic on the party", {Down, Confirm, Down, Down, Confirm}, 1},
      {"Items on a member", {Down, Down, Confirm, Confirm, Confirm}, 2},
      {"Attack", {Confirm, Confirm}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    menuRig r(fallen({1}));
    battleView& w = r.view();
    r.press(Confirm);
    for (Buttons b : c.order) r.press(b);
    ASSERT_EQ(w.phase, battleCommands);
    ASSERT_EQ(w.member, 2) << "the second member is passed over";
    EXPECT_EQ(r.press(Cancel), 13);
    EXPECT_EQ(w.phase, battleCommands);
    EXPECT_EQ(w.member, 0);
    EXPECT_EQ(w.cursor, c.row);
  }
}

TEST(BattleCommands, TheRootMenuWrapsOverTheRowsItOffers) {
  // Up from Fight wraps to the last row, 2 with Escape on offer and 1 without.
  for (bool escape : {false, true}) {
    menuRig r;
    battleView& v = r.view();
    v.canEscape = escape;
    EXPECT_EQ(r.press(Up), 11);
    EXPECT_EQ(v.cursor, escape ? 2 : 1);
  }
}

TEST(BattleCommands, TheEnemyCursorSkipsFallenEnemiesAndTheAllyCursorDoesNot) {
  menuRig r(fallen({1}));
  battleView& v = r.view();
  // With enemy 1 down, steps among the three enemies go from 0 straight to 2, and from 2 over 1
  // back to 0.
  v.model->Opponents[1].HP = 0;
  r.presses({Confirm, Confirm});
  ASSERT_EQ(v.phase, battleTargets);
  EXPECT_EQ(v.cursor, 0);
  std::vector<int> seen;
  for (Buttons b : {Right, Down, Left, Up, Up}) {
    EXPECT_EQ(r.press(b), 11);
    seen.push_back(v.cursor);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 0, 2, 0, 2}));

  // Cancel lands on Attack, so one Down reaches Magic; the next Down picks entry 1, Heal.
  r.presses({Cancel, Down, Confirm, Down, Confirm});
  ASSERT_EQ(v.phase, battleAllyTarget) << "Heal";
  EXPECT_EQ(v.cursor, 0) << "starts on the caster";
  seen.clear();
  for (Buttons b : {Down, Down, Down, Up}) {
    r.press(b);
    seen.push_back(v.cursor);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 2}));
}

TEST(BattleCommands, RefusedChoicesAreSilentAndChangeNothing) {
  menuRig r;
  battleView& v = r.view();
  r.presses({Confirm, Down, Confirm, Down, Down, Down});
  ASSERT_EQ(v.phase, battleSpells);
  ASSERT_EQ(v.stock.selected, 3) << "Blast, 20 MP";
  EXPECT_EQ(r.press(Confirm), -1);
  EXPECT_EQ(v.phase, battleSpells);

  r.presses({Cancel, Down, Confirm});
  ASSERT_EQ(v.phase, battleItems);
  // As a list cursor left behind by an earlier round.
  r.g.play->cursors().lists.items = {3, 0};
  // Opening the list is what copies the remembered cursor into stock, so the list is left and
  // entered again.
  r.presses({Cancel, Confirm});
  ASSERT_EQ(v.stock.selected, 3);
  EXPECT_EQ(r.press(Confirm), -1);
  EXPECT_EQ(v.phase, battleItems);
  r.press(Up);
  EXPECT_EQ(r.press(Confirm), -1) << "entry 2 is still past the list";
  r.press(Up);
  EXPECT_EQ(r.press(Confirm), 12);
  EXPECT_EQ(v.phase, battleAllyTarget);
  EXPECT_EQ(r.g.play->cursors().lists.items.selected, 1) << "the moved cursor is remembered";
}

TEST(BattleCommands, DirectionsSoundInListsEvenAtTheEdgeAndInMenusOnlyWhenTheCursorMoves) {
  // Group 7 has a single enemy, so a direction ends on the index it started from.
  menuRig r(commandWork(), 7);
  battleView& v = r.view();
  r.presses({Confirm, Confirm});
  ASSERT_EQ(v.phase, battleTargets);
  EXPECT_EQ(r.press(Right), -1) << "one enemy: the cursor stays";
  r.presses({Cancel, Down, Down, Confirm});
  ASSERT_EQ(v.phase, battleItems);
  EXPECT_EQ(r.press(Left), 11);
  EXPECT_EQ(v.stock, menuGrid{});
}

TEST(BattleCommands, ADirectionAndConfirmInOneFrameIsTheDirection) {
  menuRig r;
  battleView& v = r.view();
  EXPECT_EQ(r.press(Down | Confirm), 11);
  EXPECT_EQ(v.phase, battleMain);
  EXPECT_EQ(v.cursor, 1);
}

TEST(BattleCommands, ARoundOfSpellsResolvesAfterTheMenusMovedOn) {
  menuRig r;
  battleView& v = r.view();
  r.press(Confirm);
  // Magic, Fire at entry 0, then the first enemy; the last member's order starts the round.
  for (int member = 0; member < 3; member++) r.presses({Down, Confirm, Confirm, Confirm});
  ASSERT_EQ(v.phase, battleResolving);
  std::set<std::string> casters;
  // The frame limit keeps a round that does not end from hanging the test.
  for (int frame = 0; frame < 2000 && v.phase == battleResolving; frame++) {
    ASSERT_TRUE(r.step().ok());
    if (v.haveTurn && v.turn.Magic && v.turn.Magic->Name == "Fire") casters.insert(v.turn.Attacker);
  }
  // Each member's menu reloads the view's spells, so finding all three casters shows that each
  // stored move kept its own spell.
  EXPECT_EQ(casters, (std::set<std::string>{"A", "B", "C"}));
}

}  // namespace
}  // namespace kelplay
