/*
 * Words the help of items and spells, wraps it to pixel widths and draws it in a window sized to
 * the number of lines. The draw methods build on the line methods, which take the engine's lines
 * and wrap each one separately. Words and spells are loaded by the first request and kept, so the
 * session's files have to be in place before any help is asked for.
 */
#include "cmd/kelplay/play/session/item_help.h"

#include <algorithm>

#include "cmd/kelplay/text/menu_window.h"
#include "internal/base/strings.h"
#include "internal/kelmo/items.h"

namespace kelplay {

namespace {

std::vector<std::string> wrapAll(const std::vector<std::string>& engineLines,
                                 const std::vector<int>& widths) {
  std::vector<std::string> lines;
  for (const std::string& line : engineLines) {
    std::vector<std::string> wrapped = wrapDots(line, widths);
    lines.insert(lines.end(), std::make_move_iterator(wrapped.begin()),
                 std::make_move_iterator(wrapped.end()));
  }
  return lines;
}

}  // namespace

std::vector<std::string> wrapDots(std::string_view text, const std::vector<int>& widths) {
  // Without this return, size() - 1 below would wrap around to a huge index into an empty list.
  if (widths.empty()) return {std::string(text)};
  // The font's width depends only on the character, so the session's font need not exist to measure.
  return base::WrapGreedy(
      text, [](char32_t c) { return fontGlyphOffset(c).width; },
      [&](size_t line) { return widths[std::min(line, widths.size() - 1)]; });
}

const itemEffects& itemHelp::effectsRead() const {
  if (effects_) return *effects_;
  // Filled before anything is loaded, so a failed read counts as done too and is not tried again.
  effects_.emplace();
  effects_->words = kelmo::LoadMenuWords(data_.get());
  // The table has its full length from the start and is replaced only by one of exactly that
  // length, so a spell id below spellCount finds an entry even after a failed read.
  effects_->spells.resize(kelmo::spellCount);
  // A spell file that does not read words every spell as an empty one, silently and for good.
  if (data_) {
    if (auto spells = kelmo::LoadSpells(*data_);
        spells && spells->size() == static_cast<size_t>(kelmo::spellCount))
      effects_->spells = std::move(*spells);
  }
  return *effects_;
}

std::vector<std::string> itemHelp::effectsOf(const kelmo::Item& item) const {
  const itemEffects& e = effectsRead();
  return item.Effect(e.spells, e.words);
}

std::vector<std::string> itemHelp::effectLines(const kelmo::Item& item,
                                               const std::vector<int>& widths) const {
  return wrapAll(effectsOf(item), widths);
}

std::vector<std::string> itemHelp::spellLines(const kelmo::FieldSpell& spell,
                                              const std::vector<int>& widths) const {
  return wrapAll(spell.Effect(effectsRead().words), widths);
}

void itemHelp::drawEffectWindow(frameSurface& screen, const kelmo::Item& item, point at, int width,
                                const menuColors& colors) {
  // The margin comes off both sides: a window 408 wide leaves 408 - 2 * 28 = 352 pixels, or 22
  // full-width characters of 16.
  drawHelpLines(screen, effectLines(item, {width - 2 * itemHelpMargin}), at, width, colors);
}

void itemHelp::drawSpellWindow(frameSurface& screen, const kelmo::FieldSpell& spell, point at, int width,
                               const menuColors& colors) {
  drawHelpLines(screen, spellLines(spell, {width - 2 * itemHelpMargin}), at, width, colors);
}

void itemHelp::drawHelpLines(frameSurface& screen, std::span<const std::string> lines, point at, int width,
                             const menuColors& colors) {
  // Three lines of 24 give 72 + 16 = 88; an empty list still gives a window 16 high.
  const int height = menuLineHeight * static_cast<int>(lines.size()) + 16;
  // A list without a cursor: its rows are 24 apart from 12 down and 28 in, as help lines are.
  drawMenuList(screen, font_, screenRect{at.x, at.y, at.x + width, at.y + height}, lines, -1, colors);
}

}  // namespace kelplay
