/*
 * Gives the menus their windows, their messages and a chooser for lists longer than a page.
 * Messages go through menuMessage, which takes the help down before opening the message window.
 * choosePaged redraws the page and asks again until an entry is accepted or the choice is
 * cancelled, leaving first and place in the caller's variables; turnPage decodes the chooser's
 * page codes for it.
 */
#include <algorithm>
#include <cstdlib>
#include <string>

#include "internal/classic/logic_task.h"
#include "internal/classic/menus.h"

namespace classic {

windowPtr logicTask::caption(int left, int top, int right, int bottom, std::string_view title,
                             std::string_view second) {
  windowPtr w = openWindow(left, top, right, bottom);
  w->put(left + 2, top + 1, "※" + std::string(title));
  if (!second.empty()) w->put(left + 4, top + 2, std::string(second));
  return w;
}

void logicTask::menuMessage() {
  endMenuHelp();
  windowing.openMessage(messageLeft, 10, messageRight, 14, 11);
}

void logicTask::notice(std::string_view text) {
  menuMessage();
  print(text);
  windowing.messageDone();
}

void logicTask::report(std::string_view text, base::Error err) {
  // Stored before the notice, which may wait for a key, so the problem can already be read while
  // the text stands.
  problem = std::move(err);
  notice(text);
}

void logicTask::raise(const windowPtr& window) { windowing.raise(window); }

windowPtr logicTask::findWindow(int left, int top, int right, int bottom) {
  if (windowPtr w = windowing.find(left, top, right, bottom)) return w;
  return openWindow(left, top, right, bottom);
}

windowPtr logicTask::windowAt(int left, int top, int right, int bottom) {
  windowPtr w = findWindow(left, top, right, bottom);
  raise(w);
  return w;
}

int logicTask::choosePaged(Window& window, classic::menu layout, int& first, int& place, int step, int total,
                           const std::function<void()>& heading, const std::function<std::string(int)>& entry,
                           const std::function<bool(int)>& choosable, const std::function<void(int)>& show) {
  // Wraps past the end, so a short last page goes on with the first entries; total must not be 0.
  auto index = [&](int at) { return (first + at) % total; };
  for (;;) {
    heading();
    layout.items.clear();
    for (int at = 0; at < layout.columns * layout.rows; ++at) layout.items.push_back(entry(index(at)));
    layout.initial = place;
    layout.show = nullptr;
    if (show) layout.show = [&](int at) { show(index(at)); };
    int chosen = choose(window, layout);
    if (chosen == menuCancelled) return -1;
    if (chosen < menuCancelled) {
      place = turnPage(chosen, first, step, total);
    } else {
      place = chosen;
      if (choosable(index(place))) return index(place);
    }
    // Reached after a page turn or a refused entry, before the list is asked again.
    frame();
  }
}

int turnPage(int result, int& first, int step, int total) {
  int moved = result < -20 ? -step : result == -20 ? 0 : step;
  // An empty list has no page to turn to.
  if (total > 0) first = ((first + moved) % total + total) % total;
  // The code is -20 plus or minus the place counted from 1: -14 pages forward from place 6 - 1 =
  // 5. A bare -20 gives place 0.
  return std::max(std::abs(result + 20) - 1, 0);
}

}  // namespace classic
