/*
 * Carries out the use of an item from the field inventory and shows what came of it. apply() turns
 * the open bag to its result page, builds the opening, and hands over to learn() for an item that
 * teaches a spell or to cast() for one that casts; the rest go through field recovery. They share
 * the fieldInventory in bag_, so it must be filled before they run. showResult() then plays the
 * result out and drops the bag.
 */
#include <utility>

#include <fmt/format.h>

#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/menus/inventory_screen.h"
#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

using namespace controls;

// A busy result takes no presses, only Shift for speed. Once it has settled, a textAdvance press
// ends it.
void inventoryScreen::showResult(Buttons pressed) {
  playSession& s = s_;
  fieldInventory& b = *bag_;
  if (b.result.busy()) {
    s.screens().find<fieldMenuScreen>()->updateResult(b.result, (s_.cursors().lastInput & Shift) != 0);
    return;
  }
  if (!(pressed & textAdvance)) return;
  // closeField has to be read before the reset, because b refers to the object that the reset
  // destroys.
  if (b.closeField) s.screens().find<fieldMenuScreen>()->close();
  bag_.reset();
}

void inventoryScreen::apply(int id) {
  playSession& s = s_;
  fieldInventory& b = *bag_;
  // Kept before the page changes below, since cast() must know whether a destination was being
  // chosen.
  const bool fromDestinations = b.page == inventoryDestination;
  const bool fast = (s_.cursors().lastInput & Shift) != 0;
  const kelmo::Item item = b.item(id);
  const kelmo::FieldSpell spell = b.spellOf(item);
  b.page = inventoryResult;
  b.closeField = false;
  // Teaching comes first, so such an item sets no switch and casts nothing here. The title starts
  // empty because learn() fills it in on each of its paths.
  if (item.TeachesSpell().second) {
    b.result = fieldResult::settled("", fieldMenuOf(s).party);
    learn(id);
    return;
  }
  std::string title = item.Name + "を使った！";
  if (item.CastsSpell().second && !spell.TargetsEnemy() && !spell.TargetsEnemies()) {
    b.result =
        fieldResult::spellOpening(std::move(title), fieldMenuOf(s).party, spell, fast, s.scenario()->Effect);
  } else {
    b.result = fieldResult::itemOpening(std::move(title), fieldMenuOf(s).party, fast);
  }
  // An item whose switch closes the field ends here, without cast or recovery. When
  // SetSwitchFromItem() returns false, the item goes on to its other effects.
  if (item.SetsSwitch()) {
    b.closeField = s.scenario()->SetSwitchFromItem(id, item);
    if (b.closeField) return;
  }
  if (item.CastsSpell().second) {
    cast(id, fromDestinations, item, spell);
    return;
  }
  auto [recoveries, used] = s.scenario()->UseFieldRecovery(id, item, fieldMenuOf(s).party, b.target);
  if (used) {
    b.result.tell(fieldMenuOf(s).recoveryLines(fieldMenuOf(s).party, recoveries, *s.work().data));
  } else {
    b.result.tell({nothingHappened});
  }
}

void inventoryScreen::learn(int id) {
  playSession& s = s_;
  fieldInventory& b = *bag_;
  if (!b.usesTarget || b.target < 0 || static_cast<size_t>(b.target) >= fieldMenuOf(s).party.size()) {
    b.result.title = nothingHappened;
    return;
  }
  const kelmo::Item& item = b.item(id);
  auto [learned, st] = s.scenario()->LearnFromItem(*s.work().data, id, item, b.target);
  if (!st.ok()) {
    s.report().notice = "魔法を覚えられません";
    *s_.report().errors << st.error().Message() << '\n';
  }
  const std::string& member = fieldMenuOf(s).party[static_cast<size_t>(b.target)].Name;
  // The value in learned counts only when the status is ok; a failed call ends in the same "cannot
  // use" line as a refusal.
  if (st.ok() && learned == kelmo::SpellLearned) {
    s.scenario()->Effect = learnEffect;
    b.result.title = fmt::format("{}は{}を覚えた！", member, b.spellOf(item).Name);
  } else if (st.ok() && learned == kelmo::SpellKnown) {
    b.result.title = "すでに覚えている。";
  } else {
    b.result.title = fmt::format("{}は{}を使えない。", member, item.Name);
  }
}

void inventoryScreen::cast(int id, bool choosing, const kelmo::Item& item, const kelmo::FieldSpell& spell) {
  playSession& s = s_;
  fieldInventory& b = *bag_;
  std::optional<kelmo::FieldDestination> destination;
  if (spell.Teleports() && choosing && s.scenario()->CanTeleport()) {
    if (b.destGrid.onEntry(static_cast<int>(b.destinations.size())))
      destination = b.destinations[static_cast<size_t>(b.destGrid.selected)];
  } else if (spell.Exits()) {
    if (auto [exit, found] = s.scenario()->ExitDestination(); found) destination = exit;
  }
  // The journey is only noted in the result, along with the item to be spent. UseSpellItem() is
  // not called on this path.
  if (destination) {
    travelStep step;
    step.destination = *destination;
    step.item = spentItem{id, item};
    b.result.travel = std::move(step);
    return;
  }
  auto [recoveries, used] = s.scenario()->UseSpellItem(id, item, spell, fieldMenuOf(s).party, b.target);
  if (!used) {
    b.result.tell({nothingHappened});
    return;
  }
  b.closeField = spell.SetsFlag();
  b.result.tell(fieldMenuOf(s).recoveryLines(fieldMenuOf(s).party, recoveries, *s.work().data));
}

}  // namespace kelplay
