/*
 * Turns button names from settings into a pad mapping and translates raw pad bits through it. With
 * copies the current mapping, looks up the given names, lets inherited Shift and History yield,
 * then rejects buttons used twice. Apply uses the finished mapping to turn pressed buttons into
 * action bits.
 */
#include "internal/controls/mapping.h"

#include <optional>
#include <string_view>

#include <fmt/format.h>
#include <utf8proc.h>

#include "internal/base/quote.h"
#include "internal/base/utf8.h"

namespace controls {

namespace {

struct namedButton {
  std::string_view name;
  PadButtons button;
};

// The names must be in lower case, because lookUp compares them with lowered input.
constexpr namedButton padNames[] = {
    {"cross", PadCross}, {"circle", PadCircle}, {"square", PadSquare},   {"triangle", PadTriangle},
    {"l1", PadL1},       {"r1", PadR1},         {"options", PadOptions},
};

// Each character by its simple lower-case mapping: "CİRCLE" reads as circle, while "croſſ", whose long s is
// already lower case, stays unknown.
std::string lowered(std::string_view name) {
  std::string out;
  base::ForEachRune(name, [&](char32_t r, size_t, size_t) {
    base::AppendRune(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(r))));
  });
  return out;
}

std::optional<PadButtons> lookUp(std::string_view name) {
  const std::string lower = lowered(name);
  for (const auto& n : padNames)
    if (lower == n.name) return n.button;
  return std::nullopt;
}

bool oneOf(PadButtons b, PadButtons x, PadButtons y, PadButtons z) { return b == x || b == y || b == z; }

}  // namespace

Mapping DefaultMapping() { return Mapping{}; }

base::Result<Mapping> Mapping::With(const Names& names) const {
  Mapping m = *this;
  struct action {
    const char* name;
    const std::string& given;
    PadButtons& button;
  };
  // given refers to names and button to the copy m. The order decides which unknown name is
  // reported first.
  const action actions[] = {
      {"confirm", names.Confirm, m.Confirm}, {"cancel", names.Cancel, m.Cancel},
      {"menu", names.Menu, m.Menu},          {"shift", names.Shift, m.Shift},
      {"history", names.History, m.History},
  };
  for (const auto& a : actions) {
    if (a.given.empty()) continue;
    auto b = lookUp(a.given);
    if (!b)
      return base::Error::New(
          fmt::format("{} uses unknown controller button {}", a.name, base::Quote(a.given)));
    a.button = *b;
  }

  // An empty name marks the button as inherited: with Confirm set to r1, the default Shift on r1
  // becomes 0 instead of clashing.
  if (m.Shift != 0 && oneOf(m.Shift, m.Confirm, m.Cancel, m.Menu) && names.Shift.empty())
    m.Shift = PadButtons{};
  if (m.History != 0 && (oneOf(m.History, m.Confirm, m.Cancel, m.Menu) || m.History == m.Shift) &&
      names.History.empty())
    m.History = PadButtons{};

  // Confirm, Cancel and Menu are never cleared, so an inherited one can clash: circle for Confirm
  // alone fails against the default Cancel. Zero is skipped below, as Shift and History may both
  // be unassigned.
  bool clash = m.Confirm == m.Cancel || m.Confirm == m.Menu || m.Cancel == m.Menu;
  clash = clash || (m.Shift != 0 && oneOf(m.Shift, m.Confirm, m.Cancel, m.Menu));
  clash =
      clash || (m.History != 0 && (oneOf(m.History, m.Confirm, m.Cancel, m.Menu) || m.History == m.Shift));
  if (clash) return base::Error::New("controller actions must use different buttons");
  return m;
}

Buttons Mapping::Apply(PadButtons raw) const {
  // Direction bits have the same values in both types and pass unmapped.
  auto result = Buttons(raw & padDirections);
  if (raw & Confirm) result |= controls::Confirm;
  if (raw & Cancel) result |= controls::Cancel;
  if (raw & Menu) result |= controls::Menu;
  if (raw & Shift) result |= controls::Shift;
  if (History != 0 && (raw & History)) result |= controls::History;
  return result;
}

}  // namespace controls
