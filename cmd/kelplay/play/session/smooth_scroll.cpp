/*
 * Turns position samples into short timed glides and measures the frame rate that tells 75 Hz from
 * 60 Hz. Each update compares the sample with the last target and adds a move, jumps, or starts
 * over after a long gap; position then reads the moves scrollDelay in the past. The moves are kept
 * oldest first, which the search in positionAt relies on.
 */
#include "cmd/kelplay/play/session/smooth_scroll.h"

#include <cmath>

namespace kelplay {

namespace {

constexpr nanos followWindow{33'333'332};

// v reduced by the nearest multiple of w, halves away from zero.
int shortestWay(int v, int w) { return v - w * static_cast<int>(std::lround(static_cast<double>(v) / w)); }

// Rounds half the distance and doubles it, so the offset is an even number of pixels: 0 to 8 at s
// = 0.4 gives 2 * lround(1.6) = 4.
int evenStep(int from, int to, double s) {
  return from + 2 * static_cast<int>(std::lround((to - from) * s / 2));
}

}  // namespace

void cameraScroll::update(point n, point fullTile, int worldWidth, moment now, nanos period) {
  const moment t = at + scrollTick;
  const nanos drift = now - t;
  if (at == moment{} || drift < -scrollPause || drift > scrollPause) {
    *this = cameraScroll{};
    at = now;
    target = n;
    return;
  }
  // The base advances by whole ticks and takes in only 1/32 of the drift, so an update 3.2 ms late
  // shifts it by 0.1 ms and jitter hardly shows.
  at = t + drift / 32;
  point d{n.x - target.x, n.y - target.y};
  if (worldWidth > 0) {
    if (fullTile == point{} || (d.x - fullTile.x) % worldWidth != 0 || (d.y - fullTile.y) % worldWidth != 0) {
      d = {shortestWay(d.x, worldWidth), shortestWay(d.y, worldWidth)};
    } else {
      d = fullTile;
    }
  }
  if (d == point{}) return;
  const int length = d.x * d.x + d.y * d.y;
  // Squared lengths of 8 and 16 pixels; another distance jumps unless it is the announced step.
  if (length != 64 && length != 256 && d != fullTile) {
    target = n;
    count = 0;
    return;
  }
  const moment start = period == scroll75Period ? schedule75(now) : at;
  const point from = positionAt(start);
  if (count == 4) {
    for (int i = 1; i < 4; i++) moves[static_cast<size_t>(i - 1)] = moves[static_cast<size_t>(i)];
    count = 3;
  }
  const point to{target.x + d.x, target.y + d.y};
  moves[static_cast<size_t>(count++)] = scrollMove{start, from, to, period};
  target = to;
}

moment cameraScroll::schedule75(moment now) const {
  if (count > 0) {
    const scrollMove& newest = moves[static_cast<size_t>(count - 1)];
    const moment end = newest.at + newest.period;
    const nanos gap = at - end;
    if (gap >= -followWindow && gap <= followWindow && end >= now - scrollDelay) return end;
  }
  return now;
}

point cameraScroll::positionAt(moment m) const {
  if (count == 0) return target;
  int i = count - 1;
  while (i >= 0 && moves[static_cast<size_t>(i)].at > m) i--;
  if (i < 0) return moves[0].from;
  const scrollMove& mv = moves[static_cast<size_t>(i)];
  const double s =
      std::min(1.0, static_cast<double>((m - mv.at).count()) / static_cast<double>(mv.period.count()));
  return {evenStep(mv.from.x, mv.to.x, s), evenStep(mv.from.y, mv.to.y, s)};
}

point cameraScroll::position(moment now, point fallback) const {
  if (at == moment{}) return fallback;
  return positionAt(now - scrollDelay);
}

void scrollCadence::observe(moment now) {
  if (last == moment{} || now - last > scrollPause) {
    first = last = now;
    frames = 0;
    return;
  }
  last = now;
  frames++;
  const nanos measured = now - first;
  if (measured < std::chrono::milliseconds(500)) return;
  const double rate = frames / std::chrono::duration<double>(measured).count();
  // The wider limit once set stops flicker: 72 keeps the flag but does not raise it.
  at75Hz = std::abs(rate - 75) <= (at75Hz ? 3 : 2);
  first = now;
  frames = 0;
}

}  // namespace kelplay
