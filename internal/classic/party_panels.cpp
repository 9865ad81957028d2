/*
 * Draws the party list and the status screen of one member as text at fixed cells of a window.
 * partyWindow writes a line per filled slot through putMember, and statusScreen writes its own
 * head lines and leaves abilities and gear to putAbilities. The limits shown come from hpLimit and
 * mpLimit, and the layout worked out for the member decides how far the status screen moves left.
 */
#include <cstdint>

#include <fmt/format.h>

#include "internal/classic/logic_task.h"

namespace classic {

void logicTask::partyWindow() {
  windowPtr w = openWindow(partyLeft, partyTop, partyRight, partyBottom);
  w->put(52, 3, " HP/ MAX ");
  w->put(63, 3, " MP/ MAX ");
  for (int slot = 0; slot < partySize; ++slot) {
    // An empty slot keeps its line blank, so a member's line is 4 + slot whatever the gaps. The
    // choosers' cursor relies on this.
    if (const Member* m = State.member(slot)) putMember(*w, *m, 29, 4 + slot);
  }
}

void logicTask::putMember(Window& window, const Member& member, int column, int line) const {
  window.put(column, line, member.Name());
  window.put(column + 18, line, fmt::format("L{:<2}", member.Level()));
  window.put(column + 22, line, fmt::format("{:4}/{:4}", member.HP(), member.hpLimit()));
  window.put(column + 33, line, fmt::format("{:4}/{:4}", member.MP(), member.mpLimit()));
  if (std::string mark = condition(member); !mark.empty()) window.put(column + 42, line, std::move(mark));
}

void logicTask::putAbilities(Window& window, const Member& m, int column, int line,
                             const std::optional<abilityChange>& change, const abilityLayout& layout) const {
  auto rows = abilityRows(m);
  // These rows take their place from abilityRows; the four lines below fill in around them, which
  // is why line + 5 is skipped there.
  for (const abilityRow& row : rows) {
    std::string text =
        comforts.equipComfort ? row.text() : wide(fmt::format("{}…{:<4}", row.label, row.value));
    window.put(column + row.offset, line + row.line, std::move(text));
  }
  int level = m.Level();
  // A value is the level times the member's growth byte n. Level 1 with attack growth 10 gives 10,
  // shown as strength 20 after the fixed 10.
  auto growth = [&](int n) { return level * m.bytes[static_cast<std::size_t>(memberStats + n)]; };
  window.put(column + 4, line + 2, wide(fmt::format("力…{:<4}", growth(0) + 10)));
  window.put(column + 2, line + 3, wide(fmt::format("体力…{:<4}", growth(2) + 10)));
  window.put(column + 2, line + 4, wide(fmt::format("知力…{:<4}", growth(3))));
  window.put(column + 4, line + 6, wide(fmt::format("運…{:<4}", growth(4))));
  if (comforts.equipComfort) putBare(window, rows, column, line, change);
  for (int place = 0; place < gearSlots; ++place)
    window.put(column + layout.gear, line + place, gearText(m, place));
}

void logicTask::statusScreen(const Member& m) {
  abilityLayout layout = statusLayout(m);
  // Columns are all reduced by the same shift while the right edge stays at 79, so the window
  // widens to the left. A shift of 12 opens it at 18 with base column 23.
  int shift = layout.shift;
  int c = 35 - shift;
  windowPtr w = openWindow(30 - shift, 0, 79, 15);
  w->put(c, 1, m.Name());
  w->put(63 - shift, 1, wide(fmt::format("レベル{:2}", m.Level())));
  if (std::string mark = condition(m); !mark.empty()) w->put(53 - shift, 1, std::move(mark));
  w->put(41 - shift, 2, wide(fmt::format("HP {:4}/", m.HP())));
  w->put(57 - shift, 2, wide(fmt::format("max {:4}", m.hpLimit())));
  w->put(41 - shift, 3, wide(fmt::format("MP {:4}/", m.MP())));
  w->put(57 - shift, 3, wide(fmt::format("max {:4}", m.mpLimit())));
  w->put(c, 5, "経験値");
  w->put(57 - shift, 5, wide(fmt::format("{:8}p.", m.Exp())));
  w->put(c, 6, "次のレベルまで　あと");
  // In 64 bits: a save may hold any experience.
  if (m.Level() < maxLevel)
    w->put(57 - shift, 6, wide(fmt::format("{:8}p.", std::int64_t{nextLevel(m.Level())} - m.Exp())));
  putAbilities(*w, m, c, 8, std::nullopt, layout);
  showGold();
}

}  // namespace classic
