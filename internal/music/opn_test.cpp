#include "internal/music/opn.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

#include "internal/testkit/music_signal.h"

namespace music {
namespace {

std::vector<double> render(opn& chip, int n) {
  std::vector<double> out(n);
  for (double& v : out) v = chip.sample();
  return out;
}

// Channel 1 as a single sine carrier (algorithm 7, only OP1 audible, no decay).
void sineCarrier(opn& chip, int fnumber, int block, int multiple, int attack = 31) {
  chip.write(0xB0, 7);
  chip.write(0x30, multiple);
  chip.write(0x40, 0);
  chip.write(0x44, 127);
  chip.write(0x48, 127);
  chip.write(0x4C, 127);
  chip.write(0x50, attack);
  chip.write(0x80, 0x0F);
  chip.write(0xA4, block << 3 | fnumber >> 8);
  chip.write(0xA0, fnumber & 255);
}

TEST(OpnTables, MatchTheirFormulas) {
  const opnTableSet& t = opnTables();
  struct Entry {
    int i, logSine, exponent;
  };
  for (Entry e : {Entry{0, 2137, 4095},
                  {1, 1731, 4084},
                  {64, 352, 3443},
                  {128, 127, 2896},
                  {200, 22, 2383},
                  {255, 0, 2053}}) {
    EXPECT_EQ(t.logSine[e.i], e.logSine) << e.i;
    EXPECT_EQ(t.exponent[e.i], e.exponent) << e.i;
  }
  for (int i = 1; i < 256; ++i) {
    EXPECT_LE(t.logSine[i], t.logSine[i - 1]) << i;
    EXPECT_LT(t.exponent[i], t.exponent[i - 1]) << i;
  }
  EXPECT_EQ(t.ssgLevel[0], 0.0);
  EXPECT_EQ(t.ssgLevel[15], 1.0);
  for (int i = 2; i < 16; ++i) EXPECT_NEAR(t.ssgLevel[i] / t.ssgLevel[i - 1], std::sqrt(2.0), 1e-12) << i;
}

TEST(OpnFM, CarrierPitchFollowsFnumberBlockAndMultiple) {
  struct Case {
    int multiple;
    double hz;
  };
  for (Case c : {Case{1, 440.104}, {0, 220.052}, {2, 880.208}}) {
    opn chip;
    sineCarrier(chip, 1040, 4, c.multiple);
    chip.write(0x28, 0x10);
    auto out = render(chip, 2 * 55467);
    EXPECT_NEAR(testkit::Frequency(out, chipRate), c.hz, 0.01) << "multiple " << c.multiple;
    // A lone full-level carrier swings to the top of the operator range.
    EXPECT_NEAR(testkit::Swing(out), 4095 * 0.22 / 8192, 0.002);
  }
}

TEST(OpnFM, FastestAttackIsAtFullLevelAtOnce) {
  opn chip;
  sineCarrier(chip, 1040, 4, 1, 31);
  chip.write(0x28, 0x10);
  const operator_& op = chip.channels[0].operators[0];
  EXPECT_EQ(op.attenuation, 0);
  EXPECT_EQ(op.envelope, envDecay);
}

// Samples from a key event until the envelope of OP1 of channel 1 reaches a state.
int samplesUntil(opn& chip, bool (*reached)(const operator_&)) {
  for (int n = 1; n < 60 * 55467; ++n) {
    chip.sample();
    if (reached(chip.channels[0].operators[0])) return n;
  }
  return -1;
}

TEST(OpnFM, TotalLevelWrittenDuringANoteTakesEffectAtTheNextSample) {
  // The same note with its total level written before the key-on and while it sounds: from the write on,
  // both chips hold the same state and give the same samples.
  // The envelope counts every third sample; the writes fall on each place in that cycle.
  for (int level : {1, 40, 127}) {
    for (int at : {1000, 1001, 1002}) {
      opn during, before;
      sineCarrier(during, 1040, 4, 1);
      sineCarrier(before, 1040, 4, 1);
      before.write(0x40, level);
      during.write(0x28, 0x10);
      before.write(0x28, 0x10);
      render(during, at);
      render(before, at);
      during.write(0x40, level);
      EXPECT_EQ(render(during, 300), render(before, 300)) << "level " << level << " after " << at;
    }
  }
}

TEST(OpnFM, EnvelopeTimesHalveEveryFourRateSteps) {
  auto attackTime = [](int ar) {
    opn chip;
    sineCarrier(chip, 1040, 0, 1, ar);
    chip.write(0x28, 0x10);
    return samplesUntil(chip, [](const operator_& op) { return op.attenuation == 0; });
  };
  auto releaseTime = [](int rr) {
    opn chip;
    sineCarrier(chip, 1040, 0, 1);
    chip.write(0x80, rr);
    chip.write(0x28, 0x10);
    chip.write(0x28, 0x00);
    return samplesUntil(chip, [](const operator_& op) { return op.envelope == envOff; });
  };
  // Block 0 and this F-number give key code 2, so key scaling adds nothing and the rates are 2 * AR and
  // 4 * RR + 2.
  for (int ar : {8, 12, 16}) {
    int slow = attackTime(ar), fast = attackTime(ar + 2);
    ASSERT_GT(fast, 0);
    EXPECT_NEAR(static_cast<double>(slow) / fast, 2.0, 0.15) << "attack " << ar;
  }
  for (int rr : {5, 7, 9}) {
    int slow = releaseTime(rr), fast = releaseTime(rr + 1);
    ASSERT_GT(fast, 0);
    EXPECT_NEAR(static_cast<double>(slow) / fast, 2.0, 0.15) << "release " << rr;
  }
  // Release rate 15 runs at the top rate: 8 to 16 steps per envelope tick, a tick every third sample.
  int fastest = releaseTime(15);
  EXPECT_GE(fastest, 3 * 1023 / 16);
  EXPECT_LE(fastest, 3 * (1023 / 8 + 1));
}

TEST(OpnFM, RepeatedKeyOnKeepsTheNoteAndKeyOffThenOnRestartsIt) {
  opn chip;
  sineCarrier(chip, 1040, 4, 1);
  chip.write(0x28, 0x10);
  render(chip, 100);
  const operator_& op = chip.channels[0].operators[0];
  const operator_ before = op;
  ASSERT_NE(before.phase, 0u);
  chip.write(0x28, 0x10);
  EXPECT_TRUE(op == before);
  chip.write(0x28, 0x00);
  EXPECT_EQ(op.envelope, envRelease);
  chip.write(0x28, 0x10);
  EXPECT_EQ(op.phase, 0u);
}

TEST(OpnFM, HighByteAloneChangesNothingUntilTheLowByte) {
  opn chip;
  sineCarrier(chip, 1040, 4, 1);
  const operator_& op = chip.channels[0].operators[0];
  chip.write(0xA4, 3 << 3 | 2);
  EXPECT_EQ(op.frequency, 1040);
  EXPECT_EQ(op.block, 4);
  chip.write(0xA0, 0x34);
  EXPECT_EQ(op.frequency, 0x234);
  EXPECT_EQ(op.block, 3);
}

TEST(OpnFM, ExtendedModeGivesChannelThreeFourFrequencies) {
  opn chip;
  chip.write(0x27, 0x40);
  // (high address, low address, F-number, block) for slots 0 to 3.
  struct Pair {
    int high, low, fnumber, block;
  };
  const Pair pairs[4] = {
      {0xAD, 0xA9, 0x101, 1}, {0xAC, 0xA8, 0x202, 2}, {0xAE, 0xAA, 0x303, 3}, {0xA6, 0xA2, 0x404, 4}};
  for (const Pair& p : pairs) {
    chip.write(p.high, p.block << 3 | p.fnumber >> 8);
    chip.write(p.low, p.fnumber & 255);
  }
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(chip.channels[2].operators[slot].frequency, pairs[slot].fnumber) << slot;
    EXPECT_EQ(chip.channels[2].operators[slot].block, pairs[slot].block) << slot;
  }
  chip.write(0x27, 0x00);
  chip.write(0xA6, 5 << 3 | 1);
  chip.write(0xA2, 0x55);
  for (const operator_& op : chip.channels[2].operators) {
    EXPECT_EQ(op.frequency, 0x155);
    EXPECT_EQ(op.block, 5);
  }
}

TEST(OpnFM, AlgorithmsChooseTheCarriers) {
  // Register slots in the order OP1, OP3, OP2, OP4; a lone slot at full level sounds only as a carrier.
  struct Case {
    int algorithm;
    std::array<bool, 4> sounds;
  } cases[] = {
      {0, {false, false, false, true}}, {1, {false, false, false, true}}, {2, {false, false, false, true}},
      {3, {false, false, false, true}}, {4, {false, false, true, true}},  {5, {false, true, true, true}},
      {6, {false, true, true, true}},
  };
  for (const Case& c : cases) {
    for (int loud = 0; loud < 4; ++loud) {
      opn chip;
      chip.write(0xB0, c.algorithm);
      for (int slot = 0; slot < 4; ++slot) {
        chip.write(0x30 + 4 * slot, 1);
        chip.write(0x40 + 4 * slot, slot == loud ? 0 : 127);
        chip.write(0x50 + 4 * slot, 31);
        chip.write(0x80 + 4 * slot, 0x0F);
      }
      chip.write(0xA4, 4 << 3 | 1040 >> 8);
      chip.write(0xA0, 1040 & 255);
      chip.write(0x28, 0xF0);
      double swing = testkit::Swing(render(chip, 2000));
      EXPECT_EQ(swing > 0.01, c.sounds[loud])
          << "algorithm " << c.algorithm << " slot " << loud << " swing " << swing;
    }
  }
}

// A steady sound of channel 1: every slot keyed at once, at full speed and with no decay, on one F-number.
struct patch {
  int algorithm = 4, feedback = 0;
  std::array<int, 4> multiple{1, 1, 1, 1}, level{127, 127, 127, 127};
};

constexpr int patchFnumber = 1040, patchBlock = 4;
constexpr int patchSamples = 1 << 14;

void writePatch(opn& chip, const patch& p) {
  chip.write(0xB0, p.algorithm | p.feedback << 3);
  for (int slot = 0; slot < 4; ++slot) {
    chip.write(0x30 + 4 * slot, p.multiple[slot]);
    chip.write(0x40 + 4 * slot, p.level[slot]);
    chip.write(0x50 + 4 * slot, 31);
    chip.write(0x80 + 4 * slot, 0x0F);
  }
  chip.write(0xA4, patchBlock << 3 | patchFnumber >> 8);
  chip.write(0xA0, patchFnumber & 255);
  chip.write(0x28, 0xF0);
}

// Cycles per sample of the multiple-1 pitch: the 20-bit phase's step.
constexpr double patchCycles = ((patchFnumber << patchBlock) >> 1) / double(1 << 20);

// Harmonics 1 to count of the multiple-1 pitch, as complex amplitudes over a Hann window.
std::vector<std::complex<double>> harmonics(const std::vector<double>& out, int count) {
  std::vector<std::complex<double>> h(count);
  const double n = static_cast<double>(out.size());
  for (int k = 1; k <= count; ++k) {
    std::complex<double> sum;
    for (size_t i = 0; i < out.size(); ++i) {
      double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / n);
      sum +=
          out[i] * window * std::polar(1.0, -2 * std::numbers::pi * k * patchCycles * static_cast<double>(i));
    }
    // A sine of amplitude a gives |sum| = a n / 4 under the window.
    h[k - 1] = sum * (4 / n);
  }
  return h;
}

