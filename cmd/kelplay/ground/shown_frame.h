#pragma once

#include <cstdint>
#include <vector>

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

// A window event after which what the window shows may be gone or stretched wrongly.
bool screenLost(const SDL_Event& e);

}  // namespace kelplay
