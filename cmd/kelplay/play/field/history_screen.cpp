/*
 * Looks back on the scenario's messages in a window over the field, with the optional view_ as its
 * whole state. openOnKey fills view_ from a copy of the history, update passes keys to it until it
 * asks to close, and up() reports it. The methods update, draw and picture dereference view_
 * unchecked, so they need an open viewer.
 */
#include "cmd/kelplay/play/field/history_screen.h"

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/text/text_draw.h"

namespace kelplay {

using namespace controls;

bool historyScreen::up() const { return s_.walk() && view_; }

bool historyScreen::openOnKey(Buttons pressed) {
  if (!s_.work().extensions.MessageHistory || !(pressed & History)) return false;
  const kelmo::Scenario& scenario = *s_.scenario();
  // While figures move in a script nothing is on the screen to look back from.
  if (scenario.Busy() && scenario.Message.empty() && !scenario.Choice) return false;
  const std::vector<std::vector<std::string>> messages = scenario.MessageHistory();
  if (messages.empty()) return false;
  view_ = newHistoryView(messages);
  return true;
}

base::Status historyScreen::update(const frameInput& input) {
  if (view_->update(input.pressed)) view_.reset();
  return {};
}

void historyScreen::picture(pictureKey& key) {
  s_.pictureMenuColors(key);
  const std::span<const std::string> shown = view_->shown();
  // The count goes in ahead of the lines, so how many strings follow is itself part of the key.
  key.add(shown.size());
  for (const std::string& line : shown) key.add(line);
  key.add(view_->moreAbove());
  key.add(view_->moreBelow());
}

void historyScreen::draw(frameSurface& screen) {
  const menuColors colors = s_.fieldMenuColors();
  colors.frame(screen, historyArea);
  colors.frame(screen, historyTitleArea(textWidth(historyCaption)));
  drawText(s_.drawing().font, screen, historyCaption, 100, 10, colors.text);
  {
    // The clip cuts a line too wide for the window at its inside edge; the block ends it before
    // the marks are drawn.
    clipTo clip(screen, historyArea);
    int y = historyArea.y0 + 12;
    for (const std::string& line : view_->shown()) {
      drawText(s_.drawing().font, screen, line, 96, y, colors.text);
      y += menuLineHeight;
    }
  }
  if (view_->moreAbove()) drawTriangle(screen, 528, 52, true, colors.text);
  if (view_->moreBelow()) drawTriangle(screen, 528, 216, false, colors.text);
}

}  // namespace kelplay
