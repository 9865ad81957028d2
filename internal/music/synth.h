#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

#include "internal/base/bytes.h"
#include "internal/base/result.h"
#include "internal/music/driver.h"
#include "internal/music/effects.h"
#include "internal/music/opn.h"

namespace music {

// The largest MML text or "SOUND.DAT" taken: the parsers use many times a text's size, and real ones are
// a few kilobytes.
inline constexpr std::size_t MaxFileSize = std::size_t{4} << 20;

// The sound synthesiser of one open work: a song chip with its sequencer and an effect chip with its
// player, mixed and resampled to the output rate. The game loop calls Play, Stop, LoadEffects, SetGain and
// Effect; the audio task calls Read. One lock serialises them.
class Synth {
 public:
  Synth(const Synth&) = delete;
  Synth& operator=(const Synth&) = delete;

  // Compiles the song first; a text that fails (or is larger than MaxFileSize) leaves the playing song
  // alone. A song without tracks stops the music.
  base::Status Play(base::ByteView mml);
  void Stop();
  // Parses the file first; a file that fails (or is larger than MaxFileSize) leaves the loaded effects
  // alone.
  base::Status LoadEffects(base::ByteView file);
  void SetGain(double song, double effect);
  // Starts an effect at the next effect tick; false when no such effect is loaded.
  bool Effect(int number);
  // Fills whole frames of two little-endian 32-bit floats (left = right) and returns the bytes written.
  base::Result<std::size_t> Read(std::span<std::uint8_t> buffer);
  // The frames Read has filled since the synthesiser was made: how far the output has pulled it.
  std::int64_t FramesRead();

 private:
  friend std::unique_ptr<Synth> NewSynth(int rate);
  explicit Synth(int rate);

  // The next chip sample of the mix.
  double stepChip();

  std::mutex mu;
  opn chip;
  driver sequencer;
  effectPlayer effects;
  bool playing = false;
  double step = 0, position = 0;
  std::int64_t generated = 0;
  std::int64_t framesRead = 0;
  double previous = 0, current = 0;
  double tick = 0, tickPeriod = 0;
  double vsync = 0;
  double peak = 0, limiter = 1;
  double songGain = 1, effectGain = 1;
  // Chip samples by number modulo its size; Read makes those of several frames in one run.
  std::array<double, 1024> ahead{};
};

// A synthesiser for an output of rate samples a second (at least 1).
std::unique_ptr<Synth> NewSynth(int rate);

}  // namespace music
