// A frame that the menus call unchanged is the frame on screen, and a menu standing open is not drawn
// again.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/field/history_rig.h"
#include "cmd/kelplay/play/menus/member_screen.h"
#include "cmd/kelplay/play/still_frames_rig.h"
#include "internal/testkit/kelmo_battle.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

using namespace controls;

constexpr int herb = 1, wing = 2, sword = 3, staff = 4;
constexpr int heal = 1, teleport = 2;

// Three members, ALICE hurt, knowing a healing spell that flashes and a teleport, and wielding a staff; an
// item list of two pages; a talk in front of the start of three messages of four lines, which registers map 2
// as a teleport place.
testkit::KelmoWork menuStillWork() {
  // The command after the messages registers the place, so the teleport and the wing have a
  // destination only once the talk is over. The walk therefore begins with the talk.
  testkit::KelmoWork w = talkWork(
      testkit::KelmoScript({message({"K1", "K2", "K3", "K4"}), message({"L1", "L2", "L3", "L4"}),
                            message({"M1", "M2", "M3", "M4"}), testkit::KelmoCommand(0x2D, {2, 0, 3, 4})}));
  w.AddMap(2, groundMap());
  testkit::KelmoPlayerFile player = menuPlayer();
  player.place.party = {0, 1, 2};
  player.place.money = 1234;
  player.members[2].name = "CAROL";
  testkit::KelmoDefinition& a = player.members[0];
  a.base = {120, 15, 10, 6, 4, 3};
  // These tests start a new game instead of resuming a save, so the spells and the staff must be
  // in the definition's starting state.
  a.start.spells[0] = a.learnSpells[0] = heal;
  a.start.spells[1] = a.learnSpells[1] = teleport;
  a.start.equip[0] = staff;
  w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());

  testkit::KelmoItemFile items;
  items.items[herb] = {.name = "やくそう", .kind = kelmo::itemRecovers, .hp = 30};
  items.items[wing] = {.name = "つばさ", .kind = kelmo::itemCasts, .spell = teleport};
  items.items[sword] = {.name = "つるぎ", .kind = kelmo::itemWeapon, .bonuses = {5, 0, 0, 0}};
  items.items[staff] = {.name = "つえ", .kind = kelmo::itemWeapon, .bonuses = {8, 0, 0, 0}};
  // Ten different ids make ten stacks. With the herb, the wing and the sword that is 13, or
  // columns of 5, 5 and 3.
  for (int id = 10; id < 20; id++) items.items[id] = {.name = "石" + std::to_string(id), .kind = 11};
  w.Add("DAT_RPG/ITEM.DAT", items.Bytes());
  testkit::KelmoSpellFile spells;
  // The flash makes the result window change by itself for a while, which the healing step in
  // menuWalk allows for.
  spells.spells[heal] = testkit::KelmoSpell{.name = "ヒール",
                                            .target = kelmo::targetMember,
                                            .base = 20,
                                            .cost = 3,
                                            .flashSwitch = 1,
                                            .flash = {15, 0, 0},
                                            .message = "はヒールを唱えた！"}
                            .With(kelmo::spellHeals);
  spells.spells[teleport] = {
      .name = "テレポ", .target = kelmo::targetTeleport, .cost = 2, .message = "はテレポを唱えた！"};
  w.Add("DAT_RPG/MAGIC.DAT", spells.Bytes());
  return w;
}

const fieldMenu& menuOf(stillRig& r) { return fieldMenuOf(*r.g.play); }
// Null while the item menu is closed, as is the member menu's pointer below; the page checks rely
// on that.
const fieldInventory* bagOf(stillRig& r) { return r.g.play->screens().find<inventoryScreen>()->bag(); }
const memberMenu* memberOf(stillRig& r) { return r.g.play->screens().find<memberScreen>()->menu(); }
const historyView* historyOf(stillRig& r) { return r.g.play->screens().find<historyScreen>()->view(); }

using reached = std::function<bool(stillRig&)>;

