/*
 * Joins the messages into one list of lines and scrolls a window of seven over it, keeping top
 * between 0 and last().
 */
#include "cmd/kelplay/play/field/message_history.h"

#include <algorithm>

#include "cmd/kelplay/ground/frame.h"

namespace kelplay {

using namespace controls;

// Twenty lines give 13; three give 0. The cast keeps the subtraction signed, so a short list
// cannot wrap round.
int historyView::last() const { return std::max(static_cast<int>(lines.size()) - historyLines, 0); }

std::span<const std::string> historyView::shown() const {
  // top is a public field, so it is brought into range here; past the end the span is empty.
  const size_t from = std::min(static_cast<size_t>(std::max(top, 0)), lines.size());
  return std::span(lines).subspan(from, std::min<size_t>(historyLines, lines.size() - from));
}

bool historyView::update(Buttons pressed) {
  // Closing keys come first: Confirm with Up closes without scrolling.
  if (pressed & (Confirm | Cancel | History)) return true;
  if (pressed & Up) {
    top = std::max(top - 1, 0);
  } else if (pressed & Down) {
    top = std::min(top + 1, last());
  } else if (pressed & Left) {
    top = std::max(top - historyLines, 0);
  } else if (pressed & Right) {
    top = std::min(top + historyLines, last());
  }
  return false;
}

historyView newHistoryView(const std::vector<std::vector<std::string>>& messages) {
  historyView v;
  for (size_t i = 0; i < messages.size(); i++) {
    if (i > 0) v.lines.emplace_back();
    v.lines.insert(v.lines.end(), messages[i].begin(), messages[i].end());
  }
  v.top = v.last();
  return v;
}

screenRect historyTitleArea(int w) { return {84, 8, 116 + w, 28}; }

void drawTriangle(frameSurface& screen, int x, int y, bool up, base::Color colour) {
  for (int r = 0; r < 7; r++) {
    // Upward the rows widen 2, 4, up to 14 and downward they shrink, centred in 14 pixels.
    const int w = up ? 2 * r + 2 : 14 - 2 * r;
    const int x0 = x + (14 - w) / 2;
    screen.FillRect(x0, y + r, x0 + w, y + r + 1, colour);
  }
}

}  // namespace kelplay
