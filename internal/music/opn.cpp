/*
 * Emulates a sound chip with three FM channels of four operators each and an SSG part with three
 * square-wave voices, noise and an envelope. write decodes register values into channel and
 * generator state, and each call of sample advances that state by one chip sample and returns the
 * mix. With skipSilent set, quiet channels are passed over, and SSG generators that can't be heard
 * are merely counted as behind; they catch up by arithmetic before their state is needed or a
 * register changes. The shortcuts must leave the same state as plain stepping. The cached plan and
 * mix table must follow every change of the SSG registers or envelope level.
 */
#include "internal/music/opn.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace music {

namespace {

// Detune offsets per key code for detune magnitudes 1 to 3 (magnitude 0 is always 0).
constexpr std::array<std::array<std::uint8_t, 3>, 32> detuneRows = {{
    {0, 1, 2},   {0, 1, 2},   {0, 1, 2},   {0, 1, 2},   {1, 2, 2},   {1, 2, 3},   {1, 2, 3},   {1, 2, 3},
    {1, 2, 4},   {1, 3, 4},   {1, 3, 4},   {1, 3, 5},   {2, 4, 5},   {2, 4, 6},   {2, 4, 6},   {2, 5, 7},
    {2, 5, 8},   {3, 6, 8},   {3, 6, 9},   {3, 7, 10},  {4, 8, 11},  {4, 8, 12},  {5, 9, 13},  {5, 10, 14},
    {6, 11, 16}, {6, 12, 17}, {7, 13, 19}, {8, 14, 20}, {8, 16, 22}, {8, 16, 22}, {8, 16, 22}, {8, 16, 22},
}};

// keyCode must lie in 0 to 31. Bit 2 of detune is the sign and is handled in update.
constexpr int detuneTable(int keyCode, int detune) {
  return (detune & 3) == 0 ? 0 : detuneRows[keyCode][(detune & 3) - 1];
}

// Chosen by the low two bits of the rate: the rows step 4, 5, 6 or 7 times in eight turns, which
// fills in the rates between two doublings.
constexpr std::uint8_t envelopeSteps[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1}};
constexpr std::uint8_t fastEnvelopeSteps[4][8] = {
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2}};

// Below 48 the rate sets how seldom a step comes: rate 10 gives s = 9, one turn every 512 ticks,
// using row 2. From 48 on every tick counts and the step doubles every four rates, so rate 56 uses
// a shift of 2.
inline int envelopeIncrement(int rate, std::uint32_t t) {
  if (rate == 0) return 0;
  if (rate < 48) {
    int s = 11 - (rate >> 2);
    if ((t & ((1u << s) - 1)) != 0) return 0;
    return envelopeSteps[rate & 3][(t >> s) & 7];
  }
  return fastEnvelopeSteps[rate & 3][t & 7] << std::min((rate - 48) >> 2, 3);
}

opnTableSet computeTables() {
  opnTableSet t{};
  for (int i = 0; i < 256; ++i) {
    // The half step keeps the angle off 0, where the logarithm would be infinite.
    double s = std::sin((i + 0.5) * std::numbers::pi / 512.0);
    t.logSine[i] = static_cast<int>(std::floor(-256.0 * std::log2(s) + 0.5));
    t.exponent[i] = static_cast<int>(std::floor(4095.0 * std::exp2(-i / 256.0) + 0.5));
  }
  t.ssgLevel[0] = 0;
  // Each level is a factor of the square root of 2: 15 gives 1, 13 gives 0.5. Level 0 is set apart
  // above as true silence.
  for (int i = 1; i < 16; ++i) t.ssgLevel[i] = std::exp2(-(15 - i) / 2.0);
  // The second quarter mirrors the first: p = 256 reads entry 255 and p = 511 reads entry 0.
  for (int p = 0; p < 512; ++p)
    t.halfWave[p] = static_cast<std::int16_t>(t.logSine[(p & 0x100) ? 255 - (p & 255) : p & 255]);
  // Every 256 units of attenuation halve the value. No entry exceeds 4095, so a shift of 12
  // already gives 0 and the cut at 3328 loses nothing.
  for (int x = 0; x < static_cast<int>(t.power.size()); ++x)
    t.power[x] = static_cast<std::int16_t>(x >= 3328 ? 0 : t.exponent[x & 255] >> (x >> 8));
  return t;
}

}  // namespace

