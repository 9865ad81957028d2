/*
 * Keeps the message pages of the current event and shows them in a scrolling window. A page is
 * flattened to lines when it is remembered, and the pages are joined with blank lines when the
 * history opens. The window opens either from a message's wait for a press or by a request that
 * noteButton records and requested takes up. While it is open, showHistory runs its own loop of
 * frames, and it leaves only once the buttons are released.
 */
#include "internal/classic/history.h"

#include <algorithm>
#include <memory>

#include "internal/classic/history_room.h"
#include "internal/classic/logic_task.h"

namespace classic {

std::vector<std::string> pageLines(const Window& window) {
  std::vector<Text> texts = window.Texts;
  // Stable, so texts at the same place keep the order in which they were put.
  std::stable_sort(texts.begin(), texts.end(), [](const Text& a, const Text& b) {
    return a.Line != b.Line ? a.Line < b.Line : a.Column < b.Column;
  });
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i == 0 || texts[i].Line != texts[i - 1].Line) lines.emplace_back();
    lines.back() += texts[i].Value;
  }
  return lines;
}

windowPtr titleWindow() {
  auto w = std::make_shared<Window>();
  w->Left = messageLeft;
  w->Top = titleTop;
  w->Right = messageLeft + titleColumns;
  w->Bottom = titleBottom;
  w->Texts.push_back(
      Text{.Column = messageLeft + 2, .Line = titleTop, .Dy = titleDy, .Value = "直前の会話履歴"});
  return w;
}

void showHistoryLines(Window& window, const std::vector<std::string>& lines, int top, int last) {
  window.Texts.clear();
  int n = static_cast<int>(lines.size());
  // Near the end fewer rows may be left than the window holds; the minimum keeps the index inside
  // lines.
  for (int row = 0; row < std::min(historyLines, n - top); ++row) {
    std::string line = lines[static_cast<std::size_t>(top + row)];
    // For a line of blanks only, the search gives npos, and adding 1 wraps it to 0, so the whole
    // line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    window.Texts.push_back(
        Text{.Column = messageColumn, .Line = historyTop + 1 + row, .Value = std::move(line)});
  }
  if (top > 0)
    window.Texts.push_back(Text{.Column = historyMarkColumn,
                                .Line = historyTop + 1,
                                .Dy = markUpDy,
                                .Value = "　",
                                .Badge = &upMarker});
  if (top < last)
    window.Texts.push_back(Text{.Column = historyMarkColumn,
                                .Line = historyTop + 1 + historyLines - 1,
                                .Dy = markDy,
                                .Value = "　",
                                .Badge = &waitingMarker});
}

void historyRoom::noteButton(bool down, bool keep, int clock) {
  if (keep && down && !state.historyHeld) {
    state.historyAsked = true;
    state.askedAt = clock;
  }
  // Noted even when no history is kept, so a button held down across calls counts as one press.
  state.historyHeld = down;
}

bool historyRoom::requested(int clock) {
  // A press at clock 100 is still good at 106 and stale at 107. Either way it is used up by this
  // call.
  bool asked = state.historyAsked && clock - state.askedAt <= historyRequestUpdates;
  state.historyAsked = false;
  return asked;
}

void historyRoom::start() {
  // Starting again under the same event number keeps the pages gathered so far.
  if (state.eventNumber != state.historyOf) {
    state.history.clear();
    state.historyOf = state.eventNumber;
  }
}

void historyRoom::remember(const Window& page) {
  if (!state.inEvent || !state.pageShown) return;
  // Cleared so that one showing of a page is stored at most once.
  state.pageShown = false;
  std::vector<std::string> lines = pageLines(page);
  if (!lines.empty()) state.history.push_back(std::move(lines));
}

std::vector<std::string> historyRoom::text() const {
  std::vector<std::string> lines;
  for (const auto& page : state.history) {
    // Compares addresses to put a blank line before every page but the first.
    if (&page != &state.history.front()) lines.emplace_back();
    lines.insert(lines.end(), page.begin(), page.end());
  }
  return lines;
}

bool logicTask::historyRequested() { return history.requested(clock); }

void logicTask::startHistory() { history.start(); }

void logicTask::rememberPage() {
  if (comforts.keepHistory && windowing.message().window) history.remember(*windowing.message().window);
}

void logicTask::waitPressOrHistory() {
  if (input.Shift) {
    wait(shiftPause);
    return;
  }
  // Starts from the present input, so a History button already held does not open the window.
  Input previous = input;
  for (;;) {
    if (input.any()) return;
    if (input.History && !previous.History && !history.empty()) {
      // The page now waiting is kept only when it moves on, so the window shows the ones before it.
      showHistory();
      previous = input;
      continue;
    }
    previous = input;
    frame();
  }
}

std::vector<std::string> logicTask::historyText() const { return history.text(); }

void logicTask::showHistory() {
  windowPtr title = titleWindow();
  auto box = std::make_shared<Window>();
  box->Left = messageLeft;
  box->Top = historyTop;
  box->Right = messageRight;
  box->Bottom = historyBottom;
  overlayWindow(title);
  overlayWindow(box);
  history.forgetRequest();
  screenRoom::fieldCover over = showing.coverField(false);
  auto takeDown = [&] {
    over.lift();
    withdrawWindow(box);
    withdrawWindow(title);
    history.forgetRequest();
  };
  try {
    std::vector<std::string> lines = historyText();
    // The highest first line: 12 lines give 7, and five or fewer give 0, which leaves nothing to
    // scroll. The window opens there, on the newest lines.
    const int last = std::max(0, static_cast<int>(lines.size()) - historyLines);
    int top = last;
    showHistoryLines(*box, lines, top, last);
    Input previous = input;
    for (;;) {
      frame();
      // Only a button that was up in the frame before counts, so holding one scrolls a single
      // step.
      auto fresh = [&](bool Input::*button) { return input.*button && !(previous.*button); };
      if (fresh(&Input::Confirm) || fresh(&Input::Cancel) || fresh(&Input::History)) break;
      int was = top;
      if (fresh(&Input::Up)) {
        top = std::max(0, top - 1);
      } else if (fresh(&Input::Down)) {
        top = std::min(last, top + 1);
      } else if (fresh(&Input::Left)) {
        top = std::max(0, top - historyLines);
      } else if (fresh(&Input::Right)) {
        top = std::min(last, top + historyLines);
      }
      previous = input;
      if (top != was) showHistoryLines(*box, lines, top, last);
    }
  } catch (...) {
    // The release wait makes a frame, so a closed play raises its quit signal again from it.
    takeDown();
    waitRelease();
    throw;
  }
  takeDown();
  // Without this wait, waitPressOrHistory would see the closing button still held and take it as
  // the press that moves the message on.
  waitRelease();
  // Drops a History press noted during the wait, which could otherwise open the window again.
  history.forgetRequest();
}

}  // namespace classic
