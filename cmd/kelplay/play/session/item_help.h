#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cmd/kelplay/ground/window.h"
#include "cmd/kelplay/text/font.h"
#include "internal/base/file_view.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/spells.h"
#include "internal/kelmo/wording.h"

namespace kelplay {

// What the engine needs to word an item's or a spell's help: read once per play session.
struct itemEffects {
  std::vector<kelmo::FieldSpell> spells;  // by id; all empty when the spell file did not read
  kelmo::MenuWords words;
};

struct menuColors;

// Help of items and spells: the engine's lines, wrapped to the widths, in a window at at of width.
class itemHelp {
 public:
  // data is the work's files as the session holds them, which are given after the help is made; font is
  // the session's.
  itemHelp(const base::ViewPtr& data, std::optional<messageFont>& font) : data_(data), font_(font) {}

  std::vector<std::string> effectsOf(const kelmo::Item& item) const;
  std::vector<std::string> effectLines(const kelmo::Item& item, const std::vector<int>& widths) const;
  std::vector<std::string> spellLines(const kelmo::FieldSpell& spell, const std::vector<int>& widths) const;
  void drawEffectWindow(frameSurface& screen, const kelmo::Item& item, point at, int width,
                        const menuColors& colors);
  void drawSpellWindow(frameSurface& screen, const kelmo::FieldSpell& spell, point at, int width,
                       const menuColors& colors);
  void drawHelpLines(frameSurface& screen, std::span<const std::string> lines, point at, int width,
                     const menuColors& colors);

 private:
  const itemEffects& effectsRead() const;

  const base::ViewPtr& data_;
  std::optional<messageFont>& font_;
  // The words and spells of help lines, read on first need; const readers fill it.
  mutable std::optional<itemEffects> effects_;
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
