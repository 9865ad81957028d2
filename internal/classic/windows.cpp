/*
 * Keeps a stack of framed text windows, bottom first, and turns it into the list of text runs that
 * can be seen. Opening a window first drops those whose pixels it covers; the logicTask methods
 * mostly forward to the windowRoom they share. VisibleText walks the stack upwards and tests each
 * character cell against the windows higher up. That test, the dropping of windows and the width
 * of a run all rest on Bounds and runeColumns, so these must agree on the 8-pixel column.
 */
#include "internal/classic/windows.h"

#include <algorithm>

#include <fmt/format.h>

#include "internal/base/sjis.h"
#include "internal/base/utf8.h"
#include "internal/classic/logic_task.h"
#include "internal/classic/window_room.h"

namespace classic {

// Both edge columns are rounded down to even and the right pair is included whole: columns 10 to
// 20 and 11 to 21 both give pixels 80 to 176. A right edge in a pair left of the left one gives an
// empty rectangle.
rectangle Window::Bounds() const {
  return rectangle{(Left & ~1) * ColumnWidth, Top * LineHeight, ((Right & ~1) + 2) * ColumnWidth,
                   Bottom * LineHeight + LineHeight};
}

// A replaced text keeps its Dy, Mark and Badge; only the value changes.
void Window::put(int column, int line, std::string value) {
  for (Text& t : Texts) {
    if (t.Column == column && t.Line == line) {
      t.Value = std::move(value);
      return;
    }
  }
  Texts.push_back(Text{.Column = column, .Line = line, .Value = std::move(value)});
}

int runeColumns(char32_t character) {
  auto encoded = base::EncodeShiftJIS(character);
  return encoded && encoded->size() == 1 ? 1 : 2;
}

int textColumns(std::string_view text) {
  int n = 0;
  base::ForEachRune(text, [&](char32_t r, size_t, size_t) { n += runeColumns(r); });
  return n;
}

std::string wide(std::string_view text) {
  std::string out;
  base::ForEachRune(text, [&](char32_t r, size_t, size_t) {
    // The space needs its own case, since adding 0xFEE0 to it would give U+FF00 and not the
    // ideographic space U+3000.
    if (r == U' ')
      r = U'\u3000';
    else if (r >= 0x21 && r <= 0x7E)
      r += 0xFEE0;
    base::AppendRune(out, r);
  });
  return out;
}

// The number is padded to eight places before widening, so amounts of up to eight digits take ten
// full-width characters, 20 columns.
std::string goldText(int gold) { return wide(fmt::format("G/{:8d}", gold)); }

windowPtr windowRoom::open(int left, int top, int right, int bottom) {
  auto w = std::make_shared<Window>();
  w->Left = left;
  w->Top = top;
  w->Right = right;
  w->Bottom = bottom;
  // Must come before the push: the new window lies within its own bounds and would be dropped too.
  drop(w->Bounds());
  push(w);
  return w;
}

windowPtr logicTask::openWindow(int left, int top, int right, int bottom) {
  return windowing.open(left, top, right, bottom);
}

void windowRoom::drop(rectangle area) {
  std::erase_if(windows, [&](const windowPtr& w) {
    rectangle b = w->Bounds();
    return b.empty() || b.within(area);
  });
}

void windowRoom::withdraw(const windowPtr& window) {
  std::erase_if(windows, [&](const windowPtr& w) { return w == window; });
}

void windowRoom::overlay(const windowPtr& window) {
  if (std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
}

void windowRoom::raise(const windowPtr& window) {
  auto it = std::find(windows.begin(), windows.end(), window);
  // Rotating by one moves only this window to the end; those above it slide down in their order.
  if (it != windows.end()) std::rotate(it, it + 1, windows.end());
}

windowPtr windowRoom::find(int left, int top, int right, int bottom) const {
  for (const windowPtr& w : windows) {
    if (w->Left == left && w->Top == top && w->Right == right && w->Bottom == bottom) return w;
  }
  return nullptr;
}

std::optional<std::size_t> windowRoom::placeOf(const windowPtr& window) const {
  auto it = std::find(windows.begin(), windows.end(), window);
  if (it == windows.end()) return std::nullopt;
  return static_cast<std::size_t>(it - windows.begin());
}

void windowRoom::insert(std::size_t place, windowPtr window) {
  windows.insert(windows.begin() + static_cast<std::ptrdiff_t>(std::min(place, windows.size())),
                 std::move(window));
}

void logicTask::dropWindows(rectangle area) { windowing.drop(area); }

void logicTask::redrawCells(rectangle area) {
  for (int y = std::max(area.y0, 0); y < std::min(area.y1, ScreenRows); ++y) {
    for (int x = std::max(area.x0, 0); x < std::min(area.x1, ScreenColumns); ++x) {
      auto cell = static_cast<std::size_t>(x + ScreenColumns * y);
      field.show(cell);
    }
  }
  // The windows are matched against the whole area, not the part clipped to the field above.
  dropWindows(rectangle{area.x0 * TileSize, area.y0 * TileSize, area.x1 * TileSize, area.y1 * TileSize});
}

void logicTask::withdrawWindow(const windowPtr& window) { windowing.withdraw(window); }

void logicTask::overlayWindow(const windowPtr& window) { windowing.overlay(window); }

std::vector<Text> logicTask::VisibleText() const {
  if (showing.sliding()) return {};
  return windowing.visibleText(clock);
}

std::vector<Text> windowRoom::visibleText(int clock) const {
  std::vector<Text> runs;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const Window& w = *windows[i];
    for (const Text& t : w.Texts) {
      int top = t.Line * LineHeight + t.Dy;
      // Tests one 8 by 16 pixel cell, moved by the text's Dy, against the windows above this one
      // only.
      auto hidden = [&](int cell) {
        rectangle r{cell * ColumnWidth, top, cell * ColumnWidth + ColumnWidth, top + glyphHeight};
        for (std::size_t j = i + 1; j < windows.size(); ++j) {
          if (r.overlaps(windows[j]->Bounds())) return true;
        }
        return false;
      };
      Text run{.Line = t.Line,
               .Dy = t.Dy,
               .Inverse = w.Highlight != 0 && t.Line == w.Highlight,
               .Mark = t.Mark,
               .Badge = t.Badge};
      bool open = false;
      // Closes the current run; the style fields stay in run for the next piece of the same text.
      auto end = [&] {
        if (open) runs.push_back(run);
        open = false;
      };
      int column = t.Column;
      base::ForEachRune(t.Value, [&](char32_t r, size_t at, size_t size) {
        int cells = runeColumns(r);
        int firstVisible = -1, visible = 0;
        for (int k = 0; k < cells; ++k) {
          if (hidden(column + k)) continue;
          if (firstVisible < 0) firstVisible = k;
          ++visible;
        }
        std::string_view character = std::string_view(t.Value).substr(at, size);
        if (visible == cells) {
          if (!open) {
            run.Column = column;
            run.Value.clear();
            // A half-covered character before this run may have left its pixel limits here.
            run.From = run.To = 0;
            open = true;
          }
          run.Value += character;
        } else {
          end();
          if (visible > 0) {
            // One half of a two-column character shows. At column 11 with cell 11 covered,
            // firstVisible is 1, so From is 96 and To 104; the whole character is kept and only
            // those pixels are drawn.
            run.Column = column;
            run.Value = std::string(character);
            run.From = (column + firstVisible) * ColumnWidth;
            run.To = run.From + ColumnWidth * visible;
            runs.push_back(run);
          }
        }
        column += cells;
      });
      end();
    }
    // Shown for clock 0 to 29, gone for 30 to 59, and so on. The mark skips the hidden test, so a
    // window above does not cut it.
    if (w.waiting && (clock / markBlinkUpdates) % 2 == 0) {
      // The middle of the snapped bounds, less one column as the mark is two wide: columns 16 to
      // 63 give (16 + 62 + 2) / 2 - 1 = 39.
      runs.push_back(Text{.Column = ((w.Left & ~1) + (w.Right & ~1) + 2) / 2 - 1,
                          .Line = w.Bottom,
                          .Dy = markDy,
                          .Value = "\u3000",
                          .Badge = &waitingMarker});
    }
  }
  return runs;
}

}  // namespace classic
