#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "internal/classic/logic_task.h"

namespace classic {

std::pair<int, bool> logicTask::chooseFromStock(const stockPage& page) {
  const rectangle& r = page.window;
  windowPtr w = openWindow(r.x0, r.y0, r.x1, r.y1);
  int first = lastItem / 10 * 10;
  int place = lastItem % 10;
  for (;;) {
    w->put(page.title.x, page.title.y, fmt::format("← Page {:<2}→", first / 5 + 1));
    std::vector<std::string> lines;
    for (int i = 0; i < 10; ++i) {
      auto at = static_cast<std::size_t>((i + first) % stockSize);
      std::string entry;
      if (State.Items[at] < noItem)
        entry = padText(item(State.Items[at]).Name(), 16) + fmt::format(" ×{:2d}", State.Counts[at]);
      lines.push_back(padText(entry, 22));
    }
    std::function<void(int)> show;
    if (page.show)
      show = [&](int index) {
        page.show(State.Items[static_cast<std::size_t>((index + first) % stockSize)]);
      };
    int chosen = choose(*w, classic::menu{.items = std::move(lines),
                                          .width = 22,
                                          .columns = 2,
                                          .rows = 5,
                                          .x = page.entries.x,
                                          .y = page.entries.y,
                                          .initial = place,
                                          .paging = true,
                                          .show = show});
    if (chosen == menuCancelled) return {0, false};
    if (chosen < menuCancelled) {
      place = turnPage(chosen, first, 5, stockSize);
      frame();
      continue;
    }
    place = chosen;
    auto slot = static_cast<std::size_t>((place + first) % stockSize);
    if (State.Items[slot] >= noItem) {
      frame();
      continue;
    }
    lastItem = static_cast<std::uint8_t>(slot);
    return {State.Items[slot], true};
  }
}

std::pair<int, bool> logicTask::chooseItem() {
  helpHooks hooks;
  if (comforts.shopComfort) hooks = comfortSelling();
  auto chosen = chooseFromStock(
      stockPage{.window = {12, 7, 67, 12}, .title = {15, 7}, .entries = {13, 8}, .show = hooks.show});
  if (hooks.done) hooks.done();
  return chosen;
}

}  // namespace classic
