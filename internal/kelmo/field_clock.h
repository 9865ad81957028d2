#pragma once

namespace kelmo {

// The field's frame count, which paces the figures (every third frame), the player's steps and the
// figures' animation; the player's steps may keep a 75 Hz display's cadence instead.
class fieldClock {
 public:
  void tick() { frames++; }
  int now() const { return frames; }
  // Starts counting again from frames (a test's or a fuzz target's chosen moment).
  void reset(int at) { frames = at; }

  // A frame on which the figures move.
  bool figureTick() const { return frames % 3 == 0; }
  // A frame on which the player's step makes a phase: every third one, or at 75 Hz five in sixteen.
  bool walkTick() const {
    if (at75Hz) {
      const int m = frames % 16;
      return m == 0 || m == 4 || m == 7 || m == 10 || m == 13;
    }
    return figureTick();
  }
  bool walkAt75Hz() const { return at75Hz; }
  void setWalkAt75Hz(bool on) { at75Hz = on; }

 private:
  int frames = 0;
  bool at75Hz = false;
};

}  // namespace kelmo
