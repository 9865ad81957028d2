#pragma once

#include <array>
#include <cstdint>

#include "internal/music/effects.h"
#include "internal/music/mml.h"
#include "internal/music/opn.h"

namespace music {

inline constexpr int partCount = 7;
inline constexpr int rhythmPart = 3;
inline constexpr int stackDepth = 64;

struct playbackLoop {
  int address = 0;
  int count = 0;
};

struct modulation {
  int depth = 0, speed = 0, delay = 0, counter = 0, delayLeft = 0, value = 0;
};

// One track's playing state. Index 0-2 are FM channels, 3 the rhythm part, 4-6 SSG channels.
struct part {
  int channel = 0;
  int address = 0, start = 0;
  int defaultLength = 31, remaining = 0;
  int note = 0, octave = 4, previousOctave = 0, previousNote = 0;
  int volume = 12, algorithm = 0, gate = 31, quantize = 8;
  bool tie = false;
  int tone = -1;  // index into the song's tones, -1 none
  // Fixed stacks: the audio thread never allocates.
  std::array<int, stackDepth> returns{};
  int returnCount = 0;
  std::array<playbackLoop, stackDepth> loops{};
  int loopCount = 0;
  bool envelope = false;
  int envSpeed = 0, envStart = 0, envAddress = 0, envCounter = 0, envLevel = 15;
  bool hardwareEnvelope = false;
  int hardwareShape = 0;
  int lfoShift = 0, lfoSpeed = 0, lfoCounter = 0, lfoStep = 0, lfoShape = 0;
  int lfoValue = 0;  // signed 16-bit
  int detune = 0, detuneSign = 0;
  int portamento = 0, portaRemaining = 0, portaOctave = 0;
  int portaFrequency = 0;  // unsigned 16-bit
  int portaStep = 0;       // signed 16-bit
  modulation tremolo, vibrato;
};

// Plays a compiled song on the song chip, one tick at a time. Rhythm notes request effects from drum.
struct driver {
  // Resets the parts and the chip's voices; returns the tick unit n (a tick every 32 * n chip samples).
  int init(opn& chip, music::song s, effectPlayer* drum);
  void tick();
  // All FM keys off, SSG volumes 0, SSG tones and noises off.
  void silence();

  opn* chip = nullptr;
  music::song song;
  std::array<part, partCount> parts;
  int done = 0;
  effectPlayer* drum = nullptr;
  // Operations left in this tick. Each fetch stops after 4096, but line ends let a tick run up to 1024
  // passes of them; this keeps a tick to one pass's worth however the code is made.
  int budget = 0;

 private:
  int at(int offset) const;
  void tickPart(int index);
  void fetch(part& p, int index);
  void setGate(part& p, int next);
  void playNote(part& p);
  int amplitude(const part& p) const;
  int tuned(const part& p, int base, int note, bool vibrato) const;
  void pitch(part& p);
  void preparePortamento(part& p);
  void tickLFO(part& p);
  void volume(part& p);
  void instrument(part& p, int t);
  void key(part& p, bool on);
  void write(int address, int value) { chip->write(address, value); }
};

}  // namespace music
