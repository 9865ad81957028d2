/*
 * Lays printed text out in the message window and carries out the control characters inside it.
 * print decodes the text one character at a time; ordinary characters go through printCharacter,
 * which turns a full page before putCharacter places anything. windowRoom holds the window and the
 * cursor these calls share, while logicTask adds the waiting, the redrawing and the history. Page
 * turns go through nextPage, so a page is remembered before its texts are cleared.
 */
#include <string_view>

#include "internal/base/utf8.h"
#include "internal/classic/logic_task.h"

namespace classic {
namespace {

constexpr int pauseMilliseconds = 200;

// Marks that may hang past the last column rather than start a line.
constexpr std::u32string_view hanging = U"、。，．・？！´ー～‥’”）〕］｝〉》」』】″";

}  // namespace

windowPtr windowRoom::openMessage(int left, int top, int right, int bottom, int row) {
  messageWindow.window = open(left, top, right, bottom);
  messageWindow.row = row;
  clearMessage();
  return messageWindow.window;
}

void windowRoom::openEventMessage(int textDy) {
  messageWindow.window = open(messageLeft, 1, messageRight, 5);
  messageWindow.window->textDy = textDy;
  messageWindow.open = true;
  messageWindow.row = 2;
  clearMessage();
}

void windowRoom::clearMessage() {
  if (messageWindow.window) messageWindow.window->Texts.clear();
  // column is the last cell taken on the line, so -1 means an empty line and the first character
  // lands in cell 0.
  messageWindow.column = -1;
  messageWindow.line = 0;
}

void windowRoom::newLine() {
  messageWindow.column = -1;
  ++messageWindow.line;
}

void windowRoom::closeMessage() {
  messageWindow.open = false;
  messageWindow.row = 1;
}

bool windowRoom::pageFull() const {
  const messageState& m = messageWindow;
  // A line past the end also counts as full, so a # on the last line turns no page itself; the
  // next printed character does.
  return (m.line == messageLines - 1 && m.column == messageColumns - 1) || m.line >= messageLines;
}

void windowRoom::putCharacter(char32_t character) {
  messageState& m = messageWindow;
  ++m.column;
  int place = 0;
  if (runeColumns(character) == 2) {
    // After twenty full-width characters column is 39, so the next one arrives at 40: a hanging
    // mark stays there, any other full-width character moves to cell 0 of the next line.
    bool hangs = m.column == messageColumns && hanging.find(character) != std::u32string_view::npos;
    if ((m.column == messageColumns && !hangs) || m.column > messageColumns) {
      m.column = 0;
      ++m.line;
    }
    place = m.column;
    ++m.column;
  } else {
    if (m.column >= messageColumns) {
      m.column = 0;
      ++m.line;
    }
    place = m.column;
  }
  if (!m.window) return;
  Window& w = *m.window;
  int column = place + messageColumn, line = m.row + m.line;
  if (!w.Texts.empty()) {
    Text& last = w.Texts.back();
    // A character that directly follows the last run joins it, so a line without gaps stays a
    // single Text.
    if (last.Line == line && last.Column + textColumns(last.Value) == column) {
      base::AppendRune(last.Value, character);
      return;
    }
  }
  Text t{.Column = column, .Line = line, .Dy = w.textDy};
  base::AppendRune(t.Value, character);
  w.Texts.push_back(std::move(t));
}

void logicTask::openMessage() { windowing.openEventMessage(comforts.waitMark ? -messageRaise : 0); }

void logicTask::clearMessage() { windowing.clearMessage(); }

void logicTask::newLine() { windowing.newLine(); }

void logicTask::closeMessage() {
  if (!windowing.message().open) return;
  redrawCells(rectangle{4, 0, 16, 5});
  drawAll();
  windowing.closeMessage();
}

void logicTask::print(std::string_view text) {
  if (!windowing.message().window) openMessage();
  history.pageShown();
  std::size_t i = 0;
  while (i < text.size()) {
    base::DecodedRune d = base::DecodeRune(text.substr(i));
    i += d.size;
    switch (d.rune) {
      case U'\0':
        return;
      case U'\n':
      case U'\r':
        break;
      case U'#':
        newLine();
        break;
      case U';':
        wait(delayUpdates(pauseMilliseconds));
        break;
      case U'@':
        // An automatic wait replaces the key press here; the page is turned either way.
        if (!waitsByItself()) waitMessagePress();
        nextPage();
        break;
      case U'_':
        waitRelease();
        waitMessagePress();
        nextPage();
        break;
      default:
        printCharacter(d.rune);
    }
  }
}

void logicTask::printCharacter(char32_t character) {
  if (windowing.pageFull()) {
    waitRelease();
    waitMessagePress();
    nextPage();
  }
  windowing.putCharacter(character);
}

// The page shown is kept for the message history before it is cleared.
void logicTask::nextPage() {
  rememberPage();
  clearMessage();
}

}  // namespace classic
