/*
 * Runs the equipment and magic pages of one party member, and holds the field menu's party
 * reordering and the travel that a spell or item can lead to. open() loads the data for one kind
 * of page into a fresh memberMenu, choose() moves between its pages on button presses, and cast()
 * turns a chosen spell into a result. The pages work on menu_, while the fighters they show are a
 * list in the field menu that is loaded again after the scenario changes equipment or order.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/menus/inventory_screen.h"
#include "cmd/kelplay/play/menus/member_screen.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "internal/kelmo/wording.h"

namespace kelplay {

using namespace controls;

namespace {

// The character number of party position i, -1 outside the party.
int characterAt(const kelmo::Scenario& scenario, int i) {
  return i >= 0 && static_cast<size_t>(i) < scenario.Party.size() ? scenario.Party[static_cast<size_t>(i)]
                                                                  : -1;
}

// "全回復" from the limit on, else the amount; nothing for no amount.
void recoveryLine(std::vector<std::string>& lines, const std::string& name, const std::string& label,
                  int amount, int limit) {
  // With a limit of 9999, an amount of 9999 gives the full recovery line, 120 gives a line with
  // the number, and 0 or less adds nothing.
  if (amount >= limit) {
    lines.push_back(fmt::format("{}の{}が全回復した！", name, label));
  } else if (amount >= 1) {
    lines.push_back(fmt::format("{}の{}が{}回復した！", name, label, amount));
  }
}

}  // namespace

// With closeField set, closing is left to the field menu screen. Otherwise only the member menu
// goes, and the field menu returns to its actions page.
void memberScreen::closeToActions() {
  if (menu_->closeField) {
    s_.screens().find<fieldMenuScreen>()->close();
    return;
  }
  menu_.reset();
  fieldMenuOf(s_).page = fieldMenuPage::fieldActions;
}

// Builds the lines in the order of the recoveries: revival or health, then magic points, then
// cured conditions. A target outside the party gets an empty name, and condition numbers outside
// the word table are skipped.
std::vector<std::string> fieldMenu::recoveryLines(std::span<const kelmo::Fighter> party,
                                                  std::span<const kelmo::FieldSpellRecovery> recoveries,
                                                  const base::FileView& files) const {
  const kelmo::ConditionWords conditions = kelmo::LoadConditionWords(files);
  std::vector<std::string> lines;
  for (const kelmo::FieldSpellRecovery& r : recoveries) {
    const std::string name = r.Target >= 0 && static_cast<size_t>(r.Target) < party.size()
                                 ? party[static_cast<size_t>(r.Target)].Name
                                 : std::string();
    // A revival replaces the health line, so r.Healed is not reported for that target.
    if (r.Revived) {
      lines.push_back(name + conditions[kelmo::deathCondition][kelmo::ConditionEnded]);
    } else {
      recoveryLine(lines, name, words.Health, r.Healed, 9999);
    }
    recoveryLine(lines, name, words.MagicPoints, r.Restored, 999);
    for (int c : r.Cured)
      if (c >= 0 && static_cast<size_t>(c) < conditions.size())
        lines.push_back(name + conditions[static_cast<size_t>(c)][kelmo::ConditionEnded]);
  }
  return lines;
}

// The menu is filled in a local first, so a failed load returns its error and leaves menu_ as it
// was.
base::Status memberScreen::open(int member) {
  playSession& s = s_;
  memberMenu menu;
  menu.member = member;
  if (fieldMenuOf(s).action == 1) {
    BASE_ASSIGN_OR_RETURN(menu.spells, s.scenario()->LoadFieldSpells(*s.work().data, member));
    menu.page = memberMagic;
    // The list position is kept by character number, not by party position, so it stays with the
    // character when the party is reordered.
    menu.grid = s.cursors().lists.spellsOf(characterAt(*s.scenario(), member));
  } else {
    BASE_ASSIGN_OR_RETURN(menu.catalog, kelmo::LoadItems(*s.work().data));
    menu.page = memberEquipment;
  }
  menu_ = std::move(menu);
  return base::Ok();
}

void memberScreen::cast(const kelmo::FieldSpell& spell) {
  playSession& s = s_;
  fieldMenu& m = fieldMenuOf(s);
  memberMenu& menu = *menu_;
  kelmo::Scenario& scenario = *s.scenario();
  // The page is overwritten next, but the teleport test further down needs the page the cast came
  // from.
  const memberMenuPage from = menu.page;
  menu.page = memberMagicResult;
  const bool inParty = menu.member >= 0 && static_cast<size_t>(menu.member) < m.party.size();
  // A member outside the party gets a default Fighter, so that the opening can be built before the
  // check below turns the cast away.
  const kelmo::Fighter caster = inParty ? m.party[static_cast<size_t>(menu.member)] : kelmo::Fighter{};
  menu.result = fieldResult::spellOpening(caster.Name + spell.Message, m.party, spell,
                                          (s_.cursors().lastInput & Shift) != 0, scenario.Effect);
  // MP equal to the cost is enough: 5 MP pays for a cost of 5, while 4 ends here with nothing
  // spent.
  if (caster.MP < spell.MPCost || !inParty) {
    menu.result.tell({m.words.MagicPoints + "が足りない！"});
    return;
  }

  std::optional<kelmo::FieldDestination> destination;
  if (spell.Teleports() && from == memberMagicDestination && scenario.CanTeleport() &&
      menu.destGrid.onEntry(static_cast<int>(menu.destinations.size()))) {
    destination = menu.destinations[static_cast<size_t>(menu.destGrid.selected)];
  } else if (spell.Exits()) {
    if (auto [exit, registered] = scenario.ExitDestination(); registered) destination = exit;
  }
  if (destination) {
    // Charged only once the party has arrived.
    menu.result.travel = travelStep{*destination, std::nullopt, spell, m.party, menu.member, menu.target};
    return;
  }

  const std::vector<kelmo::FieldSpellRecovery> recoveries =
      scenario.CastFieldSpell(spell, m.party, menu.member, menu.target);
  menu.closeField = spell.SetsFlag();
  // Without recoveries, only spells for a member, the party, teleport or exit report a failure.
  // Other spells, and those with an empty failure message, leave just the opening.
  if (!recoveries.empty()) {
    menu.result.tell(m.recoveryLines(m.party, recoveries, *s.work().data));
  } else if (spell.TargetsMember() || spell.TargetsParty() || spell.Teleports() || spell.Exits()) {
    std::string failure = spell.FailureMessage(kelmo::LoadBattleWords(*s.work().data));
    if (!failure.empty()) menu.result.tell({std::move(failure)});
  }
}

// Moves the party and loads the new field, or puts it back and returns false if the load fails.
// Callers can take true to mean that the party has arrived and the field menu is closed.
bool playSession::travel(const kelmo::FieldDestination& destination) {
  playSession& s = *this;
  kelmo::Scenario& scenario = *s.scenario();
  // This copies only the Location part of the scenario, so Music is saved separately. Both must be
  // taken before Arrive(), and holding the shared pointer keeps the old map alive for the way
  // back.
  const kelmo::Location place = scenario;
  const std::string music = scenario.Music;
  const std::shared_ptr<const kelmo::Map> shown = scenario.Terrain();
  scenario.Arrive(destination);
  if (base::Status st = loadField(scenario, true); !st.ok()) {
    static_cast<kelmo::Location&>(scenario) = place;
    scenario.Music = music;
    s.report().notice = "移動先を読み込めません";
    *report_.errors << st.error().Message() << '\n';
    // The party enters the map it stood on again, its events afresh.
    if (base::Status again = loadField(scenario, false, shown); !again.ok()) {
      *report_.errors << again.error().Message() << '\n';
      // Neither the new place nor the old one could be loaded, so there is no field to stand on
      // and the session goes back to its menu.
      leaveField();
      s.showMenu();
      s.report().notice = "移動先を読み込めません";
    }
    return false;
  }
  s.screens().find<fieldMenuScreen>()->close();
  // Travel can also start from a spell, so an inventory screen may not be found.
  if (inventoryScreen* inventory = s.screens().find<inventoryScreen>()) inventory->close();
  return true;
}

namespace {

// The inventory's pieces for the slot that the member may wear, then the take-off entry when something is
// worn there.
std::vector<kelmo::StockItem> candidates(const kelmo::Scenario& scenario, const memberMenu& menu) {
  std::vector<kelmo::StockItem> list;
  for (const kelmo::StockItem& entry : scenario.Inventory()) {
    if (entry.ID == kelmo::noItem || entry.Quantity == 0) continue;
    const kelmo::Item& item = kelmo::itemDefinition(menu.catalog, entry.ID);
    if (item.EquipmentSlot() == menu.slot && scenario.CanEquipItem(item, menu.member)) list.push_back(entry);
  }
  // The take-off entry comes last and has quantity 0. With no fitting piece in stock but something
  // worn, it is the whole list.
  if (scenario.PartyMemberDetails(menu.member).Equipment[static_cast<size_t>(menu.slot)] != kelmo::noItem)
    list.push_back(kelmo::StockItem{kelmo::noItem, 0});
  return list;
}

}  // namespace

void memberScreen::choose(Buttons pressed) {
  playSession& s = s_;
  fieldMenu& m = fieldMenuOf(s);
  memberMenu& menu = *menu_;
  kelmo::Scenario& scenario = *s.scenario();

  // The result page is handled before Cancel and Menu, so those cannot leave a result that is
  // still busy.
  if (menu.page == memberMagicResult) {
    if (menu.result.busy()) {
      s.screens().find<fieldMenuScreen>()->updateResult(menu.result, (s_.cursors().lastInput & Shift) != 0);
    } else if (pressed & textAdvance) {
      closeToActions();
    }
    return;
  }
  if (pressed & (Cancel | Menu)) {
    // Only the candidate list steps back one page. Cancelling a spell's target or destination
    // leaves the whole member menu.
    if (menu.page == memberEquipmentItems) {
      menu.page = memberEquipment;
    } else {
      closeToActions();
    }
    return;
  }
  const bool confirm = (pressed & Confirm) != 0;
  // The spell grid is not updated on the target and destination pages, so its selection is still
  // the spell picked on the magic page.
  auto castSelected = [&] {
    if (menu.grid.onEntry(static_cast<int>(menu.spells.size())))
      cast(menu.spells[static_cast<size_t>(menu.grid.selected)]);
  };
  switch (menu.page) {
    case memberEquipment:
      // Adding 4 modulo 5 steps back by one without going negative: slot 0 becomes 4, and slot 3
      // becomes 7 % 5 = 2. Down wraps from 4 to 0.
      if (pressed & Up) menu.slot = (menu.slot + 4) % 5;
      if (pressed & Down) menu.slot = (menu.slot + 1) % 5;
      if (!confirm) break;
      menu.items = candidates(scenario, menu);
      menu.page = memberEquipmentItems;
      menu.grid = {};
      menu.listed = true;
      break;
    case memberEquipmentItems: {
      const int length = static_cast<int>(menu.items.size());
      menu.grid.update(length, pressed);
      if (!confirm || !menu.grid.onEntry(length)) break;
      const int id = menu.items[static_cast<size_t>(menu.grid.selected)].ID;
      const bool changed = id == kelmo::noItem
                               ? scenario.RemoveEquipment(menu.member, menu.slot, menu.catalog)
                               : scenario.EquipItem(id, menu.catalog, menu.member);
      // The field menu's fighters do not follow the scenario by themselves, so a change of
      // equipment loads them anew.
      if (changed) {
        if (auto party = scenario.LoadParty(*s.work().data)) m.party = std::move(*party);
      }
      menu.page = memberEquipment;
      break;
    }
    case memberMagic: {
      const int length = static_cast<int>(menu.spells.size());
      menu.grid.update(length, pressed);
      s.cursors().lists.spellsOf(characterAt(scenario, menu.member)) = menu.grid;
      if (!confirm || !menu.grid.onEntry(length)) break;
      const kelmo::FieldSpell& spell = menu.spells[static_cast<size_t>(menu.grid.selected)];
      if (spell.Teleports()) {
        menu.destinations = scenario.TeleportDestinations(*s.work().data);
        // With no destinations the spell is cast at once from the magic page. cast() then finds no
        // teleport destination, since that requires the destination page.
        if (!menu.destinations.empty()) {
          menu.page = memberMagicDestination;
          menu.destGrid = s.cursors().lists.destinations;
          break;
        }
      } else if (spell.TargetsMember()) {
        menu.page = memberMagicTarget;
        menu.target = 0;
        // Nothing clears this while the menu is open, so the party list stays up on the result
        // page too.
        menu.showTarget = true;
        break;
      }
      cast(spell);
      break;
    }
    case memberMagicTarget:
      // An empty party has no row to cycle through, and Confirm is ignored as well.
      if (m.party.empty()) break;
      cycleMenuRow(menu.target, static_cast<int>(m.party.size()), pressed);
      if (confirm) castSelected();
      break;
    case memberMagicDestination: {
      const int length = static_cast<int>(menu.destinations.size());
      menu.destGrid.update(length, pressed);
      s.cursors().lists.destinations = menu.destGrid;
      if (confirm && menu.destGrid.onEntry(length)) castSelected();
      break;
    }
    default:
      break;
  }
}

// Adds one pick to the new order and applies the order once it is settled. A position outside the
// party is ignored, and picking the same character twice counts once.
void choosePartyOrder(playSession& s, int member) {
  fieldMenu& m = fieldMenuOf(s);
  kelmo::Scenario& scenario = *s.scenario();
  const int character = characterAt(scenario, member);
  if (character < 0) return;
  std::vector<int>& order = m.order ? *m.order : m.order.emplace();
  if (std::find(order.begin(), order.end(), character) == order.end()) order.push_back(character);
  const size_t count = scenario.Party.size();
  // The last place needs no pick. In a party of four, two picks return here (2 + 1 < 4), while the
  // third goes on and the loop below adds the one left over.
  if (order.size() + 1 < count) return;
  for (int c : scenario.Party)
    if (std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
  // A differing count means the picks no longer match the party, and the order is then dropped
  // without being applied.
  if (order.size() == count) {
    std::vector<std::uint8_t> before = scenario.Party;
    scenario.Party.assign(order.begin(), order.end());
    // The leader is the figure drawn on the field.
    if (base::Status st = s.loadSceneImages(scenario); !st.ok()) {
      // The images are loaded with the new order already in place, so a failure has to put the old
      // one back.
      scenario.Party = std::move(before);
      s.report().notice = "並び替えを反映できません";
      *s.report().errors << st.error().Message() << '\n';
    } else if (auto party = scenario.LoadParty(*s.work().data)) {
      m.party = std::move(*party);
    }
  }
  m.order.reset();
  m.page = fieldMenuPage::fieldActions;
}

}  // namespace kelplay