const opnTableSet& opnTables() {
  static const opnTableSet tables = computeTables();
  return tables;
}

// tables_ has to be set first, since reset ends in planSSG, which builds the mix table from it.
opn::opn() : tables_(&opnTables()) { reset(); }

void opn::reset() {
  registers.fill(0);
  channels = {};
  ssg = music::ssg{};
  envelopeDivider = 0;
  envelopeTick = 0;
  extended = false;
  ssgOnly = false;
  frequencyLatch.fill(0);
  extendedLatch.fill(0);
  extendedFreq.fill(0);
  extendedBlock.fill(0);
  quiet_.fill(true);
  toneBehind_.fill(0);
  allBehind_ = 0;
  noiseBehind_ = 0;
  envelopeBehind_ = 0;
  planSSG();
}

// Addresses below 16 belong to the SSG and go into its own register array; the rest are kept in
// registers and decoded further if they mean something here.
void opn::write(int address, int value) {
  int a = address & 511;
  int v = value & 255;
  if (a < 16) {
    // The generators left behind count on with the periods they had.
    catchUp();
    ssg.registers[a] = static_cast<std::uint8_t>(v);
    // Any write to register 13 restarts the envelope, even with the same value: bit 2 set rises
    // from 0, clear falls from 15.
    if (a == 13) {
      ssg.shape = v & 15;
      ssg.envelopeCounter = 0;
      ssg.hold = false;
      if (v & 4) {
        ssg.direction = 1;
        ssg.level = 0;
      } else {
        ssg.direction = -1;
        ssg.level = 15;
      }
    }
    // Comes after the restart above because the mix table uses ssg.level.
    planSSG();
    return;
  }
  registers[a] = static_cast<std::uint8_t>(v);
  if (a == 0x27) {
    extended = (v & 0xC0) != 0;
    return;
  }
  if (a == 0x28) {
    keys(v);
    return;
  }
  // The low two bits choose the channel, and 3 is no channel.
  if (a < 0x30 || a > 0xB2 || (a & 3) == 3) return;
  int c = a & 3;
  if (a < 0xA0) {
    operator_& op = channels[c].operators[(a >> 2) & 3];
    switch (a >> 4) {
      case 0x3:
        op.detune = (v >> 4) & 7;
        op.multiple = v & 15;
        break;
      case 0x4:
        op.level = v & 127;
        attenuate(op);
        break;
      case 0x5:
        op.keyScale = v >> 6;
        op.attack = v & 31;
        break;
      case 0x6:
        op.decay = v & 31;
        break;
      case 0x7:
        op.sustain = v & 31;
        break;
      case 0x8:
        op.sustainLevel = v >> 4;
        op.release = v & 15;
        break;
      default:  // 0x90-0x9F: kept in registers only
        break;
    }
    update(op);
    return;
  }
  // Extended operators of channel 3 are addressed out of order.
  static constexpr int extendedIndex[3] = {1, 0, 2};
  switch (a & 0xFC) {
    case 0xA0: {
      // The high part only waits in the latch, so it must be written before the low part. Latch
      // 0x22 followed by 0x69 gives frequency 0x269 = 617 in block 4.
      int latch = frequencyLatch[c];
      setFrequency(c, v | (latch & 7) << 8, (latch >> 3) & 7);
      break;
    }
    case 0xA4:
      frequencyLatch[c] = v;
      break;
    case 0xA8: {
      int i = extendedIndex[c];
      extendedFreq[i] = v | (extendedLatch[i] & 7) << 8;
      extendedBlock[i] = (extendedLatch[i] >> 3) & 7;
      applyChannel3();
      break;
    }
    case 0xAC:
      extendedLatch[extendedIndex[c]] = v;
      break;
    case 0xB0:
      channels[c].algorithm = v & 7;
      channels[c].feedback = (v >> 3) & 7;
      break;
    default:
      break;
  }
}

