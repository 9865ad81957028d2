/*
 * Keeps the scroll position of the message history and draws it over the play. openHistory()
 * flattens the scenario's messages into the lines of a historyView and stores it in the session;
 * update() then moves its top line and returns true when the view should close. drawHistory()
 * paints the lines that shown() picks, and draws nothing while no view is stored.
 */
#include "cmd/kelplay/play/message_history.h"

#include <algorithm>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/play/history_screen.h"
#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/text/text_draw.h"

namespace kelplay {

using namespace controls;

// The largest top that still fills the page: with historyLines + 3 lines it is 3, and with a page
// or less it is 0, so nothing scrolls.
int historyView::last() const { return std::max(static_cast<int>(lines.size()) - historyLines, 0); }

std::span<const std::string> historyView::shown() const {
  const size_t from = std::min(static_cast<size_t>(std::max(top, 0)), lines.size());
  return std::span(lines).subspan(from, std::min<size_t>(historyLines, lines.size() - from));
}

bool historyView::update(Buttons pressed) {
  // Closing is tested first, so a press of Cancel and Up together closes without scrolling.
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
    // A blank line goes between messages, none before the first: messages of 2 and 3 lines make 6
    // lines.
    if (i > 0) v.lines.emplace_back();
    v.lines.insert(v.lines.end(), messages[i].begin(), messages[i].end());
  }
  // Opens on the newest lines; this must follow the loop, since last() counts the lines.
  v.top = v.last();
  return v;
}

// Leaves 16 pixels either side of a caption w wide drawn at x 100.
screenRect historyTitleArea(int w) { return {84, 8, 116 + w, 28}; }

void drawTriangle(frameSurface& screen, int x, int y, bool up, base::Color colour) {
  for (int r = 0; r < 7; r++) {
    // Pointing up, the rows widen 2, 4 to 14; pointing down, they narrow 14 to 2. Each is centred
    // in 14 pixels, so the first upward row starts at x + 6.
    const int w = up ? 2 * r + 2 : 14 - 2 * r;
    const int x0 = x + (14 - w) / 2;
    screen.FillRect(x0, y + r, x0 + w, y + r + 1, colour);
  }
}

bool openHistory(playSession& s, Buttons pressed) {
  if (!s.extensions.MessageHistory || !(pressed & History)) return false;
  const kelmo::Scenario& scenario = *s.scenario;
  // While figures move in a script nothing is on the screen to look back from.
  if (scenario.Busy() && scenario.Message.empty() && !scenario.Choice) return false;
  // Taken once on opening; the view keeps its own copy of the lines and does not follow later
  // messages.
  const std::vector<std::vector<std::string>> messages = scenario.MessageHistory();
  if (messages.empty()) return false;
  s.history = newHistoryView(messages);
  return true;
}

bool playSession::historyOpen() const { return history.has_value(); }

void playSession::drawHistory(frameSurface& screen) {
  if (!history) return;
  const menuColors colors = fieldMenuColors();
  colors.frame(screen, historyArea);
  colors.frame(screen, historyTitleArea(textWidth(historyCaption)));
  drawText(font, screen, historyCaption, 100, 10, colors.text);
  {
    // The inner block limits the clip to the lines of text; the triangles are drawn after it ends.
    clipTo clip(screen, historyArea);
    int y = historyArea.y0 + 12;
    for (const std::string& line : history->shown()) {
      drawText(font, screen, line, 96, y, colors.text);
      y += menuLineHeight;
    }
  }
  if (history->moreAbove()) drawTriangle(screen, 528, 52, true, colors.text);
  if (history->moreBelow()) drawTriangle(screen, 528, 216, false, colors.text);
}

}  // namespace kelplay
