/*
 * Runs a blinking cursor over the party's slots and builds a new party order from repeated picks.
 * The input loop of pickSlot works in whatever window it is given; selectMember points it at the
 * party window, and reorder calls selectMember until each filled slot has its place. The party
 * window must already be open, because it is looked up by its corners.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "internal/classic/logic_task.h"

namespace classic {

std::pair<int, bool> logicTask::pickSlot(const windowPtr& window, int initial, int column, int line,
                                         const std::function<void(int)>& show) {
  int slot = initial;
  auto cursor = std::make_shared<Cursor>(Cursor{.Column = column, .Line = line + slot, .Shown = true});
  window->Cursor = cursor;
  menuKeys keys = openMenuKeys();
  int blinkStart = clock;
  std::optional<int> lastShown;
  for (;;) {
    if (show && lastShown != slot) {
      show(slot);
      raise(window);
      lastShown = slot;
    }
    // Phases last animationUpdates each, counted from blinkStart, so resetting that on a move
    // makes the cursor start shown again.
    cursor->Shown = ((clock - blinkStart) / animationUpdates) % 2 == 0;
    int key = keys.next();
    if (key == cancelKey) {
      effect(cancelEffect);
      cursor->Shown = false;
      return {slot, false};
    }
    // Confirm on an empty slot falls through to the direction check, without a sound or a result.
    if (key == confirmKey && State.member(slot) != nullptr) {
      effect(confirmEffect);
      cursor->Shown = true;
      return {slot, true};
    }
    auto dir = input.direction();
    if (!dir) {
      frame();
      continue;
    }
    effect(cursorEffect);
    // Adding 3 is one step back modulo 4, so 0 goes to 3. East and West match neither line: they
    // sound but stay.
    if (*dir == North) slot = (slot + 3) % partySize;
    if (*dir == South) slot = (slot + 1) % partySize;
    blinkStart = clock;
    cursor->Line = line + slot;
    cursor->Shown = true;
    keys.moved();
  }
}

std::pair<int, bool> logicTask::selectMember(int initial) {
  return pickSlot(findWindow(partyLeft, partyTop, partyRight, partyBottom), initial, 27, 4, nullptr);
}

void logicTask::reorder() {
  static constexpr std::array<const char*, partySize> prompts{
      "先頭の主人公キャラを", "２番目の主人公キャラを", "３番目の主人公キャラを", "４番目の主人公キャラを"};
  static constexpr std::array<const char*, partySize> signs{"１", "２", "３", "４"};
  std::size_t count = 0;
  for (int slot = 0; slot < partySize; ++slot) count += State.member(slot) != nullptr;
  // Holds slots, not member ids, in the order picked. State.Party stays untouched until all are
  // picked, so backing out needs no undo.
  std::vector<int> chosen;
  int cursor = 0;
  while (chosen.size() < count) {
    caption(50, 1, 77, 3, prompts[chosen.size()], "選択してください");
    auto [slot, picked] = selectMember(cursor);
    windowPtr party = findWindow(partyLeft, partyTop, partyRight, partyBottom);
    if (picked) {
      if (std::find(chosen.begin(), chosen.end(), slot) == chosen.end()) {
        party->put(25, 4 + slot, signs[chosen.size()]);
        chosen.push_back(slot);
      }
      cursor = slot;
      frame();
      continue;
    }
    if (chosen.empty()) return;
    int last = chosen.back();
    chosen.pop_back();
    party->put(25, 4 + last, "　");
    cursor = last;
    frame();
  }
  std::array<std::uint8_t, partySize> order{noMember, noMember, noMember, noMember};
  // Reads the old party, which is therefore replaced only after the loop. Picking slots 3 and 1
  // from {none, 4, none, 6} gives {6, 4, none, none}.
  for (std::size_t i = 0; i < chosen.size(); ++i) order[i] = State.Party[static_cast<std::size_t>(chosen[i])];
  State.Party = order;
  if (const Member* leader = State.member(0)) setPlayer(leader->Figure());
}

}  // namespace classic