// The first two channels give all four slots the same pitch. The third keeps its own pitch as
// entry 3 of the extended set too, so its last slot follows the channel in either mode.
void opn::setFrequency(int c, int frequency, int block) {
  fmChannel& ch = channels[c];
  ch.frequency = frequency;
  ch.block = block;
  if (c < 2) {
    for (operator_& op : ch.operators) {
      op.frequency = frequency;
      op.block = block;
      update(op);
    }
    return;
  }
  extendedFreq[3] = frequency;
  extendedBlock[3] = block;
  applyChannel3();
}

void opn::applyChannel3() {
  fmChannel& ch = channels[2];
  for (int i = 0; i < 4; ++i) {
    operator_& op = ch.operators[i];
    op.frequency = extended ? extendedFreq[i] : ch.frequency;
    op.block = extended ? extendedBlock[i] : ch.block;
    update(op);
  }
}

// Derives the envelope rates and phase increment from the slot's fields, so it must run after any
// of them changes.
void opn::update(operator_& op) {
  int f = op.frequency & 2047;
  int b = op.block & 7;
  int bit10 = (f >> 10) & 1, bit9 = (f >> 9) & 1, bit8 = (f >> 8) & 1, bit7 = (f >> 7) & 1;
  // With bit 10 set, any of bits 7 to 9 gives 1; with it clear, all three are needed. For 617 n is
  // 0, so in block 4 the key code is 16.
  int n = (bit10 & (bit9 | bit8 | bit7)) | ((bit10 ^ 1) & bit9 & bit8 & bit7);
  int keyCode = b << 2 | bit10 << 1 | n;
  int k = keyCode >> (3 - op.keyScale);
  // A field of 0 stays 0 whatever the key scaling, so that phase stands still.
  auto rate = [k](int field) { return field == 0 ? 0 : std::min(k + 2 * field, 63); };
  op.rates[0] = rate(op.attack);
  op.rates[1] = rate(op.decay);
  op.rates[2] = rate(op.sustain);
  // The added 2 keeps this rate above 0, so a released slot does reach the floor.
  op.rates[3] = std::min(k + 4 * op.release + 2, 63);

  // 617 in block 4 gives (617 << 4) >> 1 = 4936. Detune 1 at key code 16 adds 2, and multiple 0
  // then halves the sum to 2469.
  int base = (f << b) >> 1;
  if ((op.detune & 3) != 0) {
    int d = detuneTable(keyCode, op.detune);
    base += (op.detune & 4) ? -d : d;
    if (base < 0) base += 0x20000;
  }
  op.increment = static_cast<std::uint32_t>(op.multiple == 0 ? base >> 1 : base * op.multiple);
}

void opn::keys(int v) {
  int c = v & 3;
  if (c == 3) return;
  for (int i = 0; i < 4; ++i) {
    operator_& op = channels[c].operators[i];
    bool on = (v >> (4 + i)) & 1;
    // Only a change acts: a key-on for a slot already on does not restart it.
    if (on == op.keyOn) continue;
    op.keyOn = on;
    if (on) {
      op.phase = 0;
      op.envelope = envAttack;
      // The fastest attacks skip the ramp. Slower ones start from the present attenuation, which
      // is not reset.
      if (op.rates[0] >= 62) {
        op.attenuation = 0;
        op.envelope = envDecay;
        attenuate(op);
      }
    } else if (op.envelope != envOff) {
      op.envelope = envRelease;
    }
  }
  // Clears the quiet mark on key-on; otherwise sample would go on skipping the channel.
  quiet_[c] = silent(channels[c]);
}

