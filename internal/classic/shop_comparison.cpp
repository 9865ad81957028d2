/*
 * Works out what a piece of gear would do for each party member, shows it as a table and offers to
 * put a purchase on. compareGear makes the rows, showComparison writes them into a window, and
 * askWearer turns that same window into a menu. comfortBuying and comfortSelling wrap this in
 * hooks for the shop's lists; the hooks hold their windows by shared pointer, so calls from
 * different moments act on the same ones.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "internal/classic/badges.h"
#include "internal/classic/logic_task.h"

namespace classic {

namespace {

bool isGear(const Item& item) { return item.Kind() >= weaponKind && item.Kind() <= ringKind; }

constexpr const char* later = "装備はメニューから行えます_";

}  // namespace

windowPtr windowOver(rectangle area) {
  return std::make_shared<Window>(
      Window{.Left = area.x0, .Top = area.y0, .Right = area.x1, .Bottom = area.y1});
}

// Adds up all slots with this id. Gear being worn is in the members' own bytes and is not counted.
int logicTask::owned(int id) const {
  int count = 0;
  for (std::size_t i = 0; i < State.Items.size(); ++i) {
    if (State.Items[i] == id) count += State.Counts[i];
  }
  return count;
}

// Rows follow party order but skip empty slots, so a row's index can differ from its slot; callers
// must use place to reach the member.
std::vector<gearRow> logicTask::compareGear(int id) const {
  std::vector<gearRow> rows;
  // An id past the table is no piece at all, though item() would read one of the records.
  if (id < 0 || id >= noItem || !isGear(item(id))) return rows;
  // Gear kinds run in the order of the members' gear bytes, so kind 1 is the byte at memberGear
  // itself.
  int place = item(id).Kind() - 1;
  for (int slot = 0; slot < partySize; ++slot) {
    const Member* m = State.member(slot);
    if (m == nullptr) continue;
    gearRow row{.place = slot, .name = trimName(m->Name())};
    // Wearing it already comes before the question of who may. The wearers bit goes by member
    // number, not slot: member 2 standing in slot 0 is tested on bit 2.
    if (m->bytes[static_cast<std::size_t>(memberGear + place)] == id) {
      row.fit = wearing;
    } else if (((item(id).wearers() >> State.Party[static_cast<std::size_t>(slot)]) & 1) != 0) {
      // The piece is tried on a copy, so the real member stays as it is while the ability is
      // computed again.
      Member worn = *m;
      worn.bytes[static_cast<std::size_t>(memberGear + place)] = static_cast<std::uint8_t>(id);
      row.fit = canWear;
      row.before = gearAbility(*m, place).second;
      row.after = gearAbility(worn, place).second;
      row.bare = bareAbility(*m, place);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Returns false and leaves the window without texts when there is nothing to compare.
bool logicTask::showComparison(Window& window, int id) const {
  window.Texts.clear();
  int left = window.Left, top = window.Top;
  std::vector<gearRow> rows = compareGear(id);
  if (rows.empty()) return false;
  // The label depends on the kind of gear, so the first row's member serves for all; compareGear
  // only lists filled slots.
  window.put(left + 3, top, gearAbility(*State.member(rows[0].place), item(id).Kind() - 1).first);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const gearRow& row = rows[i];
    int line = top + 1 + static_cast<int>(i);
    window.put(left + 3, line, row.name);
    auto add = [&](int column, std::string value, Mark mark, const badge* picture = nullptr) {
      window.Texts.push_back(
          Text{.Column = column, .Line = line, .Value = std::move(value), .Mark = mark, .Badge = picture});
    };
    switch (row.fit) {
      case cannotWear:
        add(left + 21, "\u3000", Barred, &BarredBadge);
        add(left + 24, "装備できない", Barred);
        break;
      case wearing:
        add(left + 24, "\u3000", Worn, &EquippedBadge);
        add(left + 27, "装備中", Worn);
        break;
      case canWear: {
        add(left + 20, fmt::format("{:4d}({:4d})→{:4d}", row.before, row.bare, row.after), Plain);
        // From 12 to 15 shows +3 as Better and the reverse -3 as Worse; no change shows a dash.
        int change = row.after - row.before;
        if (change == 0)
          add(left + 40, "－", Plain);
        else
          add(left + 38, fmt::format("{:+5d}", change), change > 0 ? Better : Worse);
        break;
      }
    }
  }
  return true;
}

// Has to run for items that are not gear as well, since that is what removes the table of the
// entry before.
void logicTask::showGearTable(const windowPtr& table, int id) {
  if (showComparison(*table, id))
    overlayWindow(table);
  else
    withdrawWindow(table);
}

void logicTask::showGearOrHelp(const windowPtr& table, const windowPtr& help, int id) {
  showGearTable(table, id);
  // The range test comes first because item() must not be asked about an id past the table. Gear
  // has the table instead of a help text.
  if (id < 0 || id >= noItem || isGear(item(id)))
    withdrawWindow(help);
  else
    showLines(help, itemEffect(id), true);
}

void logicTask::showOwned(Window& window, int id) const {
  window.Texts.clear();
  window.put(window.Left + 3, window.Bottom, fmt::format("持っている数 {:2d}", owned(id)));
}

// An empty result means nobody could put the piece on and no question was asked; otherwise it is
// the message to print.
std::string logicTask::askWearer(Window& window, int id) {
  std::vector<gearRow> rows = compareGear(id);
  if (std::none_of(rows.begin(), rows.end(), [](const gearRow& r) { return r.fit == canWear; })) return {};
  // Never waits, so it also runs while the quit signal unwinds the offer.
  struct restore {
    Window& window;
    int bottom;
    ~restore() {
      window.Cursor = nullptr;
      window.Bottom = bottom;
    }
  } guard{window, window.Bottom};
  int last = static_cast<int>(rows.size());  // "あとで"
  showGold();
  showComparison(window, id);
  window.put(window.Left + 3, window.Top + last + 1, "あとで");
  window.Bottom = std::max(window.Bottom, window.Top + last + 1);
  clearMessage();
  print("誰が装備しますか？");
  auto cursor = std::make_shared<Cursor>(Cursor{.Column = window.Left + 1, .Shown = true});
  window.Cursor = cursor;
  // Starts on the last entry, so a hasty confirm equips nothing.
  int entry = last;
  int movedAt = clock;
  int pending = waitReleaseOrPress(true);
  for (;;) {
    cursor->Line = window.Top + 1 + entry;
    // Counting from the last move makes the cursor visible right after each step, then blinking.
    cursor->Shown = (clock - movedAt) / animationUpdates % 2 == 0;
    // A key caught while waiting is used once, before new input is read.
    int key = pending != 0 ? std::exchange(pending, 0) : input.key();
    if (key == cancelKey) {
      effect(cancelEffect);
      clearMessage();
      return later;
    }
    if (key == confirmKey) {
      if (entry == last) {
        effect(confirmEffect);
        clearMessage();
        return later;
      }
      const gearRow& row = rows[static_cast<std::size_t>(entry)];
      if (row.fit == canWear) {
        effect(confirmEffect);
        clearMessage();
        return wear(row.place, id) ? "装備しました_" : "持物がいっぱいです！_";
      }
      // The chosen member cannot wear the piece or already does. The frame step lets time pass;
      // without it the loop would spin on the same key.
      frame();
      continue;
    }
    auto direction = input.direction();
    if (direction == North || direction == South) {
      effect(cursorEffect);
      // Wraps at both ends. With three members last is 3: up from 0 gives 3, and down from 3 gives
      // 4 % 4 = 0.
      entry = (entry + (direction == North ? last : 1)) % (last + 1);
      movedAt = clock;
      pending = waitReleaseOrPress(false);
      continue;
    }
    frame();
  }
}

void logicTask::fitComparison(Window& table) const {
  int members = 0;
  for (int slot = 0; slot < partySize; ++slot) members += State.member(slot) != nullptr ? 1 : 0;
  // The top line holds the label and each member takes one line below it.
  table.Bottom = table.Top + members;
}

void logicTask::placeBuying(Window& list, bool gear) const {
  // Moves by the distance still missing, so repeated calls change nothing. Texts hold absolute
  // columns and must move along.
  int by = (gear ? listAsideColumn : listColumn) - list.Left;
  list.Left += by;
  list.Right += by;
  for (Text& text : list.Texts) text.Column += by;
}

buyingHooks logicTask::comfortBuying(std::span<const int> goods, const windowPtr& list,
                                     const windowPtr& choice) {
  // The show hook is called after this method returns, so it keeps its own copy of the ids rather
  // than the span.
  std::vector<int> ids(goods.begin(), goods.end());
  bool gear = std::any_of(ids.begin(), ids.end(), [&](int id) { return isGear(item(id)); });
  windowPtr table = windowOver(buyingComparison);
  fitComparison(*table);
  windowPtr help = windowOver(gear ? buyingHelpAside : shopHelpAbove);
  windowPtr owned = windowOver(buyingOwned);
  if (gear) withdrawWindow(choice);
  overlayWindow(owned);
  buyingHooks comfort;
  comfort.table = table;
  comfort.show = [this, ids, list, table, help, owned, gear](int index) {
    if (index < 0 || index >= static_cast<int>(ids.size())) return;
    int id = ids[static_cast<std::size_t>(index)];
    placeBuying(*list, gear);
    rectangle place = gear ? buyingOwned : buyingOwnedAbove;
    owned->Left = place.x0;
    owned->Top = place.y0;
    owned->Right = place.x1;
    owned->Bottom = place.y1;
    showOwned(*owned, id);
    showGearOrHelp(table, help, id);
  };
  // Only the help goes; the table stays up for the offer that may follow a purchase.
  comfort.quiet = [this, help] { withdrawWindow(help); };
  comfort.done = [this, owned, table, help] {
    withdrawWindow(owned);
    withdrawWindow(table);
    withdrawWindow(help);
  };
  return comfort;
}

helpHooks logicTask::comfortSelling() {
  windowPtr table = windowOver(sellingComparison);
  fitComparison(*table);
  windowPtr help = windowOver(shopHelpAbove);
  windowPtr away;
  std::size_t at = 0;
  // Takes the message window off the stack while the list is open and remembers its depth. If
  // there is none on the stack, away stays null and done puts nothing back.
  if (auto place = windowing.placeOf(windowing.message().window); windowing.message().window && place) {
    away = windowing.message().window;
    at = *place;
    withdrawWindow(away);
  }
  return {[this, table, help](int id) {
            // The stock lists show any id from noItem up as an empty entry.
            if (id < 0 || id >= noItem) {
              withdrawWindow(table);
              withdrawWindow(help);
            } else {
              showGearOrHelp(table, help, id);
            }
          },
          [this, table, help, away, at] {
            withdrawWindow(table);
            withdrawWindow(help);
            // Goes back to its former depth, not on top of the windows above it.
            if (away) windowing.insert(at, away);
          }};
}

void logicTask::offerEquip(const windowPtr& window, int id) {
  std::string text = askWearer(*window, id);
  if (!text.empty()) print(text);
}

}  // namespace classic
