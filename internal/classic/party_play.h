#pragma once

// For tests of the party rules and panels: members and items set straight into a play's state.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/sjis.h"
#include "internal/base/utf8.h"
#include "internal/classic/logic_task.h"
#include "internal/classic/task_probe.h"

namespace classic {

struct memberFields {
  std::string name = "HERO";
  int level = 1;
  // Attack, quickness, HP, MP, luck.
  std::array<std::uint8_t, 5> growth{};
  int hp = 1;
  int mp = 0;
  std::uint8_t status = 0;
  std::int32_t exp = 0;
  std::uint8_t figure = 0;
  std::array<std::uint8_t, gearSlots> gear{noItem, noItem, noItem, noItem, noItem};
};

// The name's characters in Shift_JIS, cut to the 16 bytes a name field holds before its NUL.
inline void putName(std::uint8_t* field, std::string_view name) {
  std::string bytes;
  base::ForEachRune(name,
                    [&](char32_t r, size_t, size_t) { bytes += base::EncodeShiftJIS(r).value_or("?"); });
  for (std::size_t i = 0; i < bytes.size() && i + 1 < nameBytes; ++i)
    field[i] = static_cast<std::uint8_t>(bytes[i]);
}

inline Member makeMember(const memberFields& f) {
  Member m;
  putName(m.bytes.data(), f.name);
  m.bytes[memberLevel] = static_cast<std::uint8_t>(f.level);
  m.bytes[memberStatus] = f.status;
  m.setWord(memberHP, f.hp);
  m.setWord(memberMP, f.mp);
  m.setExp(f.exp);
  for (int i = 0; i < 5; ++i)
    m.bytes[static_cast<std::size_t>(memberStats + i)] = f.growth[static_cast<std::size_t>(i)];
  m.bytes[memberFigure] = f.figure;
  for (int i = 0; i < gearSlots; ++i)
    m.bytes[static_cast<std::size_t>(memberGear + i)] = f.gear[static_cast<std::size_t>(i)];
  return m;
}

inline void setItem(logicTask& t, int id, std::string_view name, std::uint8_t kind, int value) {
  Item& item = inside(t).partyRules.tables.items[static_cast<std::size_t>(id)];
  item.bytes = {};
  putName(item.bytes.data(), name);
  item.bytes[19] = kind;
  base::PutU16(item.bytes, 20, static_cast<std::uint16_t>(value));
}

inline void setSpell(logicTask& t, int number, std::string_view name, int cost, int power) {
  auto& raw = inside(t).partyRules.tables.magic[static_cast<std::size_t>(number)];
  raw = {};
  putName(raw.data(), name);
  raw[17] = static_cast<std::uint8_t>(cost);
  base::PutU16(raw, 18, static_cast<std::uint16_t>(power));
}

// The value of the window's text at exactly this cell.
inline std::optional<std::string> textAt(const Window& w, int column, int line) {
  for (const Text& t : w.Texts) {
    if (t.Column == column && t.Line == line) return t.Value;
  }
  return std::nullopt;
}

inline std::string ideographicSpaces(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\u3000";
  return s;
}

}  // namespace classic