std::vector<double> soundPatch(const patch& p) {
  opn chip;
  writePatch(chip, p);
  return render(chip, patchSamples);
}

// The chip's slot output at full level (13 bits and a sign), and the phase steps (of 1,024 a wave) by
// which it moves the next slot: half of it.
constexpr double chipSwing = 8168, chipDepth = chipSwing / 2;

TEST(OpnFM, ModulatorsModulateAtTheChipsDepth) {
  // OP1 alone modulates OP2 at the same pitch: OP2 sounds sin(θ + β sin θ), whose harmonic n is
  // J(n−1, β) + (−1)^n J(n+1, β) times its amplitude.
  auto shape = [](double beta, int n) {
    return std::cyl_bessel_j(n - 1, beta) + (n % 2 == 0 ? 1 : -1) * std::cyl_bessel_j(n + 1, beta);
  };
  for (int level : {20, 30, 40}) {
    patch p;
    p.level = {level, 127, 0, 127};
    auto h = harmonics(soundPatch(p), 5);
    // Fit β and the amplitude to the five harmonics: both slots start at phase 0, so each harmonic is a
    // sine, of amplitude −Im h.
    double best = 0, bestError = 1e300;
    for (double beta = 0.01; beta < 8; beta += 0.001) {
      double dot = 0, norm = 0, power = 0;
      for (int n = 1; n <= 5; ++n) {
        double model = shape(beta, n), measured = -h[n - 1].imag();
        dot += model * measured;
        norm += model * model;
        power += measured * measured;
      }
      double error = power - dot * dot / norm;
      if (error < bestError) {
        bestError = error;
        best = beta;
      }
    }
    double expected = 2 * std::numbers::pi * chipDepth * std::pow(10, -0.0375 * level) / 1024;
    EXPECT_NEAR(best, expected, 0.03 * expected) << "modulator total level " << level;
  }
}

