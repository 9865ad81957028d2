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

  messageState& message() { return messageWindow; }
  const messageState& message() const { return messageWindow; }

 private:
  std::vector<windowPtr> windows;
  messageState messageWindow;

  friend struct taskProbe;
};

}  // namespace classic
