/*
 * Draws the member menu's equipment and magic pages and the destination list. It works in two
 * passes with matching branches: the picture functions add to a pictureKey the values that the
 * drawing depends on, and the draw functions paint them. A value newly drawn therefore belongs in
 * the key as well. Both passes read menu_ and the field menu's party, and neither changes the
 * menu.
 */
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/menus/member_screen.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/text/text_draw.h"

namespace kelplay {

namespace {

inline constexpr screenRect candidatePanel{180, 204, 588, 340};
// The spell names and costs are placed relative to this panel's corner, so they move with it.
inline constexpr screenRect spellPanel{188, 44, 596, 180};
// The destination names and their cursor use fixed coordinates instead of this corner, so moving
// the panel means changing drawDestinations() too.
inline constexpr screenRect destinationPanel{196, 60, 540, 196};

}  // namespace

// Needs an open menu, as menu_ is read without a check. The page goes in early because it decides
// which values follow.
void memberScreen::picture(pictureKey& key) {
  const playSession& s = s_;
  const memberMenu& menu = *menu_;
  const int menuTicks = s.cursors().menuTicks;
  s.pictureMenuColors(key);
  key.add(menu.page);
  if (menu.page == memberEquipment || menu.page == memberEquipmentItems) {
    const bool choosing = menu.page == memberEquipmentItems;
    key.add(menu.listed);
    // Once a list has been built it stays in view on the slot page, so it counts there as well as
    // while choosing.
    if (menu.listed || choosing) pictureStock(key, menu.items, menu.catalog, menu.grid, choosing, menuTicks);
    pictureEquipment(key);
    return;
  }

  const int length = static_cast<int>(menu.spells.size());
  const int first = menu.grid.first();
  key.add(length);
  key.add(first);
  // Only the visible page is added. The bounds keep the index valid when first is negative or the
  // last page is not full.
  for (int i = std::max(first, 0); i < std::min(length, first + stockPageSize); i++) {
    const kelmo::FieldSpell& spell = menu.spells[static_cast<size_t>(i)];
    key.add(spell.Name);
    key.add(spell.MPCost);
  }
  // The cursor's place is added and not the tick count, so ticks that give the same place add the
  // same value.
  key.add(stockCursorPlace(menu.grid, menu.page == memberMagic, menuTicks));
  const bool help = menu.page == memberMagic && s.work().extensions.MagicHelp && menu.grid.onEntry(length);
  key.add(help);
  if (help) {
    const std::vector<std::string> lines =
        s.help().spellLines(menu.spells[static_cast<size_t>(menu.grid.selected)], {});
    // The number of lines goes in first, which keeps texts of different length apart from the
    // values that come after them.
    key.add(lines.size());
    for (const std::string& line : lines) key.add(line);
  }
  key.add(menu.showTarget);
  if (menu.showTarget) {
    // An open result brings its own party list, and the key has to use the same one as draw().
    const fieldResult* result = resultShown();
    s.screens().find<fieldMenuScreen>()->picturePartyMenu(key, result ? result->party : fieldMenuOf(s).party,
                                                          84, menu.target);
  }
  if (menu.page == memberMagicDestination) pictureDestinations(s, key, menu.destinations, menu.destGrid);
  if (menu.page == memberMagicResult) pictureFieldResult(key, menu.result);
}

void memberScreen::pictureEquipment(pictureKey& key) const {
  const playSession& s = s_;
  const memberMenu& menu = *menu_;
  const fieldMenu& field = fieldMenuOf(s);
  const bool shown =
      s.scenario() && menu.member >= 0 && static_cast<size_t>(menu.member) < field.party.size();
  // Added even when false, so the key also tells an empty equipment panel from a filled one.
  // drawEquipment() tests the same condition before it paints.
  key.add(shown);
  if (!shown) return;
  const kelmo::Fighter& f = field.party[static_cast<size_t>(menu.member)];
  const kelmo::PartyMemberDetails details = s.scenario()->PartyMemberDetails(menu.member);
  const kelmo::MenuWords& words = field.words;
  const bool choosing = menu.page == memberEquipmentItems;
  key.add(f.Name);
  key.add(f.Level);
  for (std::int64_t v : {f.HP, f.MaxHP, f.MP, f.MaxMP}) key.add(v);
  for (const std::string& word : words.Stats) key.add(word);
  for (int v : details.Stats) key.add(v);
  for (int v : details.BaseStats) key.add(v);
  if (choosing) {
    // With the cursor on no entry, the change is worked out for noItem, just as for the take-off
    // entry.
    const int id = menu.grid.onEntry(static_cast<int>(menu.items.size()))
                       ? menu.items[static_cast<size_t>(menu.grid.selected)].ID
                       : kelmo::noItem;
    for (int v : s.scenario()->EquipmentChange(menu.member, menu.slot, id, menu.catalog)) key.add(v);
  }
  key.add(words.Health);
  key.add(words.MagicPoints);
  // While a piece is being chosen the slot itself is used, so the mark stays put; on the slot page
  // it goes through menuCursor() and the ticks.
  key.add(choosing ? menu.slot : menuCursor(s.cursors().menuTicks, menu.slot));
  for (size_t k = 0; k < words.Equipment.size(); k++) {
    key.add(words.Equipment[k]);
    const std::uint8_t worn = details.Equipment[k];
    // An empty slot adds an empty name, and noItem is never looked up in the catalog.
    key.add(worn == kelmo::noItem ? std::string_view() : kelmo::itemDefinition(menu.catalog, worn).Name);
  }
  key.add(details.Experience);
  key.add(details.NextExperience);
}

// Paints the page's own panel first and the help, party, destination and result windows after it,
// so the later ones lie on top where they overlap.
void memberScreen::draw(frameSurface& screen) {
  playSession& s = s_;
  const memberMenu& menu = *menu_;
  const menuColors colors = s.fieldMenuColors();
  if (menu.page == memberEquipment || menu.page == memberEquipmentItems) {
    const bool choosing = menu.page == memberEquipmentItems;
    // The candidate panel starts at y 204, inside the equipment frame, so the order decides which
    // covers the other. Equipment is painted over the list on the slot page, and the list over
    // equipment while choosing.
    if (!choosing && menu.listed)
      drawStock(screen, s.drawing().font, candidatePanel, menu.items, menu.catalog, menu.grid, false,
                s.cursors().menuTicks, colors);
    drawEquipment(screen, colors);
    if (choosing)
      drawStock(screen, s.drawing().font, candidatePanel, menu.items, menu.catalog, menu.grid, true,
                s.cursors().menuTicks, colors);
    return;
  }

  colors.frame(screen, spellPanel);
  const int length = static_cast<int>(menu.spells.size());
  const int first = menu.grid.first();
  for (int i = std::max(first, 0); i < std::min(length, first + stockPageSize); i++) {
    const kelmo::FieldSpell& spell = menu.spells[static_cast<size_t>(i)];
    // Entries fill one column downwards before the next. Entry 0 has its name at x 188 + 36 = 224;
    // entry stockRows is at the top of the second column, at x 380 + 36 = 416.
    const int j = i - first, x = spellPanel.x0 + 192 * (j / stockRows),
              y = spellPanel.y0 + menuLineHeight * (j % stockRows) + 12;
    drawText(s.drawing().font, screen, spell.Name, x + 36, y, colors.text);
    drawText(s.drawing().font, screen, fmt::format("[{:2d}]", spell.MPCost), x + 164, y, colors.text);
  }
  drawStockCursor(screen, spellPanel, menu.grid, menu.page == memberMagic, s.cursors().menuTicks, colors);
  drawGridArrows(screen, spellPanel, first, length, colors);
  if (menu.page == memberMagic && s.work().extensions.MagicHelp && menu.grid.onEntry(length))
    s.help().drawSpellWindow(screen, menu.spells[static_cast<size_t>(menu.grid.selected)], itemHelpCorner,
                             itemHelpWidth, colors);
  if (menu.showTarget) {
    // While the result is open the party shows as it was before the cast.
    const fieldResult* result = resultShown();
    s.screens().find<fieldMenuScreen>()->drawPartyMenu(screen, result ? result->party : fieldMenuOf(s).party,
                                                       84, menu.target, colors);
  }
  if (menu.page == memberMagicDestination)
    drawDestinations(s, screen, menu.destinations, menu.destGrid, colors);
  if (menu.page == memberMagicResult) drawFieldResult(s, screen, menu.result, colors);
}

// Draws nothing, not even the frame, without a scenario or for a member outside the party.
void memberScreen::drawEquipment(frameSurface& screen, const menuColors& colors) {
  playSession& s = s_;
  const memberMenu& menu = *menu_;
  const fieldMenu& field = fieldMenuOf(s);
  if (!s.scenario() || menu.member < 0 || static_cast<size_t>(menu.member) >= field.party.size()) return;
  const kelmo::Fighter& f = field.party[static_cast<size_t>(menu.member)];
  const kelmo::PartyMemberDetails details = s.scenario()->PartyMemberDetails(menu.member);
  const kelmo::MenuWords& words = field.words;
  const bool choosing = menu.page == memberEquipmentItems;
  auto text = [&](const std::string& line, int x, int y) {
    drawText(s.drawing().font, screen, line, x, y, colors.text);
  };

  colors.frame(screen, screenRect{140, 28, 596, 252});
  text(f.Name, 160, 40);
  text(fmt::format("レベル{:3d}", f.Level), 224, 64);
  // Stays zero on the slot page, where base values are printed in place of changes.
  std::array<int, kelmo::statCount> change{};
  if (choosing) {
    const int id = menu.grid.onEntry(static_cast<int>(menu.items.size()))
                       ? menu.items[static_cast<size_t>(menu.grid.selected)].ID
                       : kelmo::noItem;
    change = s.scenario()->EquipmentChange(menu.member, menu.slot, id, menu.catalog);
  }
  for (int i = 0; i < kelmo::statCount; i++) {
    const auto k = static_cast<size_t>(i);
    const int y = 96 + menuLineHeight * i;
    text(words.Stats[k], 160, y);
    if (choosing) {
      text(fmt::format("：{:4d}", details.Stats[k]), 240, y);
      // The sign is always printed, so a gain of 5 reads +5 and no change reads +0.
      text(fmt::format("{:+4d}", change[k]), 296, y);
    } else {
      text(fmt::format("：{:4d} ({:3d})", details.Stats[k], details.BaseStats[k]), 240, y);
    }
  }
  text(words.Health, 160, 200);
  text(fmt::format("：{:4d}/{:4d}", f.HP, f.MaxHP), 240, 200);
  text(words.MagicPoints, 160, 224);
  text(fmt::format("：{:4d}/{:4d}", f.MP, f.MaxMP), 240, 224);

  const int cursor = choosing ? menu.slot : menuCursor(s.cursors().menuTicks, menu.slot);
  for (int j = 0; j < 5; j++) {
    const auto k = static_cast<size_t>(j);
    const int y = 72 + menuLineHeight * j;
    if (j == cursor) drawMenuCursor(screen, 353, y + 1, colors.text);
    text(words.Equipment[k], 368, y);
    const std::uint8_t worn = details.Equipment[k];
    text("：" + (worn == kelmo::noItem ? std::string() : kelmo::itemDefinition(menu.catalog, worn).Name), 432,
         y);
  }

  text("経験値", 368, 200);
  text("次のレベルまで", 368, 224);
  const std::string experience = fmt::format("{}", details.Experience);
  // NextExperience is a total, so the line shows the difference: 1000 with 850 earned gives 150. A
  // total of 0 is printed as 0, since subtracting would give a negative number. Both values are
  // widened to 64 bits before the subtraction.
  const std::string needed =
      details.NextExperience == 0
          ? std::string("0")
          : fmt::format("{}", std::int64_t{details.NextExperience} - std::int64_t{details.Experience});
  // Both numbers end at x 576: one that is 40 wide starts at 536.
  text(experience, 576 - textWidth(experience), 200);
  text(needed, 576 - textWidth(needed), 224);
}

// Adds the same visible range that drawDestinations() paints, so the two loops must keep the same
// bounds.
void pictureDestinations(const playSession& s, pictureKey& key,
                         std::span<const kelmo::FieldDestination> destinations, const menuGrid& grid) {
  const int length = static_cast<int>(destinations.size());
  const int first = grid.first();
  key.add(length);
  key.add(first);
  for (int i = std::max(first, 0); i < std::min(length, first + stockPageSize); i++)
    key.add(destinations[static_cast<size_t>(i)].Name);
  // The cursor is counted from the top of the page: with first at 10, selection 13 gives place 3.
  key.add(menuCursor(s.cursors().menuTicks, grid.selected - first));
}

void drawDestinations(playSession& s, frameSurface& screen,
                      std::span<const kelmo::FieldDestination> destinations, const menuGrid& grid,
                      const menuColors& colors) {
  colors.frame(screen, destinationPanel);
  const int length = static_cast<int>(destinations.size());
  const int first = grid.first();
  for (int i = std::max(first, 0); i < std::min(length, first + stockPageSize); i++) {
    const int j = i - first;
    // The first name is at x 232, y 72, and each further column is 160 to the right. The cursor
    // below uses the same steps from x 217, y 73, which keeps it 15 to the left of its name.
    drawText(s.drawing().font, screen, destinations[static_cast<size_t>(i)].Name, 232 + 160 * (j / stockRows),
             72 + menuLineHeight * (j % stockRows), colors.text);
  }
  const int place = menuCursor(s.cursors().menuTicks, grid.selected - first);
  // A place outside the page draws no cursor, which also covers a negative result from
  // menuCursor() or a selection above the first visible entry.
  if (place >= 0 && place < stockPageSize)
    drawMenuCursor(screen, 217 + 160 * (place / stockRows), 73 + menuLineHeight * (place % stockRows),
                   colors.text);
  drawGridArrows(screen, destinationPanel, first, length, colors);
}

}  // namespace kelplay
