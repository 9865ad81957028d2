#pragma once

#include <span>
#include <string>
#include <vector>

#include "cmd/kelplay/text/menu_window.h"
#include "internal/base/image.h"
#include "internal/controls/buttons.h"

namespace kelplay {

class frameSurface;

inline constexpr int historyLines = 7;
inline constexpr screenRect historyArea{84, 40, 556, 236};
inline constexpr char historyCaption[] = "直前の会話履歴";

// The viewer of the last event's messages. It keeps its own copy of the lines, so messages shown later
// leave an open viewer as it was.
struct historyView {
  std::vector<std::string> lines;
  int top = 0;  // the first shown line

  int last() const;  // the largest top
  bool moreAbove() const { return top > 0; }
  bool moreBelow() const { return top < last(); }
  std::span<const std::string> shown() const;

  // Scrolls by the first direction pressed; true when the viewer is to close.
  bool update(controls::Buttons pressed);
};

// The lines of the messages with an empty line between two, opened on the newest lines.
historyView newHistoryView(const std::vector<std::vector<std::string>>& messages);

// The inside of the caption's window for a caption w pixels wide.
screenRect historyTitleArea(int w);

// A scroll mark 14 pixels wide and 7 high, its point up or down, its top left corner at (x, y).
void drawTriangle(frameSurface& screen, int x, int y, bool up, base::Color colour);

}  // namespace kelplay
