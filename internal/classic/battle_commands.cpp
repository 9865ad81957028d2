/*
 * Asks the player for the party's commands and stores them in the fight, to be read when each
 * member's turn comes. chooseCommands walks the slots and can step back; askCommand shows the menu
 * for one slot and leads on to the pickers for enemies, allies, spells and items. The pickers
 * report a cancelled question as -1 or a false flag, which brings the menu back. The commands,
 * targets and automatic flag are written through the battleRoom methods.
 */
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "internal/classic/battle.h"
#include "internal/classic/logic_task.h"

namespace classic {
namespace {

constexpr int firstLine = 11;
constexpr int nameColumn = 45;
constexpr int vitalsColumn = 63;
constexpr int spellPage = 4;

// A name padded with ASCII blanks in its record.
std::string trimBlanks(std::string name) {
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// Help windows only withdraw, so closing one may run while the quit signal unwinds.
struct helpClose {
  // Held by reference, so the hooks must be declared before this object and outlive it.
  const helpHooks& hooks;
  explicit helpClose(const helpHooks& h) : hooks(h) {}
  // A copy would call done a second time.
  helpClose(const helpClose&) = delete;
  helpClose& operator=(const helpClose&) = delete;
  ~helpClose() {
    if (hooks.done) hooks.done();
  }
};

}  // namespace

void logicTask::chooseCommands() {
  // keepsAuto clears the flag on Cancel, and the members are then asked in this same round.
  if (battling.fight().auto_ && keepsAuto()) {
    battling.autoRound();
    return;
  }
  std::array<bool, partySize> asked{};
  int slot = 0;
  while (slot < partySize) {
    const Member* m = State.member(slot);
    if (m == nullptr || m->HP() == 0 || (m->Status() & (Paralyzed | confused | asleep)) != 0) {
      ++slot;
      continue;
    }
    asked[at(slot)] = true;
    if (askCommand(slot, *m)) {
      int command = battling.fight().commands[at(slot)];
      // Both commands were written for the later slots too, so nobody is left to ask.
      if (command == fleeAction || command == autoAction) return;
      ++slot;
      continue;
    }
    // Slot 0 is the fallback without being looked up: if it cannot act, the loop moves forward
    // again to the first member who can, so cancelling there asks the same one once more.
    int back = 0;
    for (int earlier = slot - 1; earlier >= 1; --earlier) {
      if (asked[at(earlier)]) {
        back = earlier;
        break;
      }
    }
    slot = back;
    frame();
  }
}

bool logicTask::askCommand(int slot, const Member& member) {
  // The spell's own target, or the side itself; -1 when the question was cancelled.
  auto spellTarget = [&](int number) {
    // Only the low five bits count, so an item value of 33 aims as spell 1.
    switch (spellTargets[at(number & 31)]) {
      case oneMember:
        return pickAlly();
      case oneEnemy:
        return listEnemies(true);
      case allEnemies:
        return enemyStart;
      default:
        return wholeParty;
    }
  };
  // The command is kept with a cancelled target (-1) too; true when the target was chosen.
  auto given = [&](int command, int target) {
    battling.command(slot, command, target);
    return target != -1;
  };
  for (;;) {
    // Cuts the stack back to the bottom window, so windows left by a cancelled question go before
    // the menu is drawn again.
    windowing.keepBottom(1);
    // partyBox resets the highlight to 0, so it is set after the call.
    partyBox()->Highlight = slot + firstLine;
    listEnemies(false);
    windowPtr w = openWindow(0, 10, 19, 15);
    int chosen = choose(*w, classic::menu{.items = {"戦う", "魔法", "アイテム", "逃げる", "自動戦闘"},
                                          .width = 8,
                                          .columns = 1,
                                          .rows = 5,
                                          .x = 2,
                                          .y = firstLine});
    switch (chosen) {
      case menuCancelled:
        return false;
      case 0:
        if (int target = listEnemies(true); target != -1) return given(attackAction, target);
        break;
      case 1:
        if (int number = pickBattleSpell(member); number != -1 && given(number, spellTarget(number)))
          return true;
        break;
      case 2:
        if (auto [id, picked] = pickBattleItem(); picked) {
          const Item& it = item(id);
          std::uint8_t kind = kindOf(it);
          int command = itemAction + id;
          if (kind == spellKind) {
            // A cancelled target falls out of the switch, and the loop shows the menu again.
            if (given(command, spellTarget(it.Value()))) return true;
          } else if (kind >= healKind && kind <= freeingKind) {
            if (given(command, pickAlly())) return true;
          } else {
            // An item used on nobody keeps the target the slot had.
            battling.command(slot, command, battling.fight().targets[at(slot)]);
            return true;
          }
        }
        break;
      case 3:
        battling.fleeFrom(slot);
        return true;
      case 4:
        battling.autoFrom(slot, comforts.battleComfort);
        return true;
    }
    frame();
  }
}

void battleRoom::command(int slot, int action, int target) {
  current->commands[at(slot)] = action;
  current->targets[at(slot)] = target;
}

void battleRoom::fleeFrom(int slot) {
  for (int s = slot; s < partySize; ++s) current->commands[at(s)] = fleeAction;
}

void battleRoom::autoFrom(int slot, bool kept) {
  // Without kept the commands are automatic for this round only, and the next round asks again.
  current->auto_ = kept;
  for (int s = slot; s < partySize; ++s) current->commands[at(s)] = autoAction;
}

void battleRoom::autoRound() { current->commands.fill(autoAction); }

void battleRoom::stopAuto() { current->auto_ = false; }

windowPtr logicTask::partyBox() {
  windowPtr w = windowAt(42, 10, 79, 15);
  // A window that is already there is emptied first, so a refresh replaces its lines instead of
  // adding to them.
  w->Texts.clear();
  w->Cursor.reset();
  w->Highlight = 0;
  w->vitals = true;
  for (int slot = 0; slot < partySize; ++slot) {
    if (const Member* m = State.member(slot)) {
      putVitals(*w, *m, vitalsColumn, slot + firstLine);
      w->put(nameColumn, slot + firstLine, m->Name());
    }
  }
  return w;
}

void logicTask::putVitals(Window& window, const Member& member, int column, int line) const {
  std::string text = fmt::format("{:4}/{:4} {:4}", member.HP(), member.hpLimit(), member.MP());
  if (std::string mark = condition(member); !mark.empty()) {
    // Ten columns hold the HP part, as in "  45/ 150 "; cutting there leaves out MP and gives its
    // place to the mark.
    text.resize(10);
    window.put(column + 10, line, std::move(mark));
  }
  window.put(column, line, std::move(text));
}

int logicTask::listEnemies(bool choosing) {
  windowPtr w = openWindow(20, 10, 41, 15);
  std::vector<std::string> names;
  // Fallen enemies get no row, so rows and slots drift apart: with the second of three down, row 1
  // stands for slot 6.
  std::vector<int> slots;
  for (int place = 0; place < enemySlots; ++place) {
    const enemy& e = battling.fight().enemies[at(place)];
    if (e.hp == 0) continue;
    names.push_back(trimBlanks(e.name));
    slots.push_back(enemyStart + place);
  }
  if (!choosing) {
    for (std::size_t i = 0; i < names.size(); ++i) w->put(23, firstLine + static_cast<int>(i), names[i]);
    return -1;
  }
  if (names.empty()) return -1;
  // Counted before names is moved into the menu.
  int rows = static_cast<int>(names.size());
  int chosen = choose(
      *w, classic::menu{
              .items = std::move(names), .width = 16, .columns = 1, .rows = rows, .x = 21, .y = firstLine});
  return chosen >= 0 && chosen < rows ? slots[at(chosen)] : -1;
}

int logicTask::pickAlly() {
  windowPtr w = openWindow(42, 10, 79, 15);
  for (int slot = 0; slot < partySize; ++slot) {
    if (const Member* m = State.member(slot)) {
      w->put(nameColumn, slot + firstLine, m->Name());
      putVitals(*w, *m, vitalsColumn, slot + firstLine);
    }
  }
  auto [slot, picked] = pickSlot(w, 0, 43, firstLine, nullptr);
  return picked ? slot : -1;
}

int logicTask::pickBattleSpell(const Member& member) {
  std::vector<int> learned = spells(member);
  if (learned.empty()) {
    windowPtr w = openWindow(42, 10, 79, 15);
    w->put(52, 12, "魔法は使えません");
    // The key that opened the notice has to be let go first, or it could close it at once.
    waitRelease();
    while (!input.Confirm && !input.Cancel) frame();
    return -1;
  }
  windowPtr w = openWindow(24, 10, 79, 15);
  int first = 0;
  int place = 0;
  auto known = [&](int at) {
    // Places beyond the learned spells give -1, which draws a blank entry and cannot be chosen.
    return at < static_cast<int>(learned.size()) ? learned[static_cast<std::size_t>(at)] : -1;
  };
  helpHooks hooks;
  if (comforts.magicHelp) hooks = spellHelper(battleHelp);
  helpClose closing{hooks};
  std::function<void(int)> show;
  if (hooks.show) show = [&](int at) { hooks.show(known(at)); };
  int chosen = choosePaged(
      *w,
      classic::menu{.width = 22, .columns = 2, .rows = spellPage, .x = 25, .y = firstLine, .paging = true},
      first, place, spellPage, magicCount,
      [&] { w->put(27, 10, fmt::format("← Page {} →", first / spellPage + 1)); },
      [&](int at) { return spellEntry(known(at)); }, [&](int at) { return known(at) >= 0; }, show);
  return chosen < 0 ? -1 : known(chosen);
}

std::pair<int, bool> logicTask::pickBattleItem() {
  helpHooks hooks;
  if (comforts.itemHelp) hooks = itemHelper(battleHelp);
  helpClose closing{hooks};
  return chooseFromStock(
      stockPage{.window = {24, 10, 79, 15}, .title = {27, 10}, .entries = {25, 11}, .show = hooks.show});
}

}  // namespace classic
