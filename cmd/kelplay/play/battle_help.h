#pragma once

#include <string>
#include <vector>

#include "internal/kelmo/items.h"
#include "internal/kelmo/spells.h"
#include "internal/kelmo/wording.h"

namespace kelplay {

// Stand-in until the session's help lines exist: the engine's lines as they come, not broken to the
// window's width, at most three. An item's spell is named only generically (no spell table here).
std::vector<std::string> battleHelpLines(const kelmo::Item& item, const kelmo::MenuWords& words);
std::vector<std::string> battleHelpLines(const kelmo::FieldSpell& spell, const kelmo::MenuWords& words);

}  // namespace kelplay
