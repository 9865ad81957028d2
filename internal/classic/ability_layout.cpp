/*
 * Works out how a member's three abilities are written, as value, value without gear and coming
 * change, and where the columns after them must stand. abilityRows builds the rows from the member
 * and from bareMember's stripped copy, and a row derives its columns from the widths of its own
 * text. layoutFor takes the widest row and gear text over the members shown, while putBare draws
 * at the columns the rows report. Rows and abilityChange share one order: attack, defence,
 * quickness.
 */
#include <algorithm>

#include <fmt/format.h>

#include "internal/classic/logic_task.h"

namespace classic {

std::string abilityRow::text() const { return wide(fmt::format("{}…{}", label, value)); }

std::string abilityRow::paren() const { return wide(fmt::format("({})", bare)); }

int abilityRow::parenAt() const { return offset + textColumns(text()) + 1; }

// For attack 35 with 20 bare, the text fills columns 0 to 11, the paren starts at 13 and fills 8,
// and the change starts at 13 + 8 + 2 = 23.
int abilityRow::deltaAt() const { return parenAt() + textColumns(paren()) + 2; }

int abilityRow::end(std::optional<int> change) const {
  if (change) return deltaAt() + textColumns(deltaText(*change).first);
  return parenAt() + textColumns(paren());
}

std::pair<std::string, Mark> deltaText(int change) {
  // Zero is caught first, since the signed format would write it as +0.
  if (change == 0) return {wide("-"), Plain};
  return {wide(fmt::format("{:+d}", change)), change > 0 ? Better : Worse};
}

Member bareMember(const Member& m) {
  Member bare = m;
  std::fill_n(bare.bytes.begin() + memberGear, gearSlots, noItem);
  return bare;
}

// battle() works out the fighters' stats with the same sums, so a change to one has to be made in
// both.
std::array<abilityRow, 3> logicTask::abilityRows(const Member& m) const {
  Member bare = bareMember(m);
  int level = m.Level();
  int attack = level * m.bytes[memberStats] + 10;
  int quickness = level * m.bytes[memberStats + 1];
  return {abilityRow{"攻撃力", 0, 0, attack + gearValue(m, 0), attack},
          abilityRow{"防御力", 1, 0, defence(m), defence(bare)},
          abilityRow{"すばやさ", 5, -2, quickness + gearValue(m, 4), quickness}};
}

std::string logicTask::gearText(const Member& m, int place) const {
  std::string text = gearLabels[static_cast<std::size_t>(place)];
  std::uint8_t id = m.bytes[static_cast<std::size_t>(memberGear + place)];
  // An id from noItem on names no item, so the label stands alone.
  if (id < noItem) text += item(id).Name();
  return text;
}

abilityLayout logicTask::layoutFor(std::span<const Member> members,
                                   std::span<const std::optional<abilityChange>> changes) const {
  abilityLayout layout;
  if (!comforts.equipComfort) return layout;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // changes may be shorter than members, even empty; a member beyond its end is measured without
    // a change.
    const std::optional<abilityChange>* change = i < changes.size() ? &changes[i] : nullptr;
    auto rows = abilityRows(members[i]);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::optional<int> delta;
      if (change != nullptr && change->has_value()) delta = (**change)[r];
      layout.gear = std::max(layout.gear, rows[r].end(delta) + 2);
    }
    for (int place = 0; place < gearSlots; ++place)
      layout.gearWidth = std::max(layout.gearWidth, textColumns(gearText(members[i], place)));
  }
  layout.shift = std::max(layout.gear + layout.gearWidth - 42, 0);
  return layout;
}

abilityLayout logicTask::layoutOf(const Member& m) const { return layoutFor(std::span(&m, 1), {}); }

abilityLayout logicTask::statusLayout(const Member& m) const {
  abilityLayout layout = layoutOf(m);
  // The quickness row can ask for more than the gear does: with its end at 29 it needs 29 - 17 =
  // 12.
  if (comforts.equipComfort) layout.shift = std::max(layout.shift, abilityRows(m)[2].end(std::nullopt) - 17);
  return layout;
}

abilityChange logicTask::wearChange(const Member& m, int id) const {
  Member changed = m;
  int kind = item(id).Kind();
  // Gear kinds run in the order of the places from weapon to ring, hence kind - 1; other kinds
  // leave the copy as it was and give zero changes.
  if (kind >= weaponKind && kind <= ringKind)
    changed.bytes[static_cast<std::size_t>(memberGear + kind - 1)] = static_cast<std::uint8_t>(id);
  auto now = abilityRows(m), worn = abilityRows(changed);
  return {worn[0].value - now[0].value, worn[1].value - now[1].value, worn[2].value - now[2].value};
}

std::optional<abilityChange> logicTask::offeredChange(const Member& m, int id, bool may) const {
  // The range test has to come before wearChange, which looks the item up.
  if (id < 0 || id >= noItem || !may) return std::nullopt;
  return wearChange(m, id);
}

void logicTask::putBare(Window& window, const std::array<abilityRow, 3>& rows, int column, int line,
                        const std::optional<abilityChange>& change) const {
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const abilityRow& row = rows[r];
    window.put(column + row.parenAt(), line + row.line, row.paren());
    if (!change) continue;
    auto [text, mark] = deltaText((*change)[r]);
    window.Texts.push_back(Text{
        .Column = column + row.deltaAt(), .Line = line + row.line, .Value = std::move(text), .Mark = mark});
  }
}

std::pair<std::string, int> logicTask::gearAbility(const Member& m, int place) const {
  auto rows = abilityRows(m);
  const abilityRow& row = place == 0 ? rows[0] : place == 4 ? rows[2] : rows[1];
  return {row.label, row.value};
}

int logicTask::bareAbility(const Member& m, int place) const {
  return gearAbility(bareMember(m), place).second;
}

}  // namespace classic
