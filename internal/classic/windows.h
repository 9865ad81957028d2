#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/classic/work_files.h"

namespace classic {

inline constexpr int ColumnWidth = 8;
inline constexpr int LineHeight = 24;
inline constexpr int glyphHeight = 16;
inline constexpr int messageColumn = 20;
inline constexpr int messageColumns = 40;
inline constexpr int messageLines = 4;
inline constexpr int messageLeft = 16;
inline constexpr int messageRight = 63;
inline constexpr int markDy = 10;
inline constexpr int markBlinkUpdates = 30;
inline constexpr int messageRaise = 8;
inline constexpr int menuCancelled = -1;
inline constexpr int nextPage = 19;
inline constexpr int previousPage = 20;
inline constexpr int goldColumn = 52;

// A 16x16 one-bit picture: 16 rows, top first, bit 15 the leftmost pixel.
using badge = std::array<std::uint16_t, 16>;

inline constexpr badge waitingMarker{0x7FFE, 0x3FFC, 0x1FF8, 0x0FF0, 0x07E0, 0x03C0, 0x0180};

// The colour class the player draws a text in.
enum Mark : std::uint8_t { Plain = 0, Better = 1, Worse = 2, Worn = 3, Barred = 4 };

// A run of text the player draws at x = Column * 8, y = Line * 24 + Dy. Inverse, From and To are set by
// VisibleText only; with To not 0 only the pixels from From to To are drawn.
struct Text {
  int Column = 0;
  int Line = 0;
  int Dy = 0;
  std::string Value{};
  bool Inverse = false;
  classic::Mark Mark = Plain;
  const badge* Badge = nullptr;  // drawn instead of the value, which is then a full-width space
  int From = 0;
  int To = 0;

  friend bool operator==(const Text&, const Text&) = default;
};

struct Cursor {
  int Column = 0;
  int Line = 0;
  bool Shown = false;
};

// A pixel rectangle, right and bottom edges excluded.
struct rectangle {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  bool within(const rectangle& outer) const {
    return x0 >= outer.x0 && y0 >= outer.y0 && x1 <= outer.x1 && y1 <= outer.y1;
  }
  bool overlaps(const rectangle& other) const {
    return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
  }
  friend bool operator==(const rectangle&, const rectangle&) = default;
};

// A framed rectangle of text cells, bounds inclusive. The stack and the message state hold windows by
// shared pointer: a window is one engine object wherever it is held, and identity is the pointer.
struct Window {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  std::vector<Text> Texts{};
  std::shared_ptr<classic::Cursor> Cursor{};
  int Highlight = 0;  // a line shown inverse; 0 for none
  bool vitals = false;
  std::shared_ptr<const Picture> picture{};
  int textDy = 0;
  bool waiting = false;

  // In pixels; the columns snap to pairs.
  rectangle Bounds() const;
  // Replaces the text at exactly this cell, else appends a plain one.
  void put(int column, int line, std::string value);
};

using windowPtr = std::shared_ptr<Window>;

struct messageState {
  windowPtr window{};  // the last message window, kept after it leaves the stack
  bool open = false;
  int row = 0;
  int column = -1;
  int line = 0;
};

// A chooser's layout. show is called with the place whenever the cursor is placed; it lives for the
// one choose call it is handed to.
struct menu {
  std::vector<std::string> items{};
  int width = 0;
  int columns = 1;
  int rows = 1;
  int x = 0;
  int y = 0;
  int initial = 0;
  bool paging = false;
  std::function<void(int)> show = nullptr;
};

// 1 for a character that is one byte in Shift_JIS, else 2 (also for one it cannot encode).
int runeColumns(char32_t character);
int textColumns(std::string_view text);
// Spaces and printable ASCII in their full-width forms.
std::string wide(std::string_view text);
std::string goldText(int gold);

}  // namespace classic