// The chip's operator network in floating point: a slot at total level L sounds 2^(−L/8) sin(θ + μ) of a
// full-level output; a modulating output y moves the next slot's phase by chipDepth · y steps, and OP1's
// feedback by chipSwing (y[−1] + y[−2]) / 2^(10 − FB).
std::vector<double> chipNetwork(const patch& p) {
  // Per algorithm, for slots OP1, OP3, OP2, OP4: the slots whose outputs modulate it, and the carriers.
  struct network {
    std::array<int, 4> modulators;
    int carriers;
  };
  static constexpr network networks[8] = {
      {{0, 0b0100, 0b0001, 0b0010}, 0b1000}, {{0, 0b0101, 0, 0b0010}, 0b1000},
      {{0, 0b0100, 0, 0b0011}, 0b1000},      {{0, 0, 0b0001, 0b0110}, 0b1000},
      {{0, 0, 0b0001, 0b0010}, 0b1100},      {{0, 0b0001, 0b0001, 0b0001}, 0b1110},
      {{0, 0, 0b0001, 0}, 0b1110},           {{0, 0, 0, 0}, 0b1111},
  };
  const network& net = networks[p.algorithm];
  const std::uint32_t step = (patchFnumber << patchBlock) >> 1;
  std::vector<double> out(patchSamples);
  double last = 0, previous = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    std::array<double, 4> y{};
    for (int slot : {0, 2, 1, 3}) {
      double steps = 0;
      for (int from = 0; from < 4; ++from)
        if ((net.modulators[slot] >> from) & 1) steps += chipDepth * y[from];
      if (slot == 0 && p.feedback != 0) steps += chipSwing * (last + previous) / std::exp2(10 - p.feedback);
      auto phase = (static_cast<std::uint32_t>(i) * step * p.multiple[slot]) & 0xFFFFF;
      double theta = 2 * std::numbers::pi * (phase / double(1 << 20) + steps / 1024);
      y[slot] = std::exp2(-p.level[slot] / 8.0) * std::sin(theta);
    }
    previous = std::exchange(last, y[0]);
    double sum = 0;
    for (int slot = 0; slot < 4; ++slot)
      if ((net.carriers >> slot) & 1) sum += y[slot];
    out[i] = sum * 4095 * 0.22 / 8192;
  }
  return out;
}

