/*
 * Runs the item menu: itemMenu loops over picking a stock slot, choosing to use or throw away, and
 * acting on the choice. Using goes through useItem, which prints the outcome and takes a unit
 * through consume when the item worked; throwing away goes through discard. A slot is an index
 * into both State.Items and State.Counts, and an id of noItem or above marks it empty. The choices
 * and key waits block, so the steps read straight down.
 */
#include <string>
#include <utility>

#include <fmt/format.h>

#include "internal/classic/logic_task.h"

namespace classic {

// Counts display columns, not bytes: "やく" is four columns wide, so padding to 5 adds one space.
// Text already wide enough comes back uncut.
std::string padText(std::string_view text, int columns) {
  std::string out(text);
  int width = textColumns(text);
  if (width < columns) out.append(static_cast<std::size_t>(columns - width), ' ');
  return out;
}

std::string logicTask::stockEntry(int at) const {
  std::uint8_t id = State.Items[static_cast<std::size_t>(at)];
  // Tested before the count is read, because an empty slot's count may hold anything.
  if (id >= noItem) return std::string(22, ' ');
  int count = State.Counts[static_cast<std::size_t>(at)];
  return padText(item(id).Name(), 16) + (count == 1 ? std::string(5, ' ') : fmt::format(" ×{:<2}", count));
}

std::pair<int, bool> logicTask::pickStock(rectangle help) {
  windowPtr w = openWindow(4, 2, 31, 13);
  // The last chosen slot is split into the first slot of its page and a row in it: slot 37 gives
  // 30 and 7.
  int first = menus.stockFirst(10);
  int line = menus.stockPlace(10);
  helpHooks hooks;
  // Help needs both the comfort switch and a real rectangle. Otherwise hooks.show, and with it
  // show, stays empty.
  if (comforts.itemHelp && help != rectangle{}) hooks = itemHelper(help);
  std::function<void(int)> show;
  if (hooks.show) show = [&](int slot) { hooks.show(State.Items[static_cast<std::size_t>(slot)]); };
  // The page title reads first each time it is drawn, and first follows the page turns: 30 gives
  // "Page 4". The third function refuses empty slots, so a confirmed slot holds an item.
  int slot = choosePaged(
      *w, classic::menu{.width = 22, .columns = 1, .rows = 10, .x = 6, .y = 4, .paging = true}, first, line,
      10, stockSize, [&] { w->put(12, 3, fmt::format("← Page {} →", first / 10 + 1)); },
      [&](int at) { return stockEntry(at); },
      [&](int at) { return State.Items[static_cast<std::size_t>(at)] < noItem; }, show);
  // On cancel the 0 means nothing and the flag decides. Returning before choseStock keeps the
  // remembered slot.
  if (slot < 0) return {0, false};
  menus.choseStock(slot);
  return {slot, true};
}

void logicTask::itemMenu() {
  // Never waits, so it also runs while the quit signal unwinds the menu.
  struct helpEnd {
    logicTask& t;
    ~helpEnd() { t.endMenuHelp(); }
  } guard{*this};
  for (;;) {
    caption(50, 1, 77, 3, "アイテムの選択", "");
    auto [slot, picked] = pickStock(menuHelp);
    if (!picked) return;
    int id = State.Items[static_cast<std::size_t>(slot)];
    windowPtr w = openWindow(22, 3, 33, 6);
    int action = choose(
        *w,
        classic::menu{.items = {"使う　", "捨てる"}, .width = 6, .columns = 1, .rows = 2, .x = 24, .y = 4});
    if (action == 0) {
      std::uint8_t kind = kindOf(item(id));
      // Relies on the kinds from healKind to freeingKind being consecutive: these act on one
      // member, so one must be chosen. The others get slot 0.
      if (kind >= healKind && kind <= freeingKind) {
        partyWindow();
        caption(50, 1, 77, 3, "だれに使いますか？", "");
        auto [member, chosen] = selectMember(0);
        if (!chosen) {
          frame();
          continue;
        }
        useItem(id, member);
      } else {
        useItem(id, 0);
      }
      closeMenuMessage(comforts.itemHelp);
      if (field.warped()) return;
    } else if (action == 1) {
      caption(30, 3, 57, 5, "捨てていいですか？", "");
      windowPtr q = openWindow(34, 5, 46, 8);
      // The cursor starts on No, and no answer but 0 throws the item away.
      int answer = choose(*q, classic::menu{.items = {"はい　", "いいえ"},
                                            .width = 6,
                                            .columns = 1,
                                            .rows = 2,
                                            .x = 36,
                                            .y = 6,
                                            .initial = 1});
      if (answer == 0) {
        menuMessage();
        print(item(id).Name() + "を捨てました。");
        waitRelease();
        waitPress();
        // Runs after the key, so the stock stays unchanged while the message waits.
        discard(id);
        windowing.messageDone();
        closeMenuMessage(comforts.itemHelp);
      }
    }
    frame();
  }
}

// An empty report means that nothing happened: the item is then kept and the fixed line printed.
// Spells leave early through cast, before any message or random draw here.
void logicTask::useItem(int id, int slot) {
  const Item& it = item(id);
  std::uint8_t kind = kindOf(it);
  if (kind == spellKind) {
    cast(-1, id, it.Value());
    return;
  }
  menuMessage();
  print(it.Name() + "を使った！#");
  // Drawn before the kind is looked at, so a weapon or an antidote also uses up random numbers.
  // The switch passes the amount negated, as healing is harm below zero.
  int amount = vary(it.Value());
  std::string report;
  Member* m = nullptr;
  switch (kind) {
    case healKind:
      if (harm(slot, -amount)) report = fmt::format("のＨＰが{} p.回復した！_", amount);
      break;
    case spiritKind:
      if (able(slot) != nullptr && spend(slot, -amount))
        report = fmt::format("のＭＰが{} p.回復した！_", amount);
      break;
    case antidoteKind:
      if ((m = able(slot)) != nullptr && (m->Status() & Poisoned) != 0) {
        m->bytes[memberStatus] &= static_cast<std::uint8_t>(~Poisoned);
        report = "の毒が消えた！_";
      }
      break;
    case freeingKind:
      if ((m = able(slot)) != nullptr && (m->Status() & Paralyzed) != 0) {
        m->bytes[memberStatus] &= static_cast<std::uint8_t>(~Paralyzed);
        report = "の麻痺が回復した！_";
      }
      break;
    default:
      break;
  }
  if (report.empty()) {
    print("しかし、何も起きなかった！_");
  } else {
    partyWindow();
    // The redrawn party window shows the new values; the message window is then raised so that the
    // report is not hidden behind it.
    raise(windowing.message().window);
    print(State.member(slot)->Name() + report);
    consume(id);
  }
  windowing.messageDone();
}

void logicTask::consume(int id) {
  std::uint8_t kind = kindOf(item(id));
  if (kind >= healKind && kind <= spellKind) State.removeItem(id);
}

// With the count set to 1, taking one unit empties the slot: a stack of 3 goes at once instead of
// dropping to 2. The loop stops at the first stack of the id, and an id not in stock changes
// nothing.
void logicTask::discard(int id) {
  for (std::size_t i = 0; i < State.Items.size(); ++i) {
    if (State.Items[i] == id) {
      State.Counts[i] = 1;
      State.removeItem(id);
      return;
    }
  }
}

}  // namespace classic
