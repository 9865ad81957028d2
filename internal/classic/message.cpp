#include <string_view>

#include "internal/base/utf8.h"
#include "internal/classic/logic_task.h"

namespace classic {
namespace {

constexpr int pauseMilliseconds = 200;

// Marks that may hang past the last column rather than start a line.
constexpr std::u32string_view hanging = U"、。，．・？！´ー～‥’”）〕］｝〉》」』】″";

}  // namespace

void logicTask::openMessage() {
  windowing.message().window = openWindow(messageLeft, 1, messageRight, 5);
  windowing.message().window->textDy = comforts.waitMark ? -messageRaise : 0;
  windowing.message().open = true;
  windowing.message().row = 2;
  clearMessage();
}

void logicTask::clearMessage() {
  if (windowing.message().window) windowing.message().window->Texts.clear();
  windowing.message().column = -1;
  windowing.message().line = 0;
}

void logicTask::newLine() {
  windowing.message().column = -1;
  ++windowing.message().line;
}

void logicTask::closeMessage() {
  if (!windowing.message().open) return;
  redrawCells(rectangle{4, 0, 16, 5});
  drawAll();
  windowing.message().open = false;
  windowing.message().row = 1;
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
  messageState& m = windowing.message();
  if ((m.line == messageLines - 1 && m.column == messageColumns - 1) || m.line >= messageLines) {
    waitRelease();
    waitMessagePress();
    nextPage();
  }
  ++m.column;
  int place = 0;
  if (runeColumns(character) == 2) {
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
    if (last.Line == line && last.Column + textColumns(last.Value) == column) {
      base::AppendRune(last.Value, character);
      return;
    }
  }
  Text t{.Column = column, .Line = line, .Dy = w.textDy};
  base::AppendRune(t.Value, character);
  w.Texts.push_back(std::move(t));
}

// The page shown is kept for the message history before it is cleared.
void logicTask::nextPage() {
  rememberPage();
  clearMessage();
}

}  // namespace classic