reached onMenuPage(fieldMenuPage page) {
  // The page is captured by value because the returned check runs long after this call has ended.
  // The item and member menus must both be closed, since the field menu keeps a page of its own
  // beneath them.
  return [page](stillRig& r) { return menuOf(r).page == page && !bagOf(r) && !memberOf(r); };
}
// The selected index is the one in the item list, and it stays put on the pages opened from there.
// The wing's places are therefore still checked with 1, and moving among the actions does not
// change it.
reached onBagPage(inventoryPage page, int selected) {
  return [page, selected](stillRig& r) {
    return bagOf(r) && bagOf(r)->page == page && bagOf(r)->grid.selected == selected;
  };
}
reached onMemberPage(memberMenuPage page) {
  return [page](stillRig& r) { return memberOf(r) && memberOf(r)->page == page; };
}
reached showing(const char* first) {
  // Tests for an empty message before reading its first line, as there is none once the talk is
  // over.
  return [first](stillRig& r) {
    const std::vector<std::string>& lines = r.g.play->scenario()->Message;
    return !lines.empty() && lines[0] == first;
  };
}
reached onHistoryLine(int top) {
  return [top](stillRig& r) { return historyOf(r) && historyOf(r)->top == top; };
}

// One press of the walk with the state it must lead to. The state is checked after the standing
// frames, so it must also last without input; the label names the step when something fails.
struct walkStep {
  Buttons pressed;
  const char* what;
  reached at;
  // Frames of the stretch after the press that change by themselves: a message, a result window's pause,
  // flash or fade.
  int moving = 0;
};

// Every page and window of the field menu, the item and member menus and the history, from the field and
// back. The history's 14 lines show 7 at a time; the item list's 13 stacks fill two columns and part of a
// third.
std::vector<walkStep> menuWalk() {
  const reached walking = [](stillRig& r) { return r.g.play->walk() && menuOf(r).page == fieldClosed; };
  // Each step starts where the one before it ended, so adding or removing a press shifts the
  // cursor for all that follow. The history shows how ends are handled: 14 lines with 7 in view
  // give 7 as the last top, a page up from 5 stops at 0, and a page down from 1 stops at 7.
  return {
      {Confirm, "the first message", showing("K1"), 8},
      {Confirm, "the second message", showing("L1"), 8},
      {Confirm, "the third message", showing("M1"), 8},
      {Confirm, "the talk over", [](stillRig& r) { return !r.g.play->scenario()->Busy(); }, 8},
      {History, "the history", onHistoryLine(7)},
      {Up, "the history a line up", onHistoryLine(6)},
      {Up, "the history two lines up", onHistoryLine(5)},
      {Left, "the history a page up", onHistoryLine(0)},
      {Down, "the history a line down", onHistoryLine(1)},
      {Right, "the history a page down", onHistoryLine(7)},
      {Confirm, "the history closed", walking},
      {Cancel, "the field menu", onMenuPage(fieldActions)},
      {Down, "magic", onMenuPage(fieldActions)},
      {Up, "items", onMenuPage(fieldActions)},
      {Confirm, "the item list and its help", onBagPage(inventoryItems, 0)},
      {Down, "the wing", onBagPage(inventoryItems, 1)},
      {Right, "the second column", onBagPage(inventoryItems, 6)},
      {Right, "the third column", onBagPage(inventoryItems, 11)},
      {Left, "back a column", onBagPage(inventoryItems, 6)},
      {Left, "the first column", onBagPage(inventoryItems, 1)},
      {Up, "the herb", onBagPage(inventoryItems, 0)},
      {Confirm, "the herb's actions", onBagPage(inventoryActions, 0)},
      {Down, "arrange", onBagPage(inventoryActions, 0)},
      {Down, "discard", onBagPage(inventoryActions, 0)},
      {Confirm, "discard, asked", onBagPage(inventoryDiscard, 0)},
      {Up, "discard, yes", onBagPage(inventoryDiscard, 0)},
      {Down, "discard, no", onBagPage(inventoryDiscard, 0)},
      {Confirm, "the herb kept", onMenuPage(fieldActions)},
      {Confirm, "the item list again", onBagPage(inventoryItems, 0)},
      {Confirm, "the herb's actions again", onBagPage(inventoryActions, 0)},
      {Confirm, "the herb for whom", onBagPage(inventoryTarget, 0)},
      {Down, "for BOB", onBagPage(inventoryTarget, 0)},
      {Up, "for ALICE", onBagPage(inventoryTarget, 0)},
      {Confirm, "the herb's result after its pause", onBagPage(inventoryResult, 0), 1},
      {Confirm, "the result closed", onMenuPage(fieldActions)},
      {Confirm, "the item list once more", onBagPage(inventoryItems, 0)},
      {Down, "the wing again", onBagPage(inventoryItems, 1)},
      {Confirm, "the wing's actions", onBagPage(inventoryActions, 1)},
      {Confirm, "the wing's places", onBagPage(inventoryDestination, 1)},
      {Cancel, "the wing put away", onMenuPage(fieldActions)},
      {Down, "magic again", onMenuPage(fieldActions)},
      {Confirm, "magic, for whom", onMenuPage(fieldParty)},
      {Down, "magic, BOB", onMenuPage(fieldParty)},
      {Up, "magic, ALICE", onMenuPage(fieldParty)},
      {Confirm, "ALICE's spells and their help", onMemberPage(memberMagic)},
      {Down, "the teleport", onMemberPage(memberMagic)},
      {Confirm, "the teleport's places", onMemberPage(memberMagicDestination)},
      {Cancel, "the teleport put away", onMenuPage(fieldActions)},
      {Confirm, "magic, for whom again", onMenuPage(fieldParty)},
      {Confirm, "ALICE's spells again", onMemberPage(memberMagic)},
      {Up, "the healing", onMemberPage(memberMagic)},
      {Confirm, "healing whom", onMemberPage(memberMagicTarget)},
      {Down, "healing BOB", onMemberPage(memberMagicTarget)},
      {Up, "healing ALICE", onMemberPage(memberMagicTarget)},
      // 30 frames of flashing, every third one in the spell's colour, then its outcome.
      {Confirm, "the healing's flash and result", onMemberPage(memberMagicResult), 21},
      {Confirm, "the healing over", onMenuPage(fieldActions)},
      {Down, "equipment", onMenuPage(fieldActions)},
      {Confirm, "equipment, for whom", onMenuPage(fieldParty)},
      {Confirm, "ALICE's equipment", onMemberPage(memberEquipment)},
      {Down, "her armour", onMemberPage(memberEquipment)},
      {Up, "her weapon", onMemberPage(memberEquipment)},
      {Confirm, "the weapons she may wield", onMemberPage(memberEquipmentItems)},
      {Down, "taking the staff off", onMemberPage(memberEquipmentItems)},
      {Up, "the sword", onMemberPage(memberEquipmentItems)},
      {Confirm, "the sword wielded, the weapons listed beside her figures",
       [](stillRig& r) {
         // The page alone would also match if the list had been cancelled, so the worn weapon is
         // checked as well.
         return onMemberPage(memberEquipment)(r) &&
                r.g.play->scenario()->PartyMemberDetails(0).Equipment[0] == sword;
       }},
      {Cancel, "equipment closed", onMenuPage(fieldActions)},
      {Down, "the order", onMenuPage(fieldActions)},
      {Confirm, "the order, first", onMenuPage(fieldParty)},
      {Confirm, "ALICE first", [](stillRig& r) { return menuOf(r).order.has_value(); }},
      {Down, "the order, second", onMenuPage(fieldParty)},
      {Cancel, "the order dropped", onMenuPage(fieldActions)},
      {Down, "the system", onMenuPage(fieldActions)},
      {Confirm, "the system page", onMenuPage(fieldSystem)},
      {Down, "load", onMenuPage(fieldSystem)},
      {Up, "save", onMenuPage(fieldSystem)},
      {Confirm, "the slots to save into", onMenuPage(fieldSaveSlots)},
      {Down, "the second slot", onMenuPage(fieldSaveSlots)},
      {Confirm, "saving", [](stillRig& r) { return menuOf(r).page == fieldSaving; }},
  };
}

