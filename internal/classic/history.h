#pragma once

#include <string>
#include <vector>

#include "internal/classic/windows.h"

namespace classic {

inline constexpr int titleTop = 6;
inline constexpr int titleBottom = 7;
inline constexpr int titleColumns = 16;
inline constexpr int titleDy = 16;
inline constexpr int historyTop = 8;
inline constexpr int historyBottom = 14;
inline constexpr int historyLines = 5;
inline constexpr int historyMarkColumn = 60;
inline constexpr int markUpDy = 4;
// How many updates a History press on the field may wait for the field to look at it.
inline constexpr int historyRequestUpdates = 6;

inline constexpr badge upMarker{0x0180, 0x03C0, 0x07E0, 0x0FF0, 0x1FF8, 0x3FFC, 0x7FFE};

// The window's texts as lines, top to bottom, each line's texts joined left to right.
std::vector<std::string> pageLines(const Window& window);
// The title above the history window.
windowPtr titleWindow();
// Shows lines from top on, with a marker for more above and for more below last.
void showHistoryLines(Window& window, const std::vector<std::string>& lines, int top, int last);

}  // namespace classic