TEST(OpnFM, EveryAlgorithmSoundsAsTheChipsNetwork) {
  // Modulators at total levels of 28 to 34 and full-level carriers, slots at multiples 1, 2, 1 and 3; the
  // harmonics that matter (within 20 dB of the strongest) agree within half a decibel.
  struct Case {
    int algorithm, feedback;
    std::array<int, 4> level;
  } cases[] = {
      {0, 0, {30, 28, 28, 0}}, {1, 0, {30, 28, 28, 0}},    {2, 0, {30, 28, 28, 0}}, {3, 0, {30, 28, 28, 0}},
      {4, 0, {30, 34, 0, 0}},  {5, 0, {28, 0, 0, 0}},      {6, 0, {28, 0, 0, 0}},   {7, 0, {0, 0, 0, 0}},
      {4, 5, {30, 34, 0, 0}},  {7, 4, {0, 127, 127, 127}},
  };
  for (const Case& c : cases) {
    patch p{.algorithm = c.algorithm, .feedback = c.feedback, .multiple = {1, 2, 1, 3}, .level = c.level};
    auto model = harmonics(soundPatch(p), 12);
    auto chip = harmonics(chipNetwork(p), 12);
    double strongest = 0;
    for (auto h : chip) strongest = std::max(strongest, std::abs(h));
    for (size_t n = 0; n < chip.size(); ++n) {
      if (std::abs(chip[n]) < strongest / 10) continue;
      EXPECT_NEAR(20 * std::log10(std::abs(model[n]) / std::abs(chip[n])), 0, 0.5)
          << "algorithm " << c.algorithm << " feedback " << c.feedback << " harmonic " << n + 1;
    }
  }
}

