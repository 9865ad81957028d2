/*
 * Draws the item menu's windows and collects the state they depend on into a picture key.
 * picture() and draw() follow the same conditions page by page, so a change to what one shows has
 * to be made in the other too. Both stop early unless the field menu is open and an item menu
 * exists over it.
 */
#include <optional>

#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/menus/inventory_screen.h"
#include "cmd/kelplay/play/menus/member_screen.h"
#include "cmd/kelplay/play/session/play_session.h"

namespace kelplay {

// The span owns nothing and is good only while the result or the field menu it points into lives.
// During a result it gives the members from before the use, such as 35 HP while the field menu
// already holds 65.
std::span<const kelmo::Fighter> inventoryScreen::listedParty() const {
  if (const fieldResult* r = fieldResultShown(s_)) return r->party;
  return fieldMenuOf(s_).party;
}

void inventoryScreen::picture(pictureKey& key) {
  const playSession& s = s_;
  const bool shown = s.screens().find<fieldMenuScreen>()->isOpen() && bag_;
  // Added before the early return, so a closed menu also leaves its mark in the key.
  key.add(shown);
  if (!shown) return;
  const int menuTicks = s.cursors().menuTicks;
  const fieldInventory& b = *bag_;
  s.pictureMenuColors(key);
  key.add(b.page);
  pictureStock(key, b.items, b.catalog, b.grid, b.page == inventoryItems, menuTicks);
  if (b.page != inventoryItems) {
    // The menu ticks count for this list only while it takes the keys; behind a later page its
    // plain row goes in. draw() makes the same choice.
    key.add(b.page == inventoryActions ? menuCursor(menuTicks, b.action) : b.action);
    key.add(b.usesTarget);
    if (b.usesTarget) s.screens().find<fieldMenuScreen>()->picturePartyMenu(key, listedParty(), 84, b.target);
    if (b.page == inventoryDiscard) key.add(menuCursor(menuTicks, b.target));
    if (b.page == inventoryDestination) pictureDestinations(s, key, b.destinations, b.destGrid);
    if (b.page == inventoryResult) pictureFieldResult(key, b.result);
  }
  const bool help = b.page == inventoryItems && s.work().extensions.ItemHelp;
  key.add(help);
  if (!help) return;
  const int id = b.selectedID();
  key.add(id);
  // An empty cell gives -1 and an empty slot noItem; neither has effects to list.
  if (id < 0 || id == kelmo::noItem) return;
  const std::vector<std::string> lines = s.help().effectsOf(b.item(id));
  // The count goes in ahead of the lines, marking where their list ends.
  key.add(lines.size());
  for (const std::string& line : lines) key.add(line);
}

void inventoryScreen::draw(frameSurface& screen) {
  // Its windows belong to the field menu, which they are drawn with.
  if (!s_.screens().find<fieldMenuScreen>()->isOpen() || !bag_) return;
  playSession& s = s_;
  std::optional<messageFont>& font = s.drawing().font;
  const int menuTicks = s.cursors().menuTicks;
  const fieldInventory& b = *bag_;
  const menuColors colors = s.fieldMenuColors();
  drawStock(screen, font, fieldInventoryBounds, b.items, b.catalog, b.grid, b.page == inventoryItems,
            menuTicks, colors);
  // Later windows are painted over earlier ones: the discard question overlaps the action list,
  // and the result comes last.
  if (b.page != inventoryItems) {
    drawMenuList(screen, font, screenRect{252, 84, 348, 172}, itemActions,
                 b.page == inventoryActions ? menuCursor(menuTicks, b.action) : b.action, colors);
    if (b.usesTarget)
      s.screens().find<fieldMenuScreen>()->drawPartyMenu(screen, listedParty(), 84, b.target, colors);
    if (b.page == inventoryDiscard)
      drawMenuList(screen, font, screenRect{260, 116, 356, 180}, discardActions,
                   menuCursor(menuTicks, b.target), colors);
    if (b.page == inventoryDestination) drawDestinations(s, screen, b.destinations, b.destGrid, colors);
    if (b.page == inventoryResult) drawFieldResult(s, screen, b.result, colors);
  }
  if (b.page == inventoryItems && s.work().extensions.ItemHelp) {
    if (const int id = b.selectedID(); id >= 0 && id != kelmo::noItem)
      s.help().drawEffectWindow(screen, b.item(id), itemHelpCorner, itemHelpWidth, colors);
  }
}

}  // namespace kelplay
