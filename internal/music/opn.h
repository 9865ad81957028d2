#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace music {

// 3,993,600 Hz master clock, one output sample every 72 clocks.
inline constexpr double chipRate = 3993600.0 / 72.0;

enum envelopePhase : std::uint8_t { envOff = 0, envAttack = 1, envDecay = 2, envSustain = 3, envRelease = 4 };

// "operator" is a keyword, hence the underscore.
struct operator_ {
  int detune = 0, multiple = 0, level = 0, keyScale = 0;
  int attack = 0, decay = 0, sustain = 0, release = 0, sustainLevel = 0;
  std::uint32_t phase = 0, increment = 0;
  int attenuation = 1023;
  // 4 × min(attenuation + 8 × level, 1023): the output's attenuation in log-sine steps, kept with them.
  int outputAttenuation = 4092;
  int frequency = 0, block = 0;
  std::array<int, 4> rates{};
  envelopePhase envelope = envOff;
  bool keyOn = false;

  bool operator==(const operator_&) const = default;
};

struct fmChannel {
  std::array<operator_, 4> operators;
  int algorithm = 0, feedback = 0;
  int last = 0, previous = 0;
  int frequency = 0, block = 0;

  bool operator==(const fmChannel&) const = default;
};

struct ssg {
  std::array<std::uint8_t, 16> registers{};
  std::array<int, 3> toneCounter{}, tone{};
  int noiseCounter = 0;
  std::uint32_t random = 1;
  int noise = 0;
  int envelopeCounter = 0, shape = 0, level = 0, direction = 0;
  bool hold = false;

  bool operator==(const ssg&) const = default;
};

struct opnTableSet {
  std::array<int, 256> logSine;
  std::array<int, 256> exponent;
  std::array<double, 16> ssgLevel;
  // The slot output's two look-ups without their arithmetic: logSine over the whole half wave, and
  // exponent[x & 255] >> (x >> 8) for every sum of a log-sine value (at most 2,137) and an output
  // attenuation (at most 4,092); 0 from 3,328 on.
  std::array<std::int16_t, 512> halfWave;
  std::array<std::int16_t, 6400> power;
};

// Computed on first use; every chip takes them at construction.
const opnTableSet& opnTables();

// Register-level model of the FM (three four-operator channels) and SSG sound chip.
struct opn {
  opn();

  // Zeroes every field but the noise register (1) and the attenuations (silent). The owner then chooses
  // extended and ssgOnly.
  void reset();
  void write(int address, int value);
  // One chip sample, mono.
  double sample();

  std::array<std::uint8_t, 512> registers{};
  std::array<fmChannel, 3> channels;
  music::ssg ssg;
  int envelopeDivider = 0;
  std::uint32_t envelopeTick = 0;
  bool extended = false;
  bool ssgOnly = false;
  std::array<int, 3> frequencyLatch{};
  std::array<int, 4> extendedLatch{}, extendedFreq{}, extendedBlock{};
  // Whether the work of voices that cannot be heard is skipped (the samples are the same either way);
  // kept by reset.
  bool skipSilent = true;

 private:
  void update(operator_& op);
  static void attenuate(operator_& op) {
    op.outputAttenuation = 4 * std::min(op.attenuation + 8 * op.level, 1023);
  }
  void setFrequency(int channel, int frequency, int block);
  void applyChannel3();
  void keys(int value);
  void tickEnvelope();
  int sampleChannel(fmChannel& ch) const;
  // Every slot off at the envelope's floor.
  static bool silent(const fmChannel& ch);
  int operatorOutput(const operator_& op, int modulation) const;
  double sampleSSG();
  // Which SSG generators the skipping path steps, their periods and the mix of each tone and noise
  // combination, from the registers (and the envelope's level); after every SSG write.
  void planSSG();
  void mixTable();
  double mixSSG() const;
  // The SSG's tone and noise outputs as the mix table's index.
  int ssgOn() const;
  void envelopeStep();
  void toneStep(int c);
  void noiseStep();
  void envelopeCount();
  // Brings the SSG generators that were left behind up to the present.
  void catchUp();
  void spreadBehind();
  void catchUpTone(int c);
  void catchUpNoise();
  void catchUpEnvelope();

  const opnTableSet* tables_;
  // Per FM channel: every slot off at the envelope's floor, as of the last key change or envelope count.
  std::array<bool, 3> quiet_{true, true, true};
  // Samples that each SSG generator has not yet counted while it could not be heard.
  std::array<std::int64_t, 3> toneBehind_{};
  std::int64_t noiseBehind_ = 0, envelopeBehind_ = 0;
  // Samples that all of them have not counted, while no voice was heard.
  std::int64_t allBehind_ = 0;
  // The plan of planSSG: bit c steps tone c, bit 3 the noise, bit 4 the envelope; 0 when nothing is heard.
  int ssgSteps_ = 0;
  std::array<int, 3> toneCycle_{8, 8, 8};
  int noisePeriod_ = 16, envelopePeriod_ = 16;
  std::array<double, 8> ssgMix_{};
};

}  // namespace music
