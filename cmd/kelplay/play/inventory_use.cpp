/*
 * Carries out the use of an item and shows its outcome. apply turns the bag to its result page and
 * picks one way: teaching goes to learn, a switch may end the use at once, a spell goes to cast,
 * and the rest is field recovery. Each way leaves its text or travel in the bag's result, which
 * showResult plays out until a key closes the bag.
 */
#include <utility>

#include <fmt/format.h>

#include "cmd/kelplay/play/inventory_screen.h"
#include "cmd/kelplay/play/play_session.h"

namespace kelplay {

using namespace controls;

void inventoryScreen::showResult(Buttons pressed) {
  playSession& s = s_;
  fieldInventory& b = *bag_;
  // A running result takes the update for itself, so no key can close the window before it is
  // done.
  if (b.result.busy()) {
    s.updateResult(b.result, (s_.lastInput & Shift) != 0);
    return;
  }
  if (!(pressed & textAdvance)) return;
  // Resetting the field state closes the field menu along with the bag; otherwise the player is
  // back in the field menu.
  if (b.closeField) s.field = {};
  bag_.reset();
}

void inventoryScreen::apply(int id) {
  playSession& s = s_;
  fieldInventory& b = *bag_;
  // Read before the page is overwritten below; cast needs to know whether a destination was being
  // chosen.
  const bool fromDestinations = b.page == inventoryDestination;
  const bool fast = (s_.lastInput & Shift) != 0;
  const kelmo::Item item = b.item(id);
  const kelmo::FieldSpell spell = b.spellOf(item);
  b.page = inventoryResult;
  b.closeField = false;
  if (item.TeachesSpell().second) {
    b.result = fieldResult::settled("", s.field.party);
    learn(id);
    return;
  }
  std::string title = item.Name + "を使った！";
  // A spell aimed at enemies gets the plain item opening.
  if (item.CastsSpell().second && !spell.TargetsEnemy() && !spell.TargetsEnemies()) {
    b.result = fieldResult::spellOpening(std::move(title), s.field.party, spell, fast, s.scenario->Effect);
  } else {
    b.result = fieldResult::itemOpening(std::move(title), s.field.party, fast);
  }
  // When no switch is set by this, the item goes on to its spell or recovery.
  if (item.SetsSwitch()) {
    b.closeField = s.scenario->SetSwitchFromItem(id, item);
    if (b.closeField) return;
  }
  if (item.CastsSpell().second) {
    cast(id, fromDestinations, item, spell);
    return;
  }
  auto [recoveries, used] = s.scenario->UseFieldRecovery(id, item, s.field.party, b.target);
  if (used) {
    b.result.tell(s.field.recoveryLines(s.field.party, recoveries, *s.data));
  } else {
    b.result.tell({nothingHappened});
  }
}

void inventoryScreen::learn(int id) {
  playSession& s = s_;
  fieldInventory& b = *bag_;
  // Without a valid member nothing is learned and the item is not touched.
  if (!b.usesTarget || b.target < 0 || static_cast<size_t>(b.target) >= s.field.party.size()) {
    b.result.title = nothingHappened;
    return;
  }
  const kelmo::Item& item = b.item(id);
  auto [learned, st] = s.scenario->LearnFromItem(*s.data, id, item, b.target);
  // A failure leaves a notice and a logged error, then ends in the last branch below, which says
  // the member cannot use the item.
  if (!st.ok()) {
    s.notice = "魔法を覚えられません";
    *s_.errors << st.error().Message() << '\n';
  }
  const std::string& member = s.field.party[static_cast<size_t>(b.target)].Name;
  if (st.ok() && learned == kelmo::SpellLearned) {
    s.scenario->Effect = learnEffect;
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
  if (spell.Teleports() && choosing && s.scenario->CanTeleport()) {
    // The cursor may rest on an empty cell; then no destination is set and the spell is used like
    // any other.
    if (b.destGrid.onEntry(static_cast<int>(b.destinations.size())))
      destination = b.destinations[static_cast<size_t>(b.destGrid.selected)];
  } else if (spell.Exits()) {
    if (auto [exit, found] = s.scenario->ExitDestination(); found) destination = exit;
  }
  if (destination) {
    // The item travels along in the step as spent, and UseSpellItem is not called for it here.
    travelStep step;
    step.destination = *destination;
    step.item = spentItem{id, item};
    b.result.travel = std::move(step);
    return;
  }
  auto [recoveries, used] = s.scenario->UseSpellItem(id, item, spell, s.field.party, b.target);
  if (!used) {
    b.result.tell({nothingHappened});
    return;
  }
  b.closeField = spell.SetsFlag();
  b.result.tell(s.field.recoveryLines(s.field.party, recoveries, *s.data));
}

}  // namespace kelplay