// After the save: the load page, a notice and a move by the wing that closes the menus.
std::vector<walkStep> afterSaving() {
  // Continues from the action list with the cursor on the system entry, hence the Down that wraps
  // to the items. The item cursor was left on the wing and is remembered there. The last check
  // falls in the middle of the fade; the test runs the remaining frames itself.
  return {
      {Confirm, "the system page again", onMenuPage(fieldSystem)},
      {Down, "load again", onMenuPage(fieldSystem)},
      {Confirm, "the slots to load", onMenuPage(fieldLoadSlots)},
      {Down, "the saved slot", onMenuPage(fieldLoadSlots)},
      {Cancel, "loading dropped", onMenuPage(fieldActions)},
      {Down, "the items by the wrap", onMenuPage(fieldActions)},
      {Confirm, "the item list on the wing", onBagPage(inventoryItems, 1)},
      {Confirm, "the wing's actions once more", onBagPage(inventoryActions, 1)},
      {Confirm, "the wing's places once more", onBagPage(inventoryDestination, 1)},
      // The opening pause, then the fade of the departure.
      {Confirm, "the wing's flight", [](stillRig& r) { return bagOf(r) && bagOf(r)->result.fading > 0; }, 20},
  };
}

// Presses, then stands still for a while: apart from what moves by itself, only the cursor's blink turns
// are drawn, twice in each period of 31 frames.
void walk(stillRig& r, const std::vector<walkStep>& steps) {
  // One frame more than the cursor's period of 31, so a whole blink passes on every page.
  constexpr int standing = 32;
  for (const walkStep& s : steps) {
    SCOPED_TRACE(s.what);
    r.step(s.pressed, s.what);
    // A fatal failure inside the rig's step returns only from that helper, so it has to be asked
    // for here, or the walk would go on from a wrong page.
    if (::testing::Test::HasFatalFailure()) return;
    // The frame of the press is expected to be drawn, so the counting starts after it.
    r.resetCounts();
    // Read before the frames run, because the saving page goes away by itself. Its check is
    // therefore made at once, while other pages are checked after standing still.
    const bool saving = menuOf(r).page == fieldSaving;
    if (saving) {
      ASSERT_TRUE(s.at(r)) << "not reached";
    }
    // Lets a running save finish first. Its frames count towards r.frames too, so the limit below
    // is worked out from the real number of frames and not from the standing ones alone.
    stepUntilSaved(*r.g.play, [&] { r.step({}, s.what); });
    r.steps(standing, {}, s.what);
    if (::testing::Test::HasFatalFailure()) return;
    if (!saving) {
      ASSERT_TRUE(s.at(r)) << "not reached";
    }
    // Two drawn frames are allowed for each period begun, plus those that move by themselves. For
    // 32 frames that is 2 * (32 / 31 + 1) = 4, so at least 28 must be skipped, or 20 for a message
    // with 8 moving frames.
    EXPECT_GE(r.skipped, r.frames - 2 * (r.frames / menuCursorPeriod + 1) - s.moving);
  }
}