void opn::tickEnvelope() {
  // Envelopes move on every third call. The quiet path in sample repeats this count and must stay
  // in step with it.
  if (++envelopeDivider <= 2) return;
  envelopeDivider = 0;
  std::uint32_t t = ++envelopeTick;
  for (size_t c = 0; c < channels.size(); ++c) {
    fmChannel& ch = channels[c];
    // A channel whose slots are all off at the floor has nothing to count until a key-on.
    if (skipSilent && quiet_[c]) continue;
    for (operator_& op : ch.operators) {
      switch (op.envelope) {
        case envAttack: {
          if (op.rates[0] >= 62) {
            op.attenuation = 0;
          } else {
            // The step shrinks as the level nears 0: from 1023 with increment 8 it is -1024 * 8 >>
            // 4 = -512. The shift rounds down, so any nonzero increment moves at least 1.
            op.attenuation += (envelopeIncrement(op.rates[0], t) * (-op.attenuation - 1)) >> 4;
          }
          if (op.attenuation <= 0) {
            op.attenuation = 0;
            op.envelope = envDecay;
          }
          break;
        }
        case envDecay: {
          op.attenuation += envelopeIncrement(op.rates[1], t);
          // Each sustain level is 32 units, but 15 jumps to 992, which is 31 * 32.
          int threshold = op.sustainLevel == 15 ? 992 : 32 * op.sustainLevel;
          if (op.attenuation >= threshold) {
            op.attenuation = std::min(op.attenuation, 1023);
            op.envelope = envSustain;
          }
          break;
        }
        case envSustain:
          op.attenuation = std::min(op.attenuation + envelopeIncrement(op.rates[2], t), 1023);
          break;
        case envRelease:
          op.attenuation += envelopeIncrement(op.rates[3], t);
          if (op.attenuation > 1022) {
            op.attenuation = 1023;
            op.envelope = envOff;
          }
          break;
        case envOff:
          break;
      }
      attenuate(op);
    }
    quiet_[c] = silent(ch);
  }
}

inline int opn::operatorOutput(const operator_& op, int modulation) const {
  // A slot off at the floor needs no test: its attenuation leaves nothing of the table value.
  int p = static_cast<int>(op.phase >> 10) + modulation;
  // Adding logarithms stands for multiplying: 256 more in outputAttenuation halves the result. The
  // low nine bits of p select the place in the half wave, and bit 9 gives the sign.
  int magnitude = tables_->power[tables_->halfWave[p & 511] + op.outputAttenuation];
  return (p & 0x200) ? -magnitude : magnitude;
}

// Both tests are needed, as a slot at the floor may just have begun its attack.
bool opn::silent(const fmChannel& ch) {
  for (const operator_& op : ch.operators)
    if (op.attenuation < 1023 || op.envelope != envOff) return false;
  return true;
}

inline int opn::sampleChannel(fmChannel& ch) const {
  const auto& op = ch.operators;
  // Averages and scales the last two outputs: feedback 7 shifts their sum by 2, feedback 1 by 8.
  int input = ch.feedback != 0 ? (ch.last + ch.previous) >> (9 - ch.feedback) : 0;
  int o1 = operatorOutput(op[0], input);
  ch.previous = ch.last;
  ch.last = o1;
  // A slot's output is half the chip's, and the chip moves the next phase by half its output: one to one.
  auto S1 = [&](int m) { return operatorOutput(op[1], m); };
  auto S2 = [&](int m) { return operatorOutput(op[2], m); };
  auto S3 = [&](int m) { return operatorOutput(op[3], m); };
  // An argument is modulation and a sum at the top level is heard: algorithm 0 is one chain
  // through slots 0, 2, 1 and 3, while algorithm 7 adds all four. Phases are not moved here;
  // sample does that afterwards.
  switch (ch.algorithm) {
    case 0:
      return S3(S1(S2(o1)));
    case 1:
      return S3(S1(o1 + S2(0)));
    case 2:
      return S3(o1 + S1(S2(0)));
    case 3:
      return S3(S2(o1) + S1(0));
    case 4:
      return S2(o1) + S3(S1(0));
    case 5:
      return S2(o1) + S1(o1) + S3(o1);
    case 6:
      return S2(o1) + S1(0) + S3(0);
    default:
      return o1 + S2(0) + S1(0) + S3(0);
  }
}

