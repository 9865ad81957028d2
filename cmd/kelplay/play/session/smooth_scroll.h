#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "cmd/kelplay/ground/window.h"
#include "cmd/kelplay/screen_lock/keep_awake.h"
#include "internal/kelmo/location.h"

namespace kelplay {

using nanos = std::chrono::nanoseconds;

inline constexpr nanos scrollTick{16'666'666};
inline constexpr nanos scrollPeriod{49'999'998};
inline constexpr nanos scroll75Period{53'333'333};
inline constexpr nanos scrollDelay{24'999'999};
inline constexpr nanos scrollPause{100'000'000};

struct scrollMove {
  moment at{};
  point from, to;
  nanos period{};
};

// A position that glides over timed moves instead of jumping, read a little behind the wall clock.
struct cameraScroll {
  moment at{};  // the time base; zero: no scroll state
  point target;
  std::array<scrollMove, 4> moves{};
  int count = 0;

  // Samples this update's position n; fullTile is the whole-tile step the walk announced, worldWidth the
  // width of a wrapping map (0 otherwise).
  void update(point n, point fullTile, int worldWidth, moment now, nanos period);
  moment schedule75(moment now) const;
  point positionAt(moment m) const;
  point position(moment now, point fallback) const;
};

// Tells a 75 Hz display from a 60 Hz one by the frames it shows.
struct scrollCadence {
  moment first{}, last{};
  int frames = 0;
  bool at75Hz = false;

  void observe(moment now);
};

// The smooth motion of one event figure.
struct eventActorWalk {
  cameraScroll motion;
  kelmo::Point pixels;
  bool seen = false;
};

}  // namespace kelplay
