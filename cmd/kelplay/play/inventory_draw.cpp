/*
 * Draws the item menu from the open bag: the stock grid stays on every page, and the later pages
 * lay their windows over it, the action list first.
 */
#include "cmd/kelplay/play/play_session.h"

namespace kelplay {

// While a result shows, the members come from the party it holds, not from the field's. The span
// owns nothing and must not outlive that list.
std::span<const kelmo::Fighter> playSession::listedParty() const {
  if (const fieldResult* r = fieldResultShown()) return r->party;
  return field.party;
}

void playSession::drawInventory(frameSurface& screen) {
  if (!bag) return;
  const fieldInventory& b = *bag;
  const menuColors colors = fieldMenuColors();
  drawStock(screen, font, fieldInventoryBounds, b.items, b.catalog, b.grid, b.page == inventoryItems,
            menuTicks, colors);
  if (b.page != inventoryItems) {
    drawMenuList(screen, font, screenRect{252, 84, 348, 172}, itemActions,
                 b.page == inventoryActions ? menuCursor(menuTicks, b.action) : b.action, colors);
    if (b.usesTarget) drawPartyMenu(screen, listedParty(), 84, b.target, colors);
    // The question has no row field of its own: target holds its row on this page.
    if (b.page == inventoryDiscard)
      drawMenuList(screen, font, screenRect{260, 116, 356, 180}, discardActions,
                   menuCursor(menuTicks, b.target), colors);
    if (b.page == inventoryDestination) drawDestinations(screen, b.destinations, b.destGrid, colors);
    if (b.page == inventoryResult) drawFieldResult(screen, b.result, colors);
  }
  if (b.page == inventoryItems && extensions.ItemHelp) {
    // An empty cell or the no-item id gets no help window.
    if (const int id = b.selectedID(); id >= 0 && id != kelmo::noItem)
      drawEffectWindow(screen, b.item(id), itemHelpCorner, itemHelpWidth, colors);
  }
}

}  // namespace kelplay
