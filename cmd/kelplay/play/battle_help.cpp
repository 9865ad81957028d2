/*
 * Asks an item or a spell for its effect lines and passes both kinds through one shared cut.
 */
#include "cmd/kelplay/play/battle_help.h"

namespace kelplay {

namespace {

constexpr size_t battleHelpRows = 3;

std::vector<std::string> firstRows(std::vector<std::string> lines) {
  // The guard matters: resizing a shorter list would pad it with empty rows.
  if (lines.size() > battleHelpRows) lines.resize(battleHelpRows);
  return lines;
}

}  // namespace

std::vector<std::string> battleHelpLines(const kelmo::Item& item, const kelmo::MenuWords& words) {
  return firstRows(item.Effect({}, words));
}

std::vector<std::string> battleHelpLines(const kelmo::FieldSpell& spell, const kelmo::MenuWords& words) {
  return firstRows(spell.Effect(words));
}

}  // namespace kelplay
