/*
 * Runs the menu that puts gear on party members and takes it off again. Equipping goes from a
 * stock slot through pickWearer to wear and then shows the new abilities; taking off goes from
 * pickWearer to a list of the member's gear places. Both change State directly, moving pieces
 * between the stock and the gear bytes of a member. Cancelling a step goes back one level, but a
 * full stock shows a notice and ends the whole menu.
 */
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "internal/classic/logic_task.h"

namespace classic {

namespace {

constexpr const char* stockFull = "持物がいっぱいです！_";

}  // namespace

void logicTask::equipMenu() {
  for (;;) {
    windowPtr w = openWindow(10, 2, 26, 5);
    int way = choose(
        *w,
        classic::menu{
            .items = {"装備する", "装備をはずす"}, .width = 12, .columns = 1, .rows = 2, .x = 12, .y = 3});
    if (way == menuCancelled) return;
    if (way == 0) {
      for (;;) {
        caption(50, 1, 77, 3, "装備品の選択", "");
        auto [slot, picked] = pickStock(rectangle{});
        if (!picked) break;
        int id = State.Items[static_cast<std::size_t>(slot)];
        const Item& piece = item(id);
        if (piece.Kind() < weaponKind || piece.Kind() > ringKind) {
          frame();
          continue;
        }
        std::array<bool, partySize> may{};
        for (int s = 0; s < partySize; ++s) {
          // The mask is indexed by member number, not by party slot: member 3 standing in slot 1
          // needs bit 3. The null test comes first so that an empty slot's number is never used as
          // a shift.
          may[static_cast<std::size_t>(s)] =
              State.member(s) != nullptr &&
              ((piece.wearers() >> State.Party[static_cast<std::size_t>(s)]) & 1) != 0;
        }
        auto [wearer, chosen] = pickWearer(id, may);
        if (!chosen) {
          frame();
          continue;
        }
        // The kind was checked above and pickWearer returns only a slot marked in may, so a
        // refusal here means that the stock had no room for the old piece.
        if (!wear(wearer, id)) {
          notice(stockFull);
          return;
        }
        const Member& m = *State.member(wearer);
        abilityLayout layout = layoutOf(m);
        windowPtr result = openWindow(30 - layout.shift, 5, 77, 14);
        result->put(33 - layout.shift, 6, m.Name());
        putAbilities(*result, m, 35 - layout.shift, 8, std::nullopt, layout);
        frame();
      }
    } else {
      for (;;) {
        auto [wearer, chosen] = pickWearer(noItem, {true, true, true, true});
        if (!chosen) break;
        // Kept outside the loop so that the list, rebuilt after each removal, opens on the same
        // place.
        int place = 0;
        for (;;) {
          Member& m = *State.member(wearer);
          std::vector<std::string> lines;
          for (int p = 0; p < gearSlots; ++p) {
            std::uint8_t worn = m.bytes[static_cast<std::size_t>(memberGear + p)];
            lines.push_back(gearLabels[static_cast<std::size_t>(p)] +
                            (worn < noItem ? padText(item(worn).Name(), 16) : std::string(16, ' ')));
          }
          windowPtr list = openWindow(40, 8, 67, 14);
          int p = choose(*list, classic::menu{.items = std::move(lines),
                                              .width = 22,
                                              .columns = 1,
                                              .rows = gearSlots,
                                              .x = 42,
                                              .y = 9,
                                              .initial = place});
          if (p == menuCancelled) {
            frame();
            break;
          }
          place = p;
          std::uint8_t& worn = m.bytes[static_cast<std::size_t>(memberGear + place)];
          if (worn < noItem) {
            // The piece enters the stock before its place is emptied, so a refusal leaves it worn.
            if (!State.addItem(worn)) {
              notice(stockFull);
              return;
            }
            worn = noItem;
          }
          frame();
        }
      }
    }
    frame();
  }
}

// Lets the player pick a party slot for item id and gives false on cancel. Slots not marked in may
// are still listed, but choosing one starts the choice again.
std::pair<int, bool> logicTask::pickWearer(int id, std::array<bool, partySize> may) {
  std::vector<Member> members;
  std::vector<std::optional<abilityChange>> changes;
  // Indexed by party slot for the panel, while changes is packed to match members, which has no
  // entries for empty slots.
  std::array<std::optional<abilityChange>, partySize> change{};
  for (int s = 0; s < partySize; ++s) {
    const Member* m = State.member(s);
    if (m == nullptr) continue;
    change[static_cast<std::size_t>(s)] = offeredChange(*m, id, may[static_cast<std::size_t>(s)]);
    members.push_back(*m);
    changes.push_back(change[static_cast<std::size_t>(s)]);
  }
  // One layout is computed from all present members, so the panel keeps its width and columns as
  // the cursor moves between them.
  abilityLayout layout = layoutFor(members, changes);
  int shift = layout.shift;
  openWindow(30 - shift, 6, 77, 15);
  windowPtr list = openWindow(38, 1, 77, 6);
  for (int s = 0; s < partySize; ++s) {
    const Member* m = State.member(s);
    if (m == nullptr) continue;
    list->put(42, s + 2, m->Name());
    if (may[static_cast<std::size_t>(s)]) {
      list->put(60, s + 2, fmt::format("{:4d}/{:4d} {:4d}", m->HP(), m->hpLimit(), m->MP()));
      if (std::string mark = condition(*m); !mark.empty()) list->put(70, s + 2, mark);
    } else {
      list->put(60, s + 2, "装備できません");
    }
  }
  auto show = [&](int s) {
    windowPtr panel = openWindow(30 - shift, 6, 77, 15);
    if (const Member* m = State.member(s))
      putAbilities(*panel, *m, 35 - shift, 8, change[static_cast<std::size_t>(s)], layout);
  };
  int initial = 0;
  for (;;) {
    auto [slot, chosen] = pickSlot(list, initial, 40, 2, show);
    if (!chosen) return {slot, false};
    if (may[static_cast<std::size_t>(slot)]) return {slot, true};
    // The next round starts on the refused member instead of jumping back to the first.
    initial = slot;
    frame();
  }
}

// Puts item id on the member in a party slot and moves the piece worn there to the stock. When it
// returns false, neither the gear nor the stock has been changed by this method.
bool logicTask::wear(int slot, int id) {
  Member* m = State.member(slot);
  int kind = item(id).Kind();
  if (m == nullptr || kind < weaponKind || kind > ringKind) return false;
  // Each kind has its own gear byte, in kind order, with the weapon at memberGear itself.
  std::uint8_t& worn = m->bytes[static_cast<std::size_t>(memberGear + kind - 1)];
  // The old piece must find room while the new one still fills its slot. Removing first could lose
  // the new piece from the stock if the old one were then refused.
  if (worn < noItem && !State.addItem(worn)) return false;
  State.removeItem(id);
  worn = static_cast<std::uint8_t>(id);
  return true;
}

}  // namespace classic