void opn::envelopeStep() {
  if (ssg.hold) return;
  ssg.level += ssg.direction;
  if (ssg.level >= 0 && ssg.level <= 15) return;
  int shape = ssg.shape;
  // Shapes 0 to 7 end at 0 and stay there.
  if ((shape & 8) == 0) {
    ssg.level = 0;
    ssg.hold = true;
  } else if (shape & 1) {
    ssg.hold = true;
    // Holds at the top when bits 1 and 2 differ: shapes 11 and 13 stay at 15, shapes 9 and 15 at
    // 0.
    ssg.level = ((shape >> 1) & 1) != ((shape >> 2) & 1) ? 15 : 0;
  } else {
    // Shape 10 turns round at each end, while shape 8 jumps back to 15 and falls again.
    if (shape & 2) ssg.direction = -ssg.direction;
    ssg.level = ssg.direction == -1 ? 15 : 0;
  }
}

inline void opn::toneStep(int c) {
  const auto& r = ssg.registers;
  int period = std::max((r[2 * c + 1] & 15) << 8 | r[2 * c], 1);
  // Each sample adds 36 and a toggle costs 8 * period, so period 9 toggles every second sample. A
  // period of 0 counts as 1.
  ssg.toneCounter[c] += 36;
  // A period shortened mid-cycle catches up over several samples rather than all at once.
  for (int n = 0; n < 64 && ssg.toneCounter[c] >= 8 * period; ++n) {
    ssg.toneCounter[c] -= 8 * period;
    ssg.tone[c] ^= 1;
  }
}

inline void opn::noiseStep() {
  int noisePeriod = 16 * std::max(ssg.registers[6] & 31, 1);
  ssg.noiseCounter += 36;
  while (ssg.noiseCounter >= noisePeriod) {
    ssg.noiseCounter -= noisePeriod;
    // A 17-bit shift register: bits 0 and 3 are combined into the new bit 16.
    ssg.random = ((ssg.random ^ (ssg.random >> 3)) & 1) << 16 | ssg.random >> 1;
    ssg.noise = static_cast<int>(ssg.random & 1);
  }
}

inline void opn::envelopeCount() {
  const auto& r = ssg.registers;
  int envelopePeriod = 16 * std::max(r[12] << 8 | r[11], 1);
  ssg.envelopeCounter += 36;
  while (ssg.envelopeCounter >= envelopePeriod) {
    ssg.envelopeCounter -= envelopePeriod;
    envelopeStep();
  }
}

namespace {

// The noise generator's shift is linear over the bits of its register, so n shifts are one matrix:
// jumps[k][i] is where bit i lands after 2^k shifts.
using noiseJumps = std::array<std::array<std::uint32_t, 32>, 63>;

// Multiplies the matrix by x: the images of the set bits are combined by exclusive or.
std::uint32_t applyJump(const std::array<std::uint32_t, 32>& m, std::uint32_t x) {
  std::uint32_t y = 0;
  for (int i = 0; x != 0; ++i, x >>= 1)
    if (x & 1) y ^= m[i];
  return y;
}

const noiseJumps& jumps() {
  static const noiseJumps table = [] {
    noiseJumps t{};
    for (int i = 0; i < 32; ++i) {
      std::uint32_t x = 1u << i;
      // One shift of a single bit: bit 0 lands in bit 16, bit 3 in bits 16 and 2.
      t[0][i] = ((x ^ (x >> 3)) & 1) << 16 | x >> 1;
    }
    // Applying a matrix to its own rows doubles its number of shifts.
    for (size_t k = 1; k < t.size(); ++k)
      for (int i = 0; i < 32; ++i) t[k][i] = applyJump(t[k - 1], t[k - 1][i]);
    return t;
  }();
  return table;
}

}  // namespace

