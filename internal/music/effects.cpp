/*
 * Turns the text of a sound effect file into a list of segments and plays them tick by tick on an
 * SSG chip. Parsing keeps file order: a numbered SOUND line records where its effect begins, an
 * unnumbered one continues the segment before it, and the sweep lines that follow fill the newest
 * segment. For playback, request only stores a pending segment; the next tick starts it, advances
 * its sweeps, writes the registers and moves on to a continuation or silence.
 */
#include "internal/music/effects.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <string_view>

#include "internal/music/mml.h"

namespace music {

namespace {

constexpr std::array<std::string_view, 6> effectHeaders = {
    "SOUND:", "TONE1:", "TONE2:", "VOL1:", "VOL2:", "NOISE:"};
// The order must match effectHeaders, since line tags are compared with these values; subtracting
// headTone1 or headVolume1 gives the channel index.
enum : int { headSound, headTone1, headTone2, headVolume1, headVolume2, headNoise };

// Keeps the low 16 bits and reads them as signed, so 51200 becomes -14336.
std::int16_t low16(std::int64_t v) {
  return static_cast<std::int16_t>(static_cast<std::uint64_t>(v) & 0xFFFF);
}

const effectSegment defaultSegment = [] {
  effectSegment s;
  for (int c = 0; c < 2; ++c) {
    s.tone[c] = {100, 10, 10, 0};
    s.volume[c] = {0, -375, 10, 1};
  }
  s.noise = {3840, -375, 10, 0};
  return s;
}();

}  // namespace

base::Result<soundEffects> parseEffects(base::ByteView file) {
  soundEffects out;
  out.effects.fill(-1);
  std::int64_t toneScale = 1, volumeScale = 1;
  base::Error failure;
  eachSourceLine(file, effectHeaders, [&](const mmlSource& s) {
    mmlLine line{s.text};
    if (s.tag == headSound) {
      effectSegment segment = defaultSegment;
      line.skipSeparators();
      if (!line.atEnd() && line.text[line.pos] == '@') {
        ++line.pos;
        int number = line.number();
        if (number < 0 || number >= effectCount) {
          failure = base::Error::New(fmt::format("line {}: invalid sound effect {}", s.line, number));
          return false;
        }
        // This is the index the segment gets when pushed below. A repeated number points to the
        // newer segment, while the older one stays in the list.
        out.effects[number] = static_cast<int>(out.segments.size());
      } else {
        segment.continuation = true;
      }
      segment.duration = line.number();
      // Only zero takes the default; a negative duration is kept, and start() ends such a segment
      // at once.
      if (segment.duration == 0) segment.duration = 60;
      toneScale = line.number();
      volumeScale = line.number();
      if (toneScale == 0) toneScale = 1;
      if (volumeScale == 0) volumeScale = 1;
      out.segments.push_back(segment);
      return true;
    }
    if (out.segments.empty()) return true;
    effectSegment& segment = out.segments.back();
    // The first NOISE number picks channels A (1) and B (2). A cleared mixer bit turns a sound on,
    // so 3 clears bits 3 and 4.
    if (s.tag == headNoise) segment.mask &= ~((line.number() & 3) << 3);
    std::int64_t initial = line.number(), span = line.number(), steps = line.number();
    int mode = line.number();
    bool volume = s.tag == headVolume1 || s.tag == headVolume2;
    // The product needs 64 bits: 65536 steps at scale 65536 give 2^32, which 32 bits would wrap to
    // 0. Noise uses the tone scale.
    std::int64_t divisor = (steps == 0 ? 1 : steps) * (volume ? volumeScale : toneScale);
    if (mode > 2 || divisor <= 0) {
      failure = base::Error::New(fmt::format("line {}: invalid sound effect sweep", s.line));
      return false;
    }
    sweep w;
    // No segment outlasts INT_MAX ticks, so a longer run behaves the same as one of INT_MAX.
    w.length = static_cast<int>(std::min<std::int64_t>(divisor, INT_MAX));
    w.mode = mode;
    if (s.tag == headTone1 || s.tag == headTone2) {
      int c = s.tag - headTone1;
      w.initial = static_cast<int>(initial & 0xFFFF);
      w.step = low16(span / divisor);
      segment.tone[c] = w;
      segment.mask &= ~(1 << c);
    } else {
      w.initial = static_cast<int>(initial & 255) * 256;
      // The span wraps to 16 bits before the division, so 200 sweeps downwards from -14336.
      w.step = low16(low16(span * 256) / divisor);
      if (s.tag == headNoise) {
        segment.noise = w;
      } else {
        segment.volume[s.tag - headVolume1] = w;
      }
    }
    return true;
  });
  if (!failure.ok()) return failure;
  return out;
}

void effectPlayer::reset() {
  chip.reset();
  chip.extended = true;
  chip.ssgOnly = true;
  chip.write(7, 0xBF);
  pending = -1;
  remaining = 0;
}

bool effectPlayer::request(int number) {
  if (!sounds || number < 0 || number >= effectCount || sounds->effects[number] < 0) return false;
  pending = sounds->effects[number];
  return true;
}

void effectPlayer::start(int s) {
  const effectSegment& segment = sounds->segments[s];
  index = s;
  remaining = segment.duration;
  for (int c = 0; c < 2; ++c) {
    tone[c] = {segment.tone[c].initial, segment.tone[c].length};
    volume[c] = {segment.volume[c].initial, segment.volume[c].length};
  }
  noise = {segment.noise.initial, segment.noise.length};
  // Turns off tone and noise of A and B, then lets the mask clear the bits in use; channel C keeps
  // its state.
  chip.write(7, (chip.ssg.registers[7] | 0x1B) & segment.mask);
  // A segment without ticks never reaches its end, so it ends here; else the effect it replaced or
  // continued would sound on.
  if (remaining < 1) silence();
}

namespace {
// A reload takes a tick of its own, so a mode 0 run of length 3 repeats every four ticks.
void advance(sweepState& state, const sweep& w, int top) {
  if (state.remaining != 0) {
    --state.remaining;
    state.value = std::clamp(state.value + w.step, 0, top);
  } else if (w.mode == 0) {
    state.value = w.initial;
    state.remaining = w.length;
  }
}
}  // namespace

void effectPlayer::tick() {
  if (!sounds) return;
  if (pending >= 0) {
    start(pending);
    pending = -1;
  }
  if (remaining < 1) return;
  const effectSegment& segment = sounds->segments[index];
  for (int c = 0; c < 2; ++c) {
    advance(tone[c], segment.tone[c], 4095);
    chip.write(2 * c, tone[c].value & 255);
    chip.write(2 * c + 1, tone[c].value >> 8);
    advance(volume[c], segment.volume[c], 3840);
    chip.write(8 + c, volume[c].value >> 8);
  }
  advance(noise, segment.noise, 16128);
  chip.write(6, noise.value >> 8);
  if (--remaining > 0) return;
  // A continuation starts within the tick that ends its predecessor, and its first sweep values
  // follow on the next tick, leaving no silent tick between.
  size_t next = static_cast<size_t>(index) + 1;
  if (next < sounds->segments.size() && sounds->segments[next].continuation) {
    start(static_cast<int>(next));
    return;
  }
  silence();
}

void effectPlayer::silence() {
  chip.write(7, chip.ssg.registers[7] | 0x1B);
  chip.write(8, 0);
  chip.write(9, 0);
}

}  // namespace music
