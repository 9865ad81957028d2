/*
 * Draws the open shop and collects, in a picture key, the values that the drawing depends on. draw
 * and picture both take the window places from layout and then branch alike: a message ends the
 * work early, then come the action list, the sell pages, and the goods with the gear table beside
 * them. Whatever changes on screen during a visit has to be added to the key under the same
 * conditions as it is drawn. Rows for the table come from compareGear on both paths, and nothing
 * here changes the view or the scenario.
 */
#include <algorithm>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "cmd/kelplay/ground/badge.h"
#include "cmd/kelplay/ground/gear_colours.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/shop/shop_screen.h"
#include "cmd/kelplay/text/text_draw.h"
#include "internal/base/utf8.h"
#include "internal/classic/badges.h"
#include "internal/kelmo/scenario.h"

namespace kelplay {

namespace {

constexpr char unchangedStat[] = "－";
// Three full-width characters take 48 of a stat column's 52 pixels, so neighbouring captions do
// not touch.
constexpr int captionLength = 3;
// The four stat columns, over which a badge and its word are centred.
constexpr int statColumnsWidth = 4 * compareStatWidth - badgeSize - badgeGap;

// Counts decoded characters, not bytes, so a multi-byte character is not split: four kana cut to
// three leave nine bytes. Shorter text comes back whole.
std::string firstCharacters(std::string_view text, int n) {
  size_t end = 0;
  for (int i = 0; i < n && end < text.size(); i++) end += base::DecodeRune(text.substr(end)).size;
  return std::string(text.substr(0, end));
}

}  // namespace

// The right edge stays at 540 and the window grows to the left. A text 64 pixels wide gets a frame
// from 444 to 540 and is drawn from 464 to 528.
void drawBalance(playSession& s, frameSurface& screen, std::string_view text, int top) {
  const menuColors colors = s.fieldMenuColors();
  const int w = textWidth(text);
  colors.frame(screen, screenRect{508 - w, top, 540, top + 40});
  drawText(s.drawing().font, screen, text, 528 - w, top + 12, colors.text);
}

// The cap keeps the amount within its six padded digits. Without a scenario the balance reads 0.
void drawTransactionBalance(playSession& s, frameSurface& screen, int top) {
  const std::uint32_t money = s.scenario() ? std::min<std::uint32_t>(s.scenario()->Money, 999999) : 0;
  drawBalance(s, screen, fmt::format("{:6d}{}", money, s.work().currency), top);
}

// The owned window, the table's first line and the picture key share this text, so they agree on
// the count.
std::string shopScreen::ownedText(int id) const {
  return fmt::format("持っている数 {:2d}", s_.scenario() ? owned(*s_.scenario(), id) : 0);
}

void shopScreen::drawOwned(frameSurface& screen, int id, point corner, const menuColors& colors) {
  const std::string text = ownedText(id);
  colors.frame(screen,
               screenRect{corner.x, corner.y, corner.x + textWidth(text) + 24, corner.y + ownedHeight});
  drawText(s_.drawing().font, screen, text, corner.x + 12, corner.y + 12, colors.text);
}

// A choice's value is also its table row, the last being the row for later. The result is not
// negative, so it cannot be mistaken for noWearer and the table is drawn with its cursor column.
int shopScreen::wearerRow() const {
  const wearerChoice& w = view_->wearer;
  return w.at >= 0 && w.at < static_cast<int>(w.choices.size()) ? w.choices[static_cast<size_t>(w.at)]
                                                                : static_cast<int>(w.choices.size());
}

void shopScreen::drawWearerChoice(frameSurface& screen, point corner, const menuColors& colors) {
  drawGearTable(screen, corner, view_->wearer.item, wearerRow(), shopTableFloor, colors);
}

// With noWearer this is a plain table, and nothing at all for an item without rows. With a chosen
// row it gains a cursor column on the left and the later row at the bottom.
void shopScreen::drawGearTable(frameSurface& screen, point corner, int id, int chosen, int floor,
                               const menuColors& colors) {
  const shopView& v = *view_;
  std::optional<messageFont>& font = s_.drawing().font;
  const int menuTicks = s_.cursors().menuTicks;
  const std::vector<gearRow> rows = v.compareGear(*s_.scenario(), id);
  const bool choosing = chosen != noWearer;
  int lines = rows.empty() ? 0 : static_cast<int>(rows.size()) + 1;
  if (choosing) lines++;
  // The owned line is added only if one more row and the 16 pixels of frame still end above the
  // floor. Five members from 52 with floor 240 reach 52 + 144 + 40 = 236 and keep it; the later
  // row makes that 260, so the wearer question goes without.
  const bool ownedLine = !rows.empty() && floor >= corner.y + menuLineHeight * lines + 40;
  if (ownedLine) lines++;
  if (lines == 0) return;
  const int indent = choosing ? compareCursorWidth : 0;
  const int inner = 12 + compareNameWidth + 4 * compareStatWidth + 12;
  colors.frame(screen, screenRect{corner.x, corner.y, corner.x + indent + inner,
                                  corner.y + menuLineHeight * lines + 16});
  if (choosing) {
    // A negative result means no cursor this frame. The offset 37 is 12 of padding, 24 to pass the
    // captions and 1 to sit on the text; an owned line pushes it one row further.
    const int shown = menuCursor(menuTicks, chosen);
    if (shown >= 0)
      drawMenuCursor(screen, corner.x + 13,
                     corner.y + 37 + menuLineHeight * shown + (ownedLine ? menuLineHeight : 0), colors.text);
  }
  if (rows.empty()) return;
  const int x = corner.x + indent + 12;
  auto column = [&](int c) { return corner.x + indent + 12 + compareNameWidth + compareStatWidth * c; };
  int y = corner.y + 12;
  if (ownedLine) {
    drawText(font, screen, ownedText(id), x, y, colors.text);
    y += menuLineHeight;
  }
  // compare can be read without a check because compareGear gives rows only when it is set.
  for (size_t c = 0; c < v.compare->stats.size(); c++)
    drawText(font, screen, firstCharacters(trimBlanks(v.compare->stats[c]), captionLength),
             column(static_cast<int>(c)), y, colors.text);
  for (const gearRow& row : rows) {
    y += menuLineHeight;
    drawText(font, screen, row.name, x, y, colors.text);
    if (row.fit == canWear) {
      for (size_t c = 0; c < row.change.size(); c++) {
        const int d = row.change[c];
        const int at = column(static_cast<int>(c));
        if (d == 0) {
          drawText(font, screen, unchangedStat, at, y, colors.text);
        } else {
          // The sign is always written and the number padded to four places, so 5 becomes "  +5".
          drawText(font, screen, fmt::format("{:+4d}", d), at, y, d > 0 ? betterColour : worseColour);
        }
      }
      continue;
    }
    const bool worn = row.fit == wearing;
    const std::string_view word = worn ? "装備中" : "装備できない";
    const base::Color colour = worn ? wornColour : barredColour;
    // A word 48 pixels wide leaves 184 - 48 = 136, so the badge starts 68 into the columns and the
    // word 24 after it.
    const int badgeX = column(0) + (statColumnsWidth - textWidth(word)) / 2;
    drawBadge(screen, worn ? classic::EquippedBadge : classic::BarredBadge, badgeX, y, colour);
    drawText(font, screen, word, badgeX + badgeSize + badgeGap, y, colour);
  }
  // y still stands on the last member's row, so this lands one row below it.
  if (choosing) drawText(font, screen, shopLaterLabel, x, y + menuLineHeight, colors.text);
}

void shopScreen::draw(frameSurface& screen) {
  const shopView& v = *view_;
  std::optional<messageFont>& font = s_.drawing().font;
  const int menuTicks = s_.cursors().menuTicks;
  const menuColors colors = s_.fieldMenuColors();
  const shopLayout l = layout();
  colors.frame(screen, l.dialog);
  drawTransactionBalance(s_, screen, l.balance);
  const int top = l.dialog.y0 + 12;
  auto line = [&](std::string_view text, int y) { drawText(font, screen, text, 96, y, colors.text); };
  // A message takes the place of the page, while the dialogue frame and the balance stay.
  if (!v.message.empty()) {
    line(v.message, top);
    return;
  }
  if (v.page == shopActions) {
    line(v.words.Greeting, top);
    drawMenuList(screen, font, choiceArea(shopActionLabels), shopActionLabels,
                 menuCursor(menuTicks, v.selected), colors);
    return;
  }
  const kelmo::StockItem* entry = v.underCursor();
  if (v.page == shopSell || v.page == shopConfirm) {
    if (v.items.empty()) {
      colors.frame(screen, l.stock);
    } else {
      drawStock(screen, font, l.stock, v.items, v.catalog, v.sellGrid, v.page == shopSell, menuTicks, colors);
    }
    // The table draws nothing for an item that is not equipment, so no check of the kind is needed
    // here.
    if (v.compare && entry)
      drawGearTable(screen, point{l.stock.x0, l.tableTop}, entry->ID, noWearer, l.floor, colors);
  }
  if (v.page == shopConfirm) {
    // The offer is what salePrice makes of the catalogue price, so an item listed at 25 shows 12.
    const std::uint32_t price = entry ? salePrice(v.item(entry->ID).Price) : 0;
    line(kelmo::Fill(v.words.Price, std::to_string(price)), top);
    line(v.words.Confirm, l.dialog.y0 + 36);
    drawMenuList(screen, font, choiceArea(shopAnswerLabels), shopAnswerLabels,
                 menuCursor(menuTicks, v.refusing ? 1 : 0), colors);
    return;
  }
  line(v.page == shopSell ? v.words.Sell : v.page == shopEquip ? shopWearerQuestion : v.words.Buy, top);
  if (l.help) {
    const screenRect a = l.help->area;
    s_.help().drawHelpLines(screen, l.help->lines, point{a.x0, a.y0}, a.x1 - a.x0, colors);
  }
  if (v.items.empty() || v.page == shopSell) return;

  // The list moves left if anything in it is equipment, not just the entry under the cursor, so it
  // does not jump as the cursor moves. From 26 the table beside it starts at 254 and ends at 614,
  // or at 630 with the cursor column.
  const int x0 = v.compare && v.sellsEquipment() ? 26 : 84;
  const int goods = static_cast<int>(v.items.size());
  colors.frame(screen, screenRect{x0, 52, x0 + shopListWidth, 68 + menuLineHeight * goods});
  // During the wearer question the list marks the bought piece directly, and menuCursor serves the
  // table instead.
  const int cursor = v.page == shopBuy ? menuCursor(menuTicks, v.selected) : v.selected;
  for (int i = 0; i < goods; i++) {
    const kelmo::Item& item = v.item(v.items[static_cast<size_t>(i)].ID);
    const int y = 64 + menuLineHeight * i;
    if (i == cursor) drawMenuCursor(screen, x0 + 13, y + 1, colors.text);
    drawText(font, screen, item.Name, x0 + 28, y, colors.text);
    drawText(font, screen, fmt::format("{:6d}", item.Price), x0 + 156, y, colors.text);
  }
  const point beside{x0 + shopListWidth + shopListMargin, 52};
  const int shown = v.page == shopEquip ? v.wearer.item : entry ? entry->ID : -1;
  // Equipment has its owned count inside the table, so this window is for other goods only.
  if (v.compare && shown >= 0 && !v.item(shown).IsEquipment()) drawOwned(screen, shown, beside, colors);
  if (v.page == shopEquip) {
    drawWearerChoice(screen, beside, colors);
  } else if (v.compare && entry) {
    drawGearTable(screen, beside, entry->ID, noWearer, shopTableFloor, colors);
  }
}

// Mirrors drawGearTable's inputs. The row count goes in before the early return, so an item
// without a table differs from one with it; the owned text is added even where the table has no
// room for that line.
void shopScreen::gearPicture(pictureKey& key, int id, int chosen) const {
  if (chosen != noWearer) key.add(menuCursor(s_.cursors().menuTicks, chosen));
  const std::vector<gearRow> rows = view_->compareGear(*s_.scenario(), id);
  key.add(rows.size());
  if (rows.empty()) return;
  key.add(ownedText(id));
  for (const gearRow& row : rows) {
    key.add(row.name);
    key.add(row.fit);
    for (int d : row.change) key.add(d);
  }
}

// Names, prices and wording are set when the shop opens and do not change during the visit, so the
// key leaves them out.
void shopScreen::picture(pictureKey& key) {
  const shopView& v = *view_;
  const int menuTicks = s_.cursors().menuTicks;
  key.add(opened_);
  const menuColors colors = s_.fieldMenuColors();
  for (base::Color c : {colors.background, colors.interior, colors.text}) key.add(c);
  const shopLayout l = layout();
  auto addRect = [&](screenRect r) {
    for (int n : {r.x0, r.y0, r.x1, r.y1}) key.add(n);
  };
  addRect(l.dialog);
  key.add(l.balance);
  // Capped as in drawTransactionBalance, so money that changes only above the cap leaves the key
  // as it was.
  key.add(s_.scenario() ? std::min<std::uint32_t>(s_.scenario()->Money, 999999) : 0);
  key.add(s_.work().currency);
  key.add(v.message);
  if (!v.message.empty()) return;
  key.add(v.page);
  if (v.page == shopActions) {
    key.add(menuCursor(menuTicks, v.selected));
    return;
  }
  const kelmo::StockItem* entry = v.underCursor();
  key.add(entry ? entry->ID : -1);
  key.add(v.items.size());
  for (const kelmo::StockItem& e : v.items) {
    key.add(e.ID);
    key.add(e.Quantity);
  }
  if (v.page == shopSell || v.page == shopConfirm) {
    addRect(l.stock);
    key.add(v.sellGrid.selected);
    key.add(v.sellGrid.firstColumn);
    // The cursor is keyed by its place relative to the first visible entry, and only on the sell
    // page, since the confirmation draws the grid without an active cursor.
    if (v.page == shopSell) key.add(menuCursor(menuTicks, v.sellGrid.selected - v.sellGrid.first()));
    key.add(l.tableTop);
    key.add(l.floor);
    if (v.compare && entry) gearPicture(key, entry->ID, noWearer);
  }
  if (v.page == shopConfirm) {
    key.add(menuCursor(menuTicks, v.refusing ? 1 : 0));
    return;
  }
  // The presence of help is keyed separately from its area and lines, so a frame with help and one
  // without differ from this value on.
  key.add(l.help.has_value());
  if (l.help) {
    addRect(l.help->area);
    for (const std::string& line : l.help->lines) key.add(line);
  }
  if (v.items.empty() || v.page == shopSell) return;
  key.add(v.page == shopBuy ? menuCursor(menuTicks, v.selected) : v.selected);
  const int shown = v.page == shopEquip ? v.wearer.item : entry ? entry->ID : -1;
  if (v.compare && shown >= 0 && !v.item(shown).IsEquipment()) key.add(ownedText(shown));
  if (v.page == shopEquip) {
    // Uses the same row as drawWearerChoice, so moving between members changes the key along with
    // the table.
    gearPicture(key, v.wearer.item, wearerRow());
  } else if (v.compare && entry) {
    gearPicture(key, entry->ID, noWearer);
  }
}

}  // namespace kelplay