TEST(OpnFM, DetuneFollowsTheKeyCode) {
  // The phase step is (F-number << block) >> 1 for multiple 1, moved by the detune of the key code.
  struct Case {
    int fnumber, block, detune;
    int offset;
  } cases[] = {
      {1040, 4, 3, 9},  // key code 18
      {1040, 4, 2, 6},   {1040, 4, 1, 3},  {1040, 4, 0, 0}, {1040, 4, 4, 0},
      {1040, 4, 7, -9},  {1040, 4, 5, -3}, {1040, 0, 3, 2},  // key code 2
      {1167, 7, 3, 22},                                      // key code 31
      {1167, 7, 6, -16},
  };
  for (const Case& c : cases) {
    opn chip;
    chip.write(0x30, c.detune << 4 | 1);
    chip.write(0xA4, c.block << 3 | c.fnumber >> 8);
    chip.write(0xA0, c.fnumber & 255);
    EXPECT_EQ(static_cast<int>(chip.channels[0].operators[0].increment),
              ((c.fnumber << c.block) >> 1) + c.offset)
        << c.fnumber << " block " << c.block << " detune " << c.detune;
  }
}

TEST(OpnFM, DecayStopsAtTheSustainLevel) {
  // Decay rate 23 at key code 2 steps by at most one, so the level stops on the threshold itself.
  struct Case {
    int sustainLevel, attenuation;
  } cases[] = {{1, 32}, {8, 256}, {14, 448}, {15, 992}};
  for (const Case& c : cases) {
    opn chip;
    sineCarrier(chip, 1040, 0, 1);
    chip.write(0x60, 23);
    chip.write(0x80, c.sustainLevel << 4 | 15);
    chip.write(0x28, 0x10);
    int n = samplesUntil(chip, [](const operator_& op) { return op.envelope == envSustain; });
    ASSERT_GT(n, 0) << "sustain level " << c.sustainLevel;
    EXPECT_EQ(chip.channels[0].operators[0].attenuation, c.attenuation) << "sustain level " << c.sustainLevel;
    render(chip, 3000);
    EXPECT_EQ(chip.channels[0].operators[0].attenuation, c.attenuation) << "held at " << c.sustainLevel;
  }
}

TEST(OpnWrite, AddressesWrapAt512AndValuesAreBytes) {
  opn chip;
  chip.write(0x200 + 0x40, 0x17F);
  EXPECT_EQ(chip.channels[0].operators[0].level, 127);
  chip.write(0x400 + 0x28, 0x10);
  EXPECT_TRUE(chip.channels[0].operators[0].keyOn);
  chip.write(0x207, 0x3E);
  EXPECT_EQ(chip.ssg.registers[7], 0x3E);
}

TEST(OpnWrite, IgnoredAddressesChangeNoChannel) {
  opn chip;
  sineCarrier(chip, 1040, 4, 1);
  auto before = chip.channels;
  for (int a : {0x33, 0x43, 0x53, 0x63, 0x73, 0x83, 0x93, 0xA3, 0xA7, 0xAB, 0xAF, 0xB3}) chip.write(a, 0xFF);
  chip.write(0x28, 0xF3);  // key-on of the fourth channel, which does not exist
  EXPECT_TRUE(chip.channels == before);
  for (int a = 0; a < 512; ++a) chip.write(a, (a * 37) & 255);  // nothing is out of range
}