void opn::catchUpTone(int c) {
  std::int64_t& n = toneBehind_[c];
  const auto& r = ssg.registers;
  const std::int64_t cycle = 8 * std::max((r[2 * c + 1] & 15) << 8 | r[2 * c], 1);
  // Until the counter is low enough for one sample to take all its toggles, step as the chip does.
  for (; n > 0 && ssg.toneCounter[c] + 36 >= 65 * cycle; --n) toneStep(c);
  if (n == 0) return;
  // All missed samples at once. With counter 10, period 20 and 100 samples, the total is 3610 and
  // the cycle 160: 22 toggles, an even number, leave the tone as it was, and 90 remains.
  std::int64_t total = ssg.toneCounter[c] + 36 * n;
  ssg.toneCounter[c] = static_cast<int>(total % cycle);
  ssg.tone[c] ^= static_cast<int>((total / cycle) & 1);
  n = 0;
}

void opn::catchUpNoise() {
  if (noiseBehind_ == 0) return;
  const std::int64_t period = 16 * std::max(ssg.registers[6] & 31, 1);
  std::int64_t total = ssg.noiseCounter + 36 * noiseBehind_;
  noiseBehind_ = 0;
  ssg.noiseCounter = static_cast<int>(total % period);
  auto shifts = static_cast<std::uint64_t>(total / period);
  if (shifts == 0) return;
  // The shift is linear only on 17 bits; higher bits of the register leave within 15 shifts.
  for (; shifts > 0 && (ssg.random >> 17) != 0; --shifts)
    ssg.random = ((ssg.random ^ (ssg.random >> 3)) & 1) << 16 | ssg.random >> 1;
  const noiseJumps& j = jumps();
  // Takes one matrix for each set bit of the count: 13 shifts use j[0], j[2] and j[3].
  for (size_t k = 0; shifts != 0; ++k, shifts >>= 1)
    if (shifts & 1) ssg.random = applyJump(j[k], ssg.random);
  ssg.noise = static_cast<int>(ssg.random & 1);
}

void opn::catchUpEnvelope() {
  if (envelopeBehind_ == 0) return;
  const auto& r = ssg.registers;
  const std::int64_t period = 16 * std::max(r[12] << 8 | r[11], 1);
  std::int64_t total = ssg.envelopeCounter + 36 * envelopeBehind_;
  envelopeBehind_ = 0;
  ssg.envelopeCounter = static_cast<int>(total % period);
  // A count of 1000 is cut to 16 + 984 % 32 = 40 steps, which end at the same level and direction.
  std::int64_t steps = total / period;
  // Within 16 steps the envelope holds or meets an end of its range; from there it repeats every 16 or 32.
  if (steps > 48) steps = 16 + (steps - 16) % 32;
  for (; steps > 0 && !ssg.hold; --steps) envelopeStep();
}

// While nothing is heard a sample costs one increment of allBehind_. It has to be shared out
// before any single counter is read.
void opn::spreadBehind() {
  if (allBehind_ == 0) return;
  for (auto& n : toneBehind_) n += allBehind_;
  noiseBehind_ += allBehind_;
  envelopeBehind_ += allBehind_;
  allBehind_ = 0;
}

void opn::catchUp() {
  spreadBehind();
  for (int c = 0; c < 3; ++c)
    if (toneBehind_[c] > 0) catchUpTone(c);
  catchUpNoise();
  catchUpEnvelope();
}

