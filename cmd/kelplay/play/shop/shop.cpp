/*
 * Runs a shop visit. open builds the view from the catalogue and the scenario's shop request,
 * update feeds it one frame of buttons at a time, and leave drops view and request and lets the
 * event go on. The view's page decides who handles the buttons: a sale passes from the sell grid
 * to the confirmation and back, a purchase from the goods to the wearer question when a comparison
 * was loaded. Money, inventory and worn gear belong to the scenario, so the view copies the
 * inventory afresh after a sale. The layout functions place the windows from the same view.
 */
#include "cmd/kelplay/play/shop/shop.h"

#include <algorithm>
#include <utility>

#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/shop/shop_screen.h"
#include "internal/base/strings.h"
#include "internal/kelmo/scenario.h"

namespace kelplay {

using namespace controls;

namespace {

// Names keep the order of the loaded party, because compareGear uses a name's index as the member
// index. Captions are copied up to the shorter of the two lists, so missing ones stay empty.
base::Result<shopCompare> openCompare(const playSession& s) {
  BASE_ASSIGN_OR_RETURN(std::vector<kelmo::Fighter> party, s.scenario()->LoadParty(*s.work().data));
  shopCompare c;
  for (const kelmo::Fighter& f : party) c.names.push_back(base::TrimBlanks(f.Name));
  const kelmo::MenuWords words = kelmo::LoadMenuWords(s.work().data.get());
  for (size_t i = 0; i < c.stats.size() && i < words.Stats.size(); i++) c.stats[i] = words.Stats[i];
  return c;
}

}  // namespace

std::string trimBlanks(std::string_view text) { return base::TrimBlanks(text); }

std::uint32_t salePrice(std::uint32_t price) { return std::max<std::uint32_t>(price / 2, 1); }

// Entries with the same id add up, and an item without an entry gives 0.
int owned(const kelmo::Scenario& scenario, int id) {
  int n = 0;
  for (const kelmo::StockItem& e : scenario.Inventory())
    if (e.ID == id) n += e.Quantity;
  return n;
}

// The request is dropped before the event advances, so one made while it advances is not wiped.
// The reset destroys the view, so callers must not use a reference into it afterwards.
void shopScreen::leave() {
  view_.reset();
  s_.scenario()->Shop.reset();
  s_.advanceEvent(false);
}

base::Status shopScreen::open() {
  playSession& s = s_;
  BASE_ASSIGN_OR_RETURN(std::vector<kelmo::Item> catalog, kelmo::LoadItems(*s.work().data));
  // Everything is gathered in a local view and handed to show at the end, so an early error return
  // shows no half-filled shop.
  shopView v;
  v.catalog = std::move(catalog);
  v.words = kelmo::LoadShopWords(s.work().data.get());
  v.sellGrid = s.cursors().lists.items;
  if (s.work().extensions.ShopComfort) {
    auto compare = openCompare(s);
    if (compare) {
      v.compare = std::move(*compare);
    } else {
      // An unreadable party costs only the comparison; the shop still opens.
      s.report().notice = shopPartyUnread;
      *s.report().errors << compare.error().Message() << '\n';
    }
  }
  if (!s.scenario()->Shop) return base::Error::New("no shop was asked for");
  const kelmo::ShopRequest& request = *s.scenario()->Shop;
  // SellOnly is tested first and so wins over AcceptsSales. A shop that does both keeps the
  // default page, the action list.
  if (request.SellOnly) {
    v.openList(*s.scenario(), shopSell);
  } else if (!request.AcceptsSales) {
    v.openList(*s.scenario(), shopBuy);
  }
  show(std::move(v));
  return {};
}

base::Status shopScreen::update(const frameInput& input) {
  playSession& s = s_;
  const Buttons pressed = input.pressed;
  shopView& v = *view_;
  kelmo::Scenario& scenario = *s.scenario();
  // A message holds back the page beneath it, and the press that clears it does nothing else.
  // After a purchase the page may already be shopEquip, whose question then waits for the message
  // to go.
  if (!v.message.empty()) {
    if (pressed & textAdvance) v.message.clear();
    return {};
  }
  if (v.page == shopConfirm) {
    v.answer(scenario, pressed);
    return {};
  }
  if (v.page == shopEquip) {
    v.chooseWearer(scenario, pressed);
    return {};
  }
  if (pressed & (Cancel | Menu)) {
    // Only a shop that both buys and sells has an action list to return to; from the others Cancel
    // leaves at once.
    const bool actions = scenario.Shop && scenario.Shop->AcceptsSales && !scenario.Shop->SellOnly;
    if (actions && v.page != shopActions) {
      v.page = shopActions;
      v.selected = 0;
    } else {
      leave();
    }
    return {};
  }
  const int length = static_cast<int>(v.items.size());
  if (v.page == shopSell) {
    // The grid moves before Confirm is looked at, so a frame with both acts on the new entry. The
    // session's cursors keep a copy, from which open restores the place on the next visit.
    v.sellGrid.update(length, pressed);
    s.cursors().lists.items = v.sellGrid;
    if ((pressed & Confirm) && v.sellGrid.onEntry(length)) {
      // An item priced 0 is refused here and does not reach the confirmation.
      if (v.item(v.items[static_cast<size_t>(v.sellGrid.selected)].ID).Price > 0) {
        v.page = shopConfirm;
        v.refusing = false;
      } else {
        v.message = v.words.Refused;
      }
    }
    return {};
  }
  const int n = v.page == shopActions ? static_cast<int>(shopActionLabels.size()) : length;
  // An empty goods list has no row to cycle through or to index below.
  if (n == 0) return {};
  cycleMenuRow(v.selected, n, pressed);
  if (!(pressed & Confirm)) return {};
  if (v.page == shopActions) {
    if (v.selected == 0) {
      v.openList(scenario, shopBuy);
    } else if (v.selected == 1) {
      v.openList(scenario, shopSell);
    } else {
      leave();
    }
    return {};
  }
  const int id = v.items[static_cast<size_t>(v.selected)].ID;
  const kelmo::Item& item = v.item(id);
  // Money equal to the price is enough. The wearer question is offered only after BuyItem has
  // succeeded.
  if (item.Price > scenario.Money) {
    v.message = v.words.Poor;
  } else if (scenario.BuyItem(id, item.Price)) {
    v.message = kelmo::Fill(v.words.Bought, item.Name);
    if (v.compare) v.offerEquip(scenario, id);
  } else {
    v.message = v.words.Full;
  }
  return {};
}

// sellGrid is left alone, so the sell cursor keeps its place when the list is rebuilt after a
// sale. Goods get quantity 0, and stock ids that are noItem or have no name in the catalogue are
// skipped.
void shopView::openList(const kelmo::Scenario& scenario, shopPage to) {
  page = to;
  selected = 0;
  items.clear();
  if (to != shopBuy) {
    items = scenario.Inventory();
    return;
  }
  if (!scenario.Shop) return;
  for (std::uint8_t id : scenario.Shop->Stock)
    if (id != kelmo::noItem && !item(id).Name.empty()) items.push_back(kelmo::StockItem{id, 0});
}

void shopView::answer(kelmo::Scenario& scenario, Buttons pressed) {
  // The toggle comes first, so Down and Confirm in one frame answer with the row just moved to.
  // Cancel beats Confirm.
  if (pressed & (Up | Down)) refusing = !refusing;
  if (pressed & (Cancel | Menu)) {
    page = shopSell;
    return;
  }
  if (!(pressed & Confirm)) return;
  page = shopSell;
  if (refusing || !sellGrid.onEntry(static_cast<int>(items.size()))) return;
  const int id = items[static_cast<size_t>(sellGrid.selected)].ID;
  if (!scenario.SellItem(id, item(id).Price)) return;
  message = kelmo::Fill(words.Sold, item(id).Name);
  openList(scenario, shopSell);
}

const kelmo::StockItem* shopView::underCursor() const {
  const int at = page == shopSell || page == shopConfirm ? sellGrid.selected : selected;
  // The action list's rows are not goods, though items can still hold an earlier list there. The
  // bounds check also covers a grid cursor left past the end after a sale has shortened the list.
  if (page == shopActions || at < 0 || at >= static_cast<int>(items.size())) return nullptr;
  return &items[static_cast<size_t>(at)];
}

bool shopView::sellsEquipment() const {
  return std::any_of(items.begin(), items.end(),
                     [&](const kelmo::StockItem& e) { return item(e.ID).IsEquipment(); });
}

std::vector<gearRow> shopView::compareGear(const kelmo::Scenario& scenario, int id) const {
  const kelmo::Item& piece = item(id);
  if (!compare || !piece.IsEquipment()) return {};
  const int slot = piece.EquipmentSlot();
  std::vector<gearRow> rows;
  for (size_t i = 0; i < compare->names.size(); i++) {
    const int member = static_cast<int>(i);
    gearRow row{compare->names[i]};
    // Wearing is tested before fitness, so a member who has the piece on is not offered it again.
    if (scenario.PartyMemberDetails(member).Equipment[static_cast<size_t>(slot)] == id) {
      row.fit = wearing;
    } else if (scenario.CanEquipItem(piece, member)) {
      row.fit = canWear;
      row.change = scenario.EquipmentChange(member, slot, id, catalog);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void shopView::offerEquip(const kelmo::Scenario& scenario, int id) {
  const std::vector<gearRow> rows = compareGear(scenario, id);
  if (std::none_of(rows.begin(), rows.end(), [](const gearRow& r) { return r.fit == canWear; })) return;
  page = shopEquip;
  // With three members the choices are 0, 1, 2 and 3, and the cursor starts on 3, so a hasty
  // Confirm equips nobody.
  wearer = wearerChoice{static_cast<std::uint8_t>(id), {}, static_cast<int>(rows.size())};
  for (int i = 0; i <= static_cast<int>(rows.size()); i++) wearer.choices.push_back(i);
}

void shopView::chooseWearer(kelmo::Scenario& scenario, Buttons pressed) {
  const int k = static_cast<int>(wearer.choices.size());
  if (k == 0) {
    page = shopBuy;
    return;
  }
  if (pressed & Up) {
    // Adding k - 1 keeps the remainder from going negative: with six choices, Up from 0 gives 5.
    wearer.at = (wearer.at + k - 1) % k;
  } else if (pressed & Down) {
    wearer.at = (wearer.at + 1) % k;
  } else if (pressed & (Cancel | Menu)) {
    page = shopBuy;
    message = shopEquipLater;
  } else if (pressed & Confirm) {
    const int member = wearer.choices[static_cast<size_t>(wearer.at)];
    const std::vector<gearRow> rows = compareGear(scenario, wearer.item);
    const bool later = member >= static_cast<int>(rows.size());
    // Confirm on a member who cannot take the piece leaves the question open without a message.
    if (!later && rows[static_cast<size_t>(member)].fit != canWear) return;
    page = shopBuy;
    if (later) {
      message = shopEquipLater;
    } else {
      message = scenario.EquipItem(wearer.item, catalog, member) ? shopEquipped : words.Full;
    }
  }
}

const kelmo::Item* shopView::helpItem() const {
  if (page != shopBuy && page != shopSell) return nullptr;
  const kelmo::StockItem* e = underCursor();
  if (!e) return nullptr;
  const kelmo::Item& i = item(e->ID);
  // With a comparison, equipment shows its gear table instead of help.
  if (compare && i.IsEquipment()) return nullptr;
  return &i;
}

std::pair<screenRect, int> shopHelpArea(int left, int right, int listBottom, int lines) {
  const int h = menuLineHeight * lines;
  int top = std::max(listBottom + h + 32, kelplay::dialogueTop);
  int gap = shopHelpGap;
  if (top > loweredDialog.y0) {
    // The space left over is split above and below the help. For two lines under a list ending at
    // 236, (308 - 16 - 236 - 48) / 2 = 4, so the window spans 240 to 304.
    gap = std::clamp((loweredDialog.y0 - 16 - listBottom - h) / 2, shopHelpLeast, shopHelpGap);
    top = loweredDialog.y0;
  }
  return {screenRect{left, listBottom + gap, right, listBottom + gap + h + 16}, top};
}

shopLayout shopScreen::layout() const {
  shopLayout l;
  const shopView& v = *view_;
  const kelmo::StockItem* e = v.underCursor();
  const bool onGrid = v.page == shopSell || v.page == shopConfirm;
  if (v.compare && onGrid && e && !v.compareGear(*s_.scenario(), e->ID).empty()) {
    l.dialog = loweredDialog;
    l.balance = 346;
    l.floor = 304;
    // The stock window rises and the gap below it shrinks until the table fits above the floor; a table
    // that still does not fit drops its owned row.
    const int members = static_cast<int>(v.compare->names.size());
    int cut = 0, gap = 12;
    for (int lines : {members + 2, members + 1}) {
      // 124 is the room for rows below the table's usual top: 304 - 152 - 12 - 16. Four members
      // need six rows, 144 pixels, which is 20 too many: the stock rises by 12, the gap falls from
      // 12 to 4, and the table ends exactly at 304. This must agree with drawGearTable, which
      // decides on the owned row by itself.
      const int over = std::max(0, menuLineHeight * lines - 124);
      cut = std::min(over, 12);
      gap = std::max(12 + cut - over, 4);
      if (152 - cut + gap + menuLineHeight * lines + 16 <= l.floor) break;
    }
    l.stock = screenRect{148, 16 - cut, 556, 152 - cut};
    l.tableTop = 152 - cut + gap;
    return l;
  }
  return withHelp(std::move(l));
}

}  // namespace kelplay
