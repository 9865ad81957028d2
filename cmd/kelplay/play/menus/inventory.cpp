/*
 * Runs the pages of the item menu: it loads the lists, moves between pages on key presses and
 * settles what an item needs before apply() uses it. An engaged bag_ means the menu is open, and
 * resetting it closes the menu. choose() works on a reference into bag_, so nothing may read that
 * reference after a reset. Grid positions are copied to the session's cursors as they change,
 * which lets a reopened menu start where it was left.
 */
#include "cmd/kelplay/play/menus/inventory.h"

#include <algorithm>
#include <utility>

#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/menus/inventory_screen.h"
#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

using namespace controls;

// The fallback is static so that the returned reference outlives the call. An index equal to the
// list's size already falls back to it.
const kelmo::FieldSpell& fieldInventory::spellOf(const kelmo::Item& item) const {
  static const kelmo::FieldSpell none;
  return item.spell < spells.size() ? spells[item.spell] : none;
}

int fieldInventory::selectedID() const {
  const int n = static_cast<int>(items.size());
  return grid.onEntry(n) ? items[static_cast<size_t>(grid.selected)].ID : -1;
}

// The new inventory is built aside and moved in last, so a failed load returns its error with bag_
// unchanged.
base::Status inventoryScreen::open() {
  playSession& s = s_;
  BASE_ASSIGN_OR_RETURN(std::vector<kelmo::Item> catalog, kelmo::LoadItems(*s.work().data));
  BASE_ASSIGN_OR_RETURN(std::vector<kelmo::FieldSpell> spells, kelmo::LoadSpells(*s.work().data));
  fieldInventory bag;
  bag.items = s.scenario()->Inventory();
  bag.catalog = std::move(catalog);
  bag.spells = std::move(spells);
  bag.grid = s.cursors().lists.items;
  bag_ = std::move(bag);
  return {};
}

const fieldResult* inventoryScreen::resultShown() const {
  return bag_ && bag_->page == inventoryResult ? &bag_->result : nullptr;
}

// Needs an open menu, as bag_ is read unchecked. The result page comes first so that Cancel there
// goes to showResult() instead of closing the menu.
void inventoryScreen::choose(Buttons pressed) {
  playSession& s = s_;
  fieldInventory& b = *bag_;
  if (b.page == inventoryResult) {
    showResult(pressed);
    return;
  }
  // Cancel does not step back a page: from the action, target, discard or destination page it
  // closes the whole item menu.
  if (pressed & (Cancel | Menu)) {
    bag_.reset();
    return;
  }
  if (b.items.empty()) return;

  const bool confirm = (pressed & Confirm) != 0;
  if (b.page == inventoryItems) {
    const int n = static_cast<int>(b.items.size());
    b.grid.update(n, pressed);
    s.cursors().lists.items = b.grid;
    if (confirm && b.grid.onEntry(n)) {
      b.page = inventoryActions;
      b.action = 0;
    }
    return;
  }
  // The grid does not move on the later pages, so its cursor still names the stack chosen on the
  // first one.
  const int id = b.selectedID();
  if (id < 0) return;
  // Rows that stop at their ends.
  auto clamp = [&](int& row, int last) {
    if (pressed & Up) row = std::max(row - 1, 0);
    if (pressed & Down) row = std::min(row + 1, last);
  };
  switch (b.page) {
    case inventoryActions:
      clamp(b.action, static_cast<int>(itemActions.size()) - 1);
      if (!confirm) break;
      if (b.action == 0) {
        use(id);
      } else if (b.action == 1) {
        s.scenario()->MoveItemToEnd(id);
        bag_.reset();
      } else {
        b.page = inventoryDiscard;
        // Starts on the row that keeps the item, so confirming twice in a row discards nothing.
        b.target = 1;
      }
      break;
    case inventoryTarget:
      // With no members the last row would be -1, and Down would move the target to -1.
      if (fieldMenuOf(s).party.empty()) break;
      clamp(b.target, static_cast<int>(fieldMenuOf(s).party.size()) - 1);
      if (confirm) apply(id);
      break;
    case inventoryDiscard:
      clamp(b.target, 1);
      if (!confirm) break;
      if (b.target == 0) s.scenario()->DiscardItem(id);
      bag_.reset();
      break;
    case inventoryDestination: {
      const int n = static_cast<int>(b.destinations.size());
      b.destGrid.update(n, pressed);
      s.cursors().lists.destinations = b.destGrid;
      if (confirm && b.destGrid.onEntry(n)) apply(id);
      break;
    }
    default:
      break;
  }
  return;
}

void inventoryScreen::use(int id) {
  playSession& s = s_;
  fieldInventory& b = *bag_;
  const kelmo::Item& item = b.item(id);
  const kelmo::FieldSpell& spell = b.spellOf(item);
  // Members are asked for only where one of them is affected; a recovery item for the whole party
  // goes straight on.
  const bool onMember = item.TeachesSpell().second || (item.CastsSpell().second && spell.TargetsMember()) ||
                        (item.IsRecovery() && !item.AffectsParty());
  if (!fieldMenuOf(s).party.empty() && onMember) {
    b.page = inventoryTarget;
    b.target = 0;
    // Keeps the member list on screen on the result page as well.
    b.usesTarget = true;
    return;
  }
  if (item.CastsSpell().second && spell.Teleports()) {
    b.destinations = s.scenario()->TeleportDestinations(*s.work().data);
    // With nowhere to go, no page opens and the item falls through to apply().
    if (!b.destinations.empty()) {
      b.page = inventoryDestination;
      b.destGrid = s.cursors().lists.destinations;
      return;
    }
  }
  apply(id);
}

}  // namespace kelplay
