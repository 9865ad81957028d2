#include "internal/music/synth.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "internal/music/mml.h"

namespace music {

namespace {

constexpr double effectTickPeriod = 983.1029185867895;
constexpr int frameBytes = 8;
// The soft clip approaches 1 but rounds to it in single precision for very loud input.
const float loudest = std::nextafter(1.0f, 0.0f);

void putFloat(std::uint8_t* out, float v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &v, sizeof v);
  } else {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
}

// A gain that is not a number would stick in the limiter's peak for good, and so would an infinite mix
// from a gain too large for it.
double usableGain(double g) {
  if (!std::isfinite(g)) return 0.0;
  constexpr double largest = std::numeric_limits<float>::max();
  return std::clamp(g, -largest, largest);
}

}  // namespace

std::unique_ptr<Synth> NewSynth(int rate) { return std::unique_ptr<Synth>(new Synth(rate)); }

Synth::Synth(int rate) : step(chipRate / std::max(rate, 1)), vsync(effectTickPeriod) {
  chip.reset();
  chip.extended = true;
  chip.write(7, 0xBF);
  chip.write(0x27, 0x7A);
  effects.reset();
}

namespace {

base::Status checkSize(base::ByteView file) {
  if (file.size() <= MaxFileSize) return base::Ok();
  return base::Error::New(fmt::format("{} bytes, more than the {} allowed", file.size(), MaxFileSize));
}

}  // namespace

base::Status Synth::Play(base::ByteView mml) {
  BASE_RETURN_IF_ERROR(checkSize(mml));
  BASE_ASSIGN_OR_RETURN(song s, compileMML(mml));
  if (std::all_of(s.tracks.begin(), s.tracks.end(), [](int t) { return t == 0; })) {
    Stop();
    return base::Ok();
  }
  std::lock_guard lock(mu);
  chip.reset();
  chip.extended = true;
  int n = sequencer.init(chip, std::move(s), &effects);
  tickPeriod = 32.0 * n;
  tick = 16.0 * n;
  playing = true;
  return base::Ok();
}

void Synth::Stop() {
  std::lock_guard lock(mu);
  if (!playing) return;
  playing = false;
  sequencer.silence();
}

base::Status Synth::LoadEffects(base::ByteView file) {
  BASE_RETURN_IF_ERROR(checkSize(file));
  BASE_ASSIGN_OR_RETURN(soundEffects e, parseEffects(file));
  std::lock_guard lock(mu);
  effects.reset();
  effects.sounds = std::move(e);
  return base::Ok();
}

void Synth::SetGain(double song, double effect) {
  std::lock_guard lock(mu);
  songGain = usableGain(song);
  effectGain = usableGain(effect);
}

bool Synth::Effect(int number) {
  std::lock_guard lock(mu);
  return effects.request(number);
}

[[gnu::always_inline]] inline double Synth::stepChip() {
  tick -= 1;
  if (tick <= 0 && playing) {
    tick += tickPeriod;
    sequencer.tick();
  }
  vsync -= 1;
  if (vsync <= 0) {
    vsync += effectTickPeriod;
    effects.tick();
  }
  double e = effects.chip.sample();
  double s = chip.sample();
  return e * effectGain + s * songGain;
}

base::Result<std::size_t> Synth::Read(std::span<std::uint8_t> buffer) {
  if (!buffer.empty() && buffer.size() < frameBytes) {
    return base::Error::New(fmt::format("audio read buffer needs {} bytes", frameBytes));
  }
  std::size_t frames = buffer.size() / frameBytes;
  std::lock_guard lock(mu);
  // The resampler and the limiter run on copies: kept in the object, every frame would store and load
  // them again around the chip steps.
  double at = position, before = previous, now = current, top = peak, gain = limiter;
  std::int64_t made = generated;
  std::uint8_t* out = buffer.data();
  // Frames go in runs whose chip samples are made first in one loop: made frame by frame, the one or
  // two samples a frame takes defeat branch prediction.
  constexpr std::size_t run = 256;
  constexpr std::int64_t mask = std::tuple_size_v<decltype(ahead)> - 1;
  std::array<std::int64_t, run> wholes;
  std::array<double, run> fractions;
  for (std::size_t i = 0; i < frames;) {
    std::size_t n = 0;
    const auto first = static_cast<std::int64_t>(at);
    bool renumber = false;
    while (n < run && i + n < frames) {
      auto w = static_cast<std::int64_t>(at);
      // The samples of a run stay within the ring.
      if (n > 0 && w + 2 - first > mask) break;
      wholes[n] = w;
      fractions[n] = at - static_cast<double>(w);
      ++n;
      at += step;
      if (w > 1000000) {
        at -= static_cast<double>(w);
        renumber = true;
        break;
      }
    }
    ahead[static_cast<std::size_t>((made - 2) & mask)] = before;
    ahead[static_cast<std::size_t>((made - 1) & mask)] = now;
    for (; made < wholes[n - 1] + 2; ++made) ahead[static_cast<std::size_t>(made & mask)] = stepChip();
    for (std::size_t k = 0; k < n; ++k, out += frameBytes) {
      before = ahead[static_cast<std::size_t>(wholes[k] & mask)];
      now = ahead[static_cast<std::size_t>((wholes[k] + 1) & mask)];
      double x = (before + (now - before) * fractions[k]) * 2.6;
      top = std::max(std::fabs(x), 0.9997 * top);
      double g = top > 0.85 ? 0.85 / top : 1.0;
      gain += (g < gain ? 0.2 : 0.0015) * (g - gain);
      double y = gain * x;
      if (std::fabs(y) > 0.75) y = std::copysign(0.75 + 0.25 * std::tanh(4 * (std::fabs(y) - 0.75)), y);
      float v = std::clamp(static_cast<float>(y), -loudest, loudest);
      putFloat(out, v);
      putFloat(out + 4, v);
    }
    if (renumber) made -= wholes[n - 1];
    i += n;
  }
  position = at;
  previous = before;
  current = now;
  peak = top;
  limiter = gain;
  generated = made;
  framesRead += static_cast<std::int64_t>(frames);
  return frames * frameBytes;
}

std::int64_t Synth::FramesRead() {
  std::lock_guard lock(mu);
  return framesRead;
}

}  // namespace music