TEST(MenuStillFrames, EveryPageStandingStillIsDrawnOnlyAsItChanges) {
  struct settingsCase {
    const char* name;
    bool overlay, previews;
  };
  // The same walk runs with each setting, as the overlay and the previews change what lies behind
  // or beside the menu and so what a still frame depends on.
  for (settingsCase c : {settingsCase{"a screen of their own", false, false},
                         {"over the field", true, false},
                         {"with save previews", false, true}}) {
    SCOPED_TRACE(c.name);
    // A new directory for each setting keeps the saves of one run out of the next. It is declared
    // before the rig, so it is removed only after the rig is gone.
    testkit::TempDir saves;
    stillRig r;
    r.g.extensions.OverlayMenu = c.overlay;
    r.g.extensions.SavePreview = c.previews;
    // These are switched on in every run, since without them the history and the help windows in
    // the walk would not open.
    r.g.extensions.MessageHistory = r.g.extensions.ItemHelp = r.g.extensions.MagicHelp = true;
    auto label = r.g.openView(menuStillWork().View(), base::NewDirView(saves.path()), -1);
    ASSERT_TRUE(label.has_value()) << label.error().Message();
    r.g.play->saving().saveDir = saves.path();
    r.g.play->showMenu();
    r.press(Confirm, 2, "new game");
    ASSERT_TRUE(r.g.play->walk()) << r.errors.str();
    // Two herbs and two wings, so that the one used leaves its stack in place.
    for (int id : {herb, herb, wing, wing, sword}) ASSERT_TRUE(r.g.play->scenario()->BuyItem(id, 0));
    // After the move below, the herb is at 0, the wing at 1, the stones at 2 to 11 and the sword
    // at 12. The third column at index 11 is thus the last stone.
    for (int id = 10; id < 20; id++) ASSERT_TRUE(r.g.play->scenario()->BuyItem(id, 0));
    // The stones go after the herb and the wing, the sword last of all.
    r.g.play->scenario()->MoveItemToEnd(sword);

    walk(r, menuWalk());
    if (HasFatalFailure()) return;
    EXPECT_EQ(menuOf(r).page, fieldActions) << "saved: " << r.errors.str();
    // The notice is set by hand and the next walk presses nothing, so the notice is the only thing
    // that changes on the page. Clearing it is checked in the same way, as a frame kept too long
    // would still show it.
    r.g.play->report().notice = "セーブできません";
    walk(r, {{Buttons{}, "a notice", onMenuPage(fieldActions)}});
    r.g.play->report().notice.clear();
    walk(r, {{Buttons{}, "the notice gone", onMenuPage(fieldActions)}});
    walk(r, afterSaving());
    if (HasFatalFailure()) return;
    // Enough frames to finish the fade that the last step left running, after which the party must
    // be on map 2 with the menus closed.
    r.steps(40, {}, "the flight's end");
    EXPECT_EQ(r.g.play->scenario()->Map, 2) << r.errors.str();
    EXPECT_EQ(menuOf(r).page, fieldClosed);
  }
}

}  // namespace
}  // namespace kelplay
