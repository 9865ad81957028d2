/*
 * Runs the shop and inn dialogues on the logic task and changes the party's gold, stock and
 * members as they go. shop loads the goods, then alternates between its menu and buy or sell until
 * cancelled. sell picks through chooseItem and chooseFromStock, which keep the last place in
 * menus. With shopComfort on, hooks add comparison and help windows, and shop puts the window
 * stack back afterwards.
 */
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "internal/classic/logic_task.h"
#include "internal/classic/shop_room.h"

namespace classic {

// Fills goods and lines in step, so a menu index is valid for both. The first id from noItem up
// ends the list, and ids after it are dropped even if they are real items.
void shopRoom::stock(base::ByteView offered, std::span<const Item> items) {
  goods.clear();
  lines.clear();
  for (std::uint8_t id : offered) {
    if (id >= noItem) break;
    const Item& item = items[id];
    goods.push_back(id);
    // 18 columns of name and 4 of price make the width of 22 that buy gives its menu.
    lines.push_back(padText(item.Name(), 18) + fmt::format("{:4d}", item.Price()));
  }
}

void logicTask::shop(base::ByteView goods) {
  shopping.stock(goods, partyRules.items());
  for (;;) {
    windowPtr w = openWindow(22, 7, 38, 10);
    int chosen = choose(
        *w,
        classic::menu{
            .items = {"品物を買う", "持物を売る"}, .width = 10, .columns = 1, .rows = 2, .x = 24, .y = 8});
    if (chosen == menuCancelled) return;
    // The same window objects, so the comparison's changes to them stay.
    std::vector<windowPtr> before = windowing.stack();
    if (chosen == 0)
      buy(shopping.ids(), shopping.entries(), w);
    else
      sell();
    // Returns the stack to its state before buy or sell, which also brings back the choice window
    // that comfortBuying withdraws when gear is on sale.
    if (comforts.shopComfort) windowing.restore(std::move(before));
    frame();
  }
}

void logicTask::buy(std::span<const int> ids, std::span<const std::string> entries,
                    const windowPtr& menuWindow) {
  // Leaves before a window or hook exists, so nothing has to be undone.
  if (ids.empty()) return;
  int count = static_cast<int>(ids.size());
  // Entries start on row 8 inside the frame: three goods fill rows 8 to 10 and the bottom edge is
  // 11.
  windowPtr list = openWindow(28, 7, 54, 8 + count);
  buyingHooks hooks;
  if (comforts.shopComfort) hooks = comfortBuying(ids, list, menuWindow);
  // Takes the help away before a message is printed. Without shopComfort the hooks are empty, so
  // each is tested before it is called.
  auto say = [&](std::string_view text) {
    if (hooks.quiet) hooks.quiet();
    print(text);
  };
  int line = 0;
  for (;;) {
    clearMessage();
    showGold();
    int chosen = choose(*list, classic::menu{.items = {entries.begin(), entries.end()},
                                             .width = 22,
                                             .columns = 1,
                                             .rows = count,
                                             .x = list->Left + 2,
                                             .y = 8,
                                             .initial = line,
                                             .show = hooks.show});
    if (chosen == menuCancelled) {
      if (hooks.done) hooks.done();
      return;
    }
    // Kept across rounds, so the cursor returns to the entry just chosen.
    line = chosen;
    int id = ids[static_cast<std::size_t>(line)];
    int price = item(id).Price();
    // The order matters: addItem already changes the stock, so gold is tested before it, and the
    // price is taken only once the item has found room.
    if (State.Gold < price) {
      say("お金が足りません。_");
    } else if (!State.addItem(id)) {
      say("持物がいっぱいです。_");
    } else {
      // The stock has just grown, so the owned count and the table are redrawn before the message.
      if (hooks.show) hooks.show(line);
      say(item(id).Name() + "を購入しました_");
      State.addGold(-price);
      if (comforts.shopComfort) offerEquip(hooks.table, id);
    }
    frame();
  }
}

void logicTask::sell() {
  for (;;) {
    clearMessage();
    showGold();
    auto [id, picked] = chooseItem();
    if (!picked) return;
    // Items with price 0 cannot be sold; the player picks again until one has a price or the
    // choice is cancelled.
    while (item(id).Price() == 0) {
      print("この品物は買い取れません。_");
      frame();
      std::tie(id, picked) = chooseItem();
      if (!picked) return;
    }
    int price = item(id).Price();
    // Half the price, rounded down: 5 brings 2. A price of 1 would round to 0, so it brings 1.
    int offer = price == 1 ? 1 : price / 2;
    print(fmt::format("ひとつ{} になります。#よろしいですか？#", offer));
    if (yesNo(34, 7)) {
      State.addGold(offer);
      State.removeItem(id);
      print(item(id).Name() + "を売りました_");
    }
    frame();
  }
}

// The bool tells a cancel from item 0, which is a real id.
std::pair<int, bool> logicTask::chooseFromStock(const stockPage& page) {
  const rectangle& r = page.window;
  windowPtr w = openWindow(r.x0, r.y0, r.x1, r.y1);
  int first = menus.stockFirst(10);
  int place = menus.stockPlace(10);
  auto held = [&](int at) { return State.Items[static_cast<std::size_t>(at)]; };
  std::function<void(int)> show;
  // The list works with slots, but the page's hook expects an item id; for an empty slot that id
  // is noItem or above, and the hook must cope with it.
  if (page.show) show = [&](int at) { page.show(held(at)); };
  // Ten entries show at once, but the title counts in fives: a first entry of 5 is page 2.
  int slot = choosePaged(
      *w,
      classic::menu{
          .width = 22, .columns = 2, .rows = 5, .x = page.entries.x, .y = page.entries.y, .paging = true},
      first, place, 5, stockSize,
      [&] { w->put(page.title.x, page.title.y, fmt::format("← Page {:<2}→", first / 5 + 1)); },
      [&](int at) {
        std::string entry;
        if (held(at) < noItem)
          entry = padText(item(held(at)).Name(), 16) +
                  fmt::format(" ×{:2d}", State.Counts[static_cast<std::size_t>(at)]);
        return padText(entry, 22);
      },
      [&](int at) { return held(at) < noItem; }, show);
  if (slot < 0) return {0, false};
  menus.choseStock(slot);
  return {held(slot), true};
}

std::pair<int, bool> logicTask::chooseItem() {
  helpHooks hooks;
  if (comforts.shopComfort) hooks = comfortSelling();
  auto chosen = chooseFromStock(
      stockPage{.window = {12, 7, 67, 12}, .title = {15, 7}, .entries = {13, 8}, .show = hooks.show});
  // Runs after a cancel too, because it puts back the message window the callers print to.
  if (hooks.done) hooks.done();
  return chosen;
}

void logicTask::inn(int price) {
  // A price of 0 skips the question, the music and the fade and goes straight to the recovery.
  if (price > 0) {
    openMessage();
    print(fmt::format("#宿泊料金は{} です。泊まりますか？", price));
    if (!askEvent()) return;
    if (State.Gold < price) {
      openMessage();
      clearMessage();
      print("お金が足りません。_");
      return;
    }
    State.addGold(-price);
    song(restSong);
    fadeTo(1, 15);
    delay(3000);
    fadeTo(15, 0);
    playSong();
  }
  // A living member who is poisoned or paralysed recovers nothing, while one without HP is filled
  // up whatever the status. The maxima are written as well, so a lowered maximum returns to its
  // limit.
  for (int slot = 0; slot < partySize; ++slot) {
    Member* m = State.member(slot);
    if (m == nullptr) continue;
    // The status byte is never touched, so the dead rise still poisoned or paralysed.
    if (m->HP() > 0 && (m->Status() & (Poisoned | Paralyzed)) != 0) continue;
    m->setWord(memberHP, m->hpLimit());
    m->setWord(memberMaxHP, m->hpLimit());
    m->setWord(memberMP, m->mpLimit());
    m->setWord(memberMaxMP, m->mpLimit());
  }
}

}  // namespace classic
