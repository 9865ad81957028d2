#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "cmd/kelplay/ground/shown_frame.h"
#include "cmd/kelplay/play/session/menu_sounds.h"
#include "internal/base/result.h"
#include "internal/controls/buttons.h"

namespace kelplay {

class frameSurface;

// The buttons of one frame: those held, and those newly pressed.
struct frameInput {
  controls::Buttons held{};
  controls::Buttons pressed{};
};

// A screen's place among the play's screens, from the bottom up. A screen is drawn over those of the layers
// below and takes the frame before them; the field's frame draws the field's layers through its brightness.
enum class screenLayer : std::uint8_t {
  start,
  field,
  shop,
  history,
  fieldMenu,
  inventory,
  member,
  picture,
  fieldFrame,
  battle,
  leave,
};

// One screen of the second-generation play. The stack asks each screen whether it is up, so that a
// screen's state may be opened and closed by the engine's events and the screen's own update alike.
class playScreen {
 public:
  virtual ~playScreen() = default;

  virtual screenLayer layer() const = 0;
  virtual bool up() const = 0;
  // The frame's buttons go to the topmost screen that is up and takes them.
  virtual bool takesInput() const { return true; }
  // The field stands still below it: its glides are dropped.
  virtual bool coversField() const { return false; }
  // Nothing below it shows: the frame's drawing starts here.
  virtual bool hidesBelow() const { return coversField(); }

  virtual base::Status update(const frameInput& input) = 0;
  virtual void draw(frameSurface& screen) = 0;
  // Adds what draw would show now to the key, told without drawing; by default the screen cannot tell, and
  // is drawn every frame.
  virtual void picture(pictureKey& key) { key.unknown(); }
  // After the screens above have drawn: for a screen whose windows enclose theirs.
  virtual void drawAbove(frameSurface&) {}
  // The field is gone: a screen that showed something of it closes.
  virtual void fieldLeft() {}
  // What the frame's presses do on the screen's page, as far as their sounds go, judged before the screen
  // takes them; none when it has no page of its own and the screen below judges.
  virtual std::optional<pageKeys> keys(controls::Buttons) const { return std::nullopt; }
};

// The play's screens by their layers, from the bottom up; a screen keeps its place, and is skipped while it
// is down.
class screenStack {
 public:
  // Puts the screen above those of its layer and below, whenever it is pushed; returns the screen, which the
  // stack owns.
  template <typename T>
  T& push(std::unique_ptr<T> screen) {
    static_assert(std::is_final_v<T>, "screens are found by their exact type");
    T& s = *screen;
    insert(kindOf<T>(), std::move(screen));
    return s;
  }
  bool empty() const { return screens_.empty(); }

  // The frame goes to one screen; false when none took it.
  bool update(const frameInput& input, base::Status& result);
  // The screens that show, from the topmost that hides what is below it up to (not including) end.
  void draw(frameSurface& screen, const playScreen* end = nullptr);
  // The key of what draw would show, from the same screens.
  void picture(pictureKey& key, const playScreen* end = nullptr);
  bool fieldCovered() const;
  // The topmost screen that is up; none when none is.
  const playScreen* top() const;
  // Every screen, up or not, from the top down.
  void fieldLeft();
  // Asked of the screen that the frame goes to, and on down while a screen leaves it to the one below;
  // none when no screen judged.
  std::optional<pageKeys> keys(controls::Buttons pressed) const;

  // Screens look each other up several times a frame: by a tag of their type, which costs a compare where
  // a dynamic_cast would compare type names.
  template <typename T>
  T* find() const {
    const void* kind = kindOf<T>();
    for (std::size_t i = 0; i < kinds_.size(); ++i)
      if (kinds_[i] == kind) return static_cast<T*>(screens_[i].get());
    return nullptr;
  }

 private:
  void insert(const void* kind, std::unique_ptr<playScreen> screen);
  // The screens that show, in drawing order.
  std::vector<playScreen*> shown(const playScreen* end) const;

  template <typename T>
  static const void* kindOf() {
    static const char tag = 0;
    return &tag;
  }

  std::vector<std::unique_ptr<playScreen>> screens_;
  std::vector<const void*> kinds_;  // the type of each screen, in the same order
};

}  // namespace kelplay
