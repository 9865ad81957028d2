/*
 * Adds the help of the item under the cursor to a finished shop layout: withHelp finds where the
 * list ends, helpWindow cuts and places the effect lines, and the dialogue and money windows then
 * move down if the help needs their room.
 */
#include <algorithm>

#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/shop/shop_screen.h"

namespace kelplay {

shopHelp shopScreen::helpWindow(int listBottom, int left, int right, const kelmo::Item& item) const {
  // Beside equipment goods the list has moved left for the table: the help spans the screen instead.
  if (view_->compare && view_->sellsEquipment() && view_->page != shopSell) {
    left = 26;
    right = 614;
  }
  shopHelp help;
  help.lines = s_.help().effectLines(item, {right - left - 56});
  // Cut before placing: the window's height follows from the number of lines.
  if (help.lines.size() > static_cast<size_t>(shopHelpLines)) help.lines.resize(shopHelpLines);
  std::tie(help.area, help.dialogueTop) =
      shopHelpArea(left, right, listBottom, static_cast<int>(help.lines.size()));
  return help;
}

shopLayout shopScreen::withHelp(shopLayout l) const {
  const shopView& v = *view_;
  const kelmo::Item* item = s_.work().extensions.ShopComfort ? v.helpItem() : nullptr;
  if (!item) return l;
  const int listBottom =
      v.page == shopSell ? l.stock.y1 : menuLineHeight * static_cast<int>(v.items.size()) + 68;
  l.help = helpWindow(listBottom, l.dialog.x0, l.dialog.x1, *item);
  if (const int top = l.help->dialogueTop; top != kelplay::dialogueTop) {
    // A top of 292 would end at 412; the lowered dialogue's end, 392, limits it, and the money
    // goes to 336.
    const int bottom = std::min(top + 120, loweredDialog.y1);
    l.dialog = screenRect{84, top, 556, bottom};
    l.balance = bottom - 56;
  }
  return l;
}

}  // namespace kelplay
