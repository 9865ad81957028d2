#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/result.h"
#include "internal/music/opn.h"

namespace music {

inline constexpr int effectCount = 65;

// Tone values are SSG periods; volume and noise values are in 1/256 of a register step.
struct sweep {
  int initial = 0;
  int step = 0;
  int length = 0;  // ticks per run
  int mode = 0;    // 0 starts the run again, otherwise the last value holds

  bool operator==(const sweep&) const = default;
};

struct effectSegment {
  int duration = 0;
  int mask = 255;  // ANDed into the mixer register when the segment starts
  bool continuation = false;
  std::array<sweep, 2> tone, volume;
  sweep noise;

  bool operator==(const effectSegment&) const = default;
};

struct soundEffects {
  std::array<int, effectCount> effects;  // first segment of each effect, -1 undefined
  std::vector<effectSegment> segments;
};

base::Result<soundEffects> parseEffects(base::ByteView file);

struct sweepState {
  int value = 0;
  int remaining = 0;
};

// Plays one effect at a time on an SSG-only chip of its own.
struct effectPlayer {
  effectPlayer() { reset(); }

  // Silences the chip and forgets any requested or playing effect; the loaded effects stay.
  void reset();
  // Asks for an effect at the next tick; false (and nothing changes) when it is not defined.
  bool request(int number);
  void start(int segment);
  void tick();

  opn chip;
  std::optional<soundEffects> sounds;
  int index = 0;
  int remaining = 0;
  int pending = -1;
  std::array<sweepState, 2> tone, volume;
  sweepState noise;

 private:
  // Ends the effect: tones and noises of A and B off, both volumes 0.
  void silence();
};

}  // namespace music
