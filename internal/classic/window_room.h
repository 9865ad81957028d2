#pragma once

// The window stack and the message window.

#include <cstddef>
#include <optional>
#include <vector>

#include "internal/classic/windows.h"

namespace classic {

class windowRoom {
 public:
  // Bottom first.
  const std::vector<windowPtr>& stack() const { return windows; }
  void restore(std::vector<windowPtr> stack) { windows = std::move(stack); }
  void clear() { windows.clear(); }
  // Drops every window above the first count.
  void keepBottom(std::size_t count) {
    if (windows.size() > count) windows.resize(count);
  }
  void push(windowPtr window) { windows.push_back(std::move(window)); }
  // A new window with these bounds in text cells on top, the windows within its bounds dropped.
  windowPtr open(int left, int top, int right, int bottom);
  // At place, or on top when the stack has fewer windows.
  void insert(std::size_t place, windowPtr window);
  std::optional<std::size_t> placeOf(const windowPtr& window) const;
  // Drops the empty windows and those within area.
  void drop(rectangle area);
  void withdraw(const windowPtr& window);
  // On top, unless it is on the stack already.
  void overlay(const windowPtr& window);
  // To the top, when it is on the stack.
  void raise(const windowPtr& window);
  // The lowest window with these bounds, or none.
  windowPtr find(int left, int top, int right, int bottom) const;
  // The texts the stack shows, cut where a window above covers them; clock blinks the waiting marks.
  std::vector<Text> visibleText(int clock) const;

  const messageState& message() const { return messageWindow; }
  // The message goes into a new window with these bounds from row on, empty.
  windowPtr openMessage(int left, int top, int right, int bottom, int row);
  // The event's message window at the top, its texts moved by textDy.
  void openEventMessage(int textDy);
  void clearMessage();
  void newLine();
  // Whether the page has no place left for another character.
  bool pageFull() const;
  // The character at the next place, on a new line when it does not fit; a closing mark may hang past
  // the last column.
  void putCharacter(char32_t character);
  // The event's message is closed and the next one starts from row 1.
  void closeMessage();
  // The event's message window left the screen with the other windows.
  void messageGone() { messageWindow.open = false; }
  // A message lower down is done with; the next one starts from row 1.
  void messageDone() { messageWindow.row = 1; }
  // No message window, the next one starting from row.
  void forgetMessage(int row) { messageWindow = messageState{.row = row}; }

 private:
  std::vector<windowPtr> windows;
  messageState messageWindow;

  friend struct taskProbe;
};

}  // namespace classic