TEST(OpnSSG, TonePitchIsClockOverSixteenPeriods) {
  struct Case {
    int period;
    double hz;
  };
  for (Case c : {Case{283, 124800.0 / 283}, {1000, 124.8}, {0, 124800.0}, {1, 124800.0}}) {
    opn chip;
    chip.write(0, c.period & 255);
    chip.write(1, c.period >> 8);
    chip.write(7, 0x3E);
    chip.write(8, 15);
    auto out = render(chip, 2 * 55467);
    if (c.period > 1) {
      EXPECT_NEAR(testkit::Frequency(out, chipRate), c.hz, 0.01) << c.period;
    } else {
      // Far above the sample rate: the output still alternates, at a rate the counter gives.
      EXPECT_GT(testkit::Swing(out), 0.04) << c.period;
    }
  }
  // A period of 0 acts as 1.
  opn zero, one;
  for (opn* chip : {&zero, &one}) {
    chip->write(7, 0x3E);
    chip->write(8, 15);
  }
  one.write(0, 1);
  EXPECT_EQ(render(zero, 1000), render(one, 1000));
}

TEST(OpnSSG, ToneAndNoiseOffGiveAConstantLevel) {
  for (int volume : {15, 8, 1}) {
    opn chip;
    chip.write(7, 0x3F);
    chip.write(8, volume);
    for (double v : render(chip, 500)) ASSERT_EQ(v, opnTables().ssgLevel[volume] * 0.1);
  }
}

TEST(OpnSSG, NoisePeriodZeroActsAsOne) {
  opn zero, one;
  for (opn* chip : {&zero, &one}) {
    chip->write(7, 0x37);  // noise only on channel A
    chip->write(8, 15);
  }
  one.write(6, 1);
  auto a = render(zero, 4000);
  EXPECT_EQ(a, render(one, 4000));
  EXPECT_GT(testkit::Swing(a), 0.04);
}

TEST(OpnSSG, EnvelopeShapes) {
  enum After { repeat, alternate, hold0, hold15 };
  struct Case {
    int shape;
    bool rising;
    After after;
  };
  const Case cases[] = {{0, false, hold0},      {4, true, hold0},    {8, false, repeat}, {9, false, hold0},
                        {10, false, alternate}, {11, false, hold15}, {12, true, repeat}, {13, true, hold15},
                        {14, true, alternate},  {15, true, hold0}};
  for (const Case& c : cases) {
    opn chip;
    chip.write(7, 0x3F);
    chip.write(8, 16);
    chip.write(11, 9);  // 16 * 9 clocks = four chip samples per envelope step
    chip.write(13, c.shape);
    std::vector<int> levels;
    for (int step = 0; step < 48; ++step) {
      auto out = render(chip, 4);
      double v = out[2] / 0.1;
      int level = 0;
      for (int l = 0; l < 16; ++l) {
        if (std::fabs(opnTables().ssgLevel[l] - v) < 1e-9) level = l;
      }
      levels.push_back(level);
    }
    for (int i = 0; i < 16; ++i) {
      int ramp = c.rising ? i : 15 - i;
      ASSERT_EQ(levels[i], ramp) << "shape " << c.shape << " step " << i;
      int second = c.after == repeat ? ramp : c.after == alternate ? 15 - ramp : c.after == hold0 ? 0 : 15;
      EXPECT_EQ(levels[16 + i], second) << "shape " << c.shape << " step " << 16 + i;
      int third = c.after == repeat || c.after == alternate ? ramp : second;
      EXPECT_EQ(levels[32 + i], third) << "shape " << c.shape << " step " << 32 + i;
    }
  }
}

TEST(OpnSSGOnly, IgnoresTheFMPart) {
  opn chip;
  chip.ssgOnly = true;
  sineCarrier(chip, 1040, 4, 1);
  chip.write(0x28, 0x10);
  for (double v : render(chip, 2000)) ASSERT_EQ(v, 0.0);
  EXPECT_EQ(chip.envelopeTick, 0u);
  chip.write(7, 0x3F);
  chip.write(8, 15);
  EXPECT_EQ(chip.sample(), 0.1);
}

}  // namespace
}  // namespace music
