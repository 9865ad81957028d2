#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cmd/kelplay/ground/window.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/spells.h"
#include "internal/kelmo/wording.h"

namespace kelplay {

// What the engine needs to word an item's or a spell's help: read once per play session.
struct itemEffects {
  std::vector<kelmo::FieldSpell> spells;  // by id; all empty when the spell file did not read
  kelmo::MenuWords words;
};

// Where the item list and the magic page put their help window, and its width.
inline constexpr point itemHelpCorner{188, 188};
inline constexpr int itemHelpWidth = 408;
// Left and right of the lines inside a help window, so lines are wrapped to the width less twice this.
inline constexpr int itemHelpMargin = 28;

// The lines of one text broken anywhere between two characters so that line n fits widths[min(n, last)]
// pixels of the message font; nothing is added or removed, and an invalid byte counts as one U+FFFD. A
// character wider than its limit stands alone, after an empty line. No widths: the text on one line.
std::vector<std::string> wrapDots(std::string_view text, const std::vector<int>& widths);

}  // namespace kelplay