// Caches what sampleSSG must step, as bits: 1, 2 and 4 for the tones, 8 for noise, 16 for the
// envelope. 32 marks that something is heard, even if no generator has to run. With mixer 0x3E and
// only the first voice at volume 15 the plan is 33.
void opn::planSSG() {
  const auto& r = ssg.registers;
  const int mixer = r[7];
  int steps = 0;
  for (int c = 0; c < 3; ++c) {
    int volume = r[8 + c];
    if ((volume & 31) == 0) continue;
    // A voice is heard when its volume is not 0 or follows the envelope; its tone (and the shared noise)
    // matters only when the mixer lets it through.
    steps |= 32;
    if (((mixer >> c) & 1) == 0) steps |= 1 << c;
    if (((mixer >> (c + 3)) & 1) == 0) steps |= 8;
    if (volume & 16) steps |= 16;
    toneCycle_[c] = 8 * std::max((r[2 * c + 1] & 15) << 8 | r[2 * c], 1);
  }
  ssgSteps_ = steps;
  noisePeriod_ = 16 * std::max(r[6] & 31, 1);
  envelopePeriod_ = 16 * std::max(r[12] << 8 | r[11], 1);
  mixTable();
}

// Entry k is the output when the voices in the bits of k are on, so entry 5 sums the first and
// third. It depends on the volumes and ssg.level and must be rebuilt when either changes.
void opn::mixTable() {
  // Each entry sums the voices in the order mixSSG does, so that it is the same number.
  const auto& r = ssg.registers;
  const auto& levels = tables_->ssgLevel;
  for (int on = 0; on < 8; ++on) {
    double out = 0;
    for (int c = 0; c < 3; ++c) {
      int volume = r[8 + c];
      out += levels[(volume & 16) ? ssg.level : volume & 15] * static_cast<double>((on >> c) & 1);
    }
    ssgMix_[static_cast<size_t>(on)] = out;
  }
}

// A set mixer bit forces its input on. The stale tone of a voice left behind does no harm: either
// its mixer bit is set or its volume adds 0.
inline int opn::ssgOn() const {
  const int mixer = ssg.registers[7];
  int tone = (mixer & 7) | ssg.tone[0] | ssg.tone[1] << 1 | ssg.tone[2] << 2;
  int noise = ((mixer >> 3) & 7) | (ssg.noise ? 7 : 0);
  return tone & noise;
}

double opn::mixSSG() const {
  const auto& r = ssg.registers;
  const int mixer = r[7];
  double out = 0;
  const auto& levels = tables_->ssgLevel;
  for (int c = 0; c < 3; ++c) {
    bool toneOn = ((mixer >> c) & 1) || ssg.tone[c];
    bool noiseOn = ((mixer >> (c + 3)) & 1) || ssg.noise;
    int volume = r[8 + c];
    // Square waves defeat branch prediction; a level times 0 or 1 is exact, and adding 0 changes nothing.
    out += levels[(volume & 16) ? ssg.level : volume & 15] * static_cast<double>(toneOn && noiseOn);
  }
  return out;
}

