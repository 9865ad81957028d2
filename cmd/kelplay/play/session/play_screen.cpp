/*
 * Keeps the play's screens in layer order and decides which of them gets a frame's buttons, which
 * are drawn and which judge the key sounds. Input and sounds are searched from the top down,
 * drawing runs from the bottom up. Drawing and the picture key share one selection of screens, so
 * the key describes what would be drawn.
 */
#include "cmd/kelplay/play/session/play_screen.h"

#include <algorithm>

namespace kelplay {

void screenStack::insert(const void* kind, std::unique_ptr<playScreen> screen) {
  const screenLayer layer = screen->layer();
  // Stops at the first strictly higher layer, so a screen pushed later goes above earlier ones of
  // its own layer.
  const auto at =
      std::find_if(screens_.begin(), screens_.end(), [&](const auto& s) { return s->layer() > layer; });
  const auto index = at - screens_.begin();
  // Both lists get the entry at the same index, since find looks up a screen by the index of its
  // kind.
  kinds_.insert(kinds_.begin() + index, kind);
  screens_.insert(at, std::move(screen));
}

bool screenStack::update(const frameInput& input, base::Status& result) {
  for (auto it = screens_.rbegin(); it != screens_.rend(); ++it) {
    playScreen& s = **it;
    if (!s.up() || !s.takesInput()) continue;
    result = s.update(input);
    return true;
  }
  return false;
}

std::vector<playScreen*> screenStack::shown(const playScreen* end) const {
  // A null or unknown end matches no screen, and the search then gives the end of the list: every
  // layer is considered.
  auto last = std::find_if(screens_.begin(), screens_.end(), [&](const auto& s) { return s.get() == end; });
  auto first = screens_.begin();
  for (auto it = last; it != screens_.begin();) {
    --it;
    if ((*it)->up() && (*it)->hidesBelow()) {
      first = it;
      break;
    }
  }
  std::vector<playScreen*> shown;
  for (auto it = first; it != last; ++it)
    if ((*it)->up()) shown.push_back(it->get());
  return shown;
}

void screenStack::draw(frameSurface& screen, const playScreen* end) {
  // Both passes draw the same screens.
  const std::vector<playScreen*> drawn = shown(end);
  for (playScreen* s : drawn) s->draw(screen);
  // Runs from the top down, so that the lowest screen's enclosing windows are drawn last, over the
  // others.
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) (*it)->drawAbove(screen);
}

void screenStack::picture(pictureKey& key, const playScreen* end) {
  for (playScreen* s : shown(end)) {
    key.add(static_cast<int>(s->layer()));
    s->picture(key);
    // One screen that cannot tell its picture makes the whole key unknown, so the rest need not be
    // asked.
    if (!key.known()) return;
  }
}

bool screenStack::fieldCovered() const {
  return std::any_of(screens_.begin(), screens_.end(),
                     [](const auto& s) { return s->up() && s->coversField(); });
}

const playScreen* screenStack::top() const {
  for (auto it = screens_.rbegin(); it != screens_.rend(); ++it)
    if ((*it)->up()) return it->get();
  return nullptr;
}

std::optional<pageKeys> screenStack::keys(controls::Buttons pressed) const {
  for (auto it = screens_.rbegin(); it != screens_.rend(); ++it) {
    const playScreen& s = **it;
    if (!s.up() || !s.takesInput()) continue;
    // Unlike update, the search goes on below a screen that gives no answer.
    if (std::optional<pageKeys> page = s.keys(pressed)) return page;
  }
  return std::nullopt;
}

void screenStack::fieldLeft() {
  for (auto it = screens_.rbegin(); it != screens_.rend(); ++it) (*it)->fieldLeft();
}

}  // namespace kelplay
