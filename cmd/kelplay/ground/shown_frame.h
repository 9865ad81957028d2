#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "internal/base/image.h"

union SDL_Event;

namespace kelplay {

class frameSurface;

// The picture last put on screen, so that a frame that shows the same is not put there again.
class shownFrame {
 public:
  // Whether the frame must go on screen: it differs from the one there, or the screen was lost since. A
  // frame that goes is remembered as the one shown.
  bool Take(frameSurface& frame);
  // The window was uncovered, resized or its drawing lost: the next frame goes on screen whatever it holds.
  void Forget() { held_ = false; }
  // Whether the screen holds the frame last taken, so that a frame known to be the same need not be drawn.
  bool Holds() const { return enabled && held_; }

  // Off: every frame goes on screen.
  bool enabled = true;

 private:
  std::vector<std::uint8_t> pixels_;
  bool held_ = false;
};

// What a frame shows, as values gathered from the state that its screens draw: two equal keys draw the same
// pixels. A screen that cannot tell cheaply marks the key unknown, and an unknown key equals none, so that
// its frames are always drawn.
class pictureKey {
 public:
  void clear() {
    bytes_.clear();
    kept_.clear();
    known_ = true;
  }
  void unknown() { known_ = false; }
  bool known() const { return known_; }

  template <typename T>
  requires(std::is_arithmetic_v<T> || std::is_enum_v<T>) void add(T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    bytes_.append(b, sizeof(T));
  }
  void add(std::string_view text) {
    add(text.size());
    bytes_.append(text);
  }
  void add(const char* text) { add(std::string_view(text)); }
  void add(const std::string& text) { add(std::string_view(text)); }
  void add(base::Color c) {
    for (std::uint8_t v : {c.r, c.g, c.b, c.a}) add(v);
  }
  // An object told by its identity, kept alive with the key so that no other takes its address.
  void add(std::shared_ptr<const void> object) {
    add(reinterpret_cast<std::uintptr_t>(object.get()));
    kept_.push_back(std::move(object));
  }

  bool operator==(const pictureKey& o) const { return known_ && o.known_ && bytes_ == o.bytes_; }

 private:
  std::string bytes_;
  std::vector<std::shared_ptr<const void>> kept_;
  bool known_ = true;
};

// A window event after which what the window shows may be gone or stretched wrongly.
bool screenLost(const SDL_Event& e);

}  // namespace kelplay