double opn::sampleSSG() {
  // The plain way, stepping every generator; the rest must give the same numbers.
  if (!skipSilent) {
    for (int c = 0; c < 3; ++c) toneStep(c);
    noiseStep();
    envelopeCount();
    return mixSSG();
  }
  const int steps = ssgSteps_;
  if (steps == 0) {
    // Nothing is heard, whatever the generators do.
    ++allBehind_;
    return 0;
  }
  spreadBehind();
  for (int c = 0; c < 3; ++c) {
    if ((steps >> c) & 1) {
      if (toneBehind_[c] > 0) catchUpTone(c);
      // toneStep with the period of the plan.
      int& counter = ssg.toneCounter[c];
      counter += 36;
      for (int n = 0; n < 64 && counter >= toneCycle_[c]; ++n) {
        counter -= toneCycle_[c];
        ssg.tone[c] ^= 1;
      }
    } else {
      ++toneBehind_[c];
    }
  }
  if (steps & 8) {
    if (noiseBehind_ > 0) catchUpNoise();
    const int period = noisePeriod_;
    int counter = ssg.noiseCounter + 36;
    if (counter < 4 * period && (ssg.random >> 17) == 0) {
      // At most three shifts (the period is at least 16), counted and made at once: a loop of two or
      // three rounds defeats branch prediction. The feedback of each of the first 14 shifts comes from
      // bits still in place.
      int shifts = (counter >= period) + (counter >= 2 * period) + (counter >= 3 * period);
      ssg.noiseCounter = counter - shifts * period;
      const std::uint32_t r = ssg.random;
      // Bit j is the feedback of shift j. With two shifts, the line below places them in bits 15
      // and 16.
      const std::uint32_t feedback = (r ^ (r >> 3)) & ((1u << shifts) - 1);
      ssg.random = r >> shifts | feedback << (17 - shifts);
      ssg.noise = shifts != 0 ? static_cast<int>(ssg.random & 1) : ssg.noise;
    } else {
      ssg.noiseCounter = counter;
      while (ssg.noiseCounter >= period) {
        ssg.noiseCounter -= period;
        ssg.random = ((ssg.random ^ (ssg.random >> 3)) & 1) << 16 | ssg.random >> 1;
        ssg.noise = static_cast<int>(ssg.random & 1);
      }
    }
  } else {
    ++noiseBehind_;
  }
  if (steps & 16) {
    if (envelopeBehind_ > 0) {
      catchUpEnvelope();
      // Catching up may have moved the level, which the table has built in.
      mixTable();
    }
    ssg.envelopeCounter += 36;
    if (ssg.envelopeCounter >= envelopePeriod_) {
      do {
        ssg.envelopeCounter -= envelopePeriod_;
        envelopeStep();
      } while (ssg.envelopeCounter >= envelopePeriod_);
      mixTable();
    }
  } else {
    ++envelopeBehind_;
  }
  return ssgMix_[static_cast<size_t>(ssgOn())];
}

// One function with the slots and the SSG inside: called per chip sample, the calls cost a fifth.
[[gnu::flatten]] double opn::sample() {
  if (ssgOnly) return sampleSSG() * 0.1;
  int fm = 0;
  if (skipSilent && quiet_[0] && quiet_[1] && quiet_[2]) {
    // No slot has an envelope to count; only the envelope clock runs on.
    if (++envelopeDivider > 2) {
      envelopeDivider = 0;
      ++envelopeTick;
    }
    // The feedback history drains just as if the channel had been computed with output 0, so a
    // later key-on finds the same values.
    for (fmChannel& ch : channels) ch.previous = std::exchange(ch.last, 0);
    return sampleSSG() * 0.1 + fm * (0.22 / 8192.0);
  }
  tickEnvelope();
  for (fmChannel& ch : channels) {
    if (skipSilent && quiet_[&ch - channels.data()]) {
      // Every slot gives 0; the phases need not run, as a key-on starts them from 0.
      ch.previous = ch.last;
      ch.last = 0;
      continue;
    }
    // The output is taken before the phases move, so the first sample after a key-on uses phase 0.
    fm += sampleChannel(ch);
    auto& op = ch.operators;
    op[0].phase = (op[0].phase + op[0].increment) & 0xFFFFF;
    op[1].phase = (op[1].phase + op[1].increment) & 0xFFFFF;
    op[2].phase = (op[2].phase + op[2].increment) & 0xFFFFF;
    op[3].phase = (op[3].phase + op[3].increment) & 0xFFFFF;
  }
  double s = sampleSSG();
  // Brings both parts to a like scale: an SSG voice at full level gives 0.1, a slot at 4095 about
  // 0.11.
  return s * 0.1 + fm * (0.22 / 8192.0);
}

}  // namespace music
