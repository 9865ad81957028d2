/*
 * Turns a compiled song's bytes into register writes on the sound chip. After init(), each tick()
 * updates a present part's vibrato, tremolo, glide, gate and envelope, then either counts down its
 * note or lets fetch() run codes up to a note, a wait or a line end. Notes pass through playNote()
 * to key() and pitch(). The parts share done, which makes them wait for each other at line ends,
 * the budget of codes per tick, and SSG register 7, which key() reads back from the chip to change
 * one bit.
 */
#include "internal/music/driver.h"

#include <algorithm>
#include <utility>

#include "internal/music/song_codes.h"

namespace music {

namespace {

// F-numbers by row and note. Row 0 is the normal scale. Rows 1 to 3 are for single slots of FM
// channel 2 and are played one block higher, so 431 there equals 862 in the part's own block,
// about 1.4 times row 0's 617.
constexpr int fmNumbers[4][13] = {
    {617, 655, 694, 735, 779, 825, 874, 926, 981, 1040, 1102, 1167, 617},
    {431, 458, 485, 514, 545, 577, 611, 648, 686, 728, 771, 816, 431},
    {493, 524, 555, 588, 623, 660, 699, 740, 784, 832, 881, 933, 493},
    {530, 563, 596, 632, 669, 709, 751, 796, 843, 894, 947, 1003, 530},
};
constexpr int ssgPeriods[12] = {3816, 3602, 3400, 3209, 3029, 2859, 2698, 2547, 2404, 2269, 2142, 2022};
// Distance from the semitone below to each note: entry 1 is 655 - 617 = 38. Entry 12 leads up to
// the next octave's first note, so tuned() can read note + 1 for note 11. ssgSteps is laid out the
// same way for periods.
constexpr int fmSteps[13] = {34, 38, 39, 41, 44, 46, 49, 52, 55, 59, 62, 65, 67};
constexpr int ssgSteps[13] = {228, 214, 202, 191, 180, 170, 161, 151, 143, 135, 127, 120, 114};
constexpr int extendedRegisters[4] = {0xA6, 0xAE, 0xAC, 0xAD};
// Slots heard directly, by algorithm; they are the last ones in register order. The modulators
// table holds the rest, so the two add up to 4 in every column.
constexpr int carriers[8] = {1, 1, 1, 1, 2, 3, 3, 4};
constexpr int modulators[8] = {3, 3, 3, 3, 2, 1, 1, 0};
// Effect number plus one for each rhythm note, 0 for none: note 9 requests effect 0.
constexpr int drums[13] = {3, 0, 4, 0, 5, 6, 0, 7, 0, 1, 0, 2, 0};

constexpr int rest = restNote;
// A gate too long to matter for ordinary notes. It still counts down, but setGate() renews it with
// each note or wait.
constexpr int noGate = 65535;

int signed16(int v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }
int signed8(int v) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(v & 0xFF)); }

// Ticks minus one of a length index. Indices 12 to 14 have no length of their own (the compiler never
// writes them, but stray bytes can reach them), so they take the default length as 15 does.
int lengthOf(int index, int defaultLength) { return index < 12 ? noteLengths[index] - 1 : defaultLength; }

}  // namespace

// The chip and the effect player are kept by pointer and must outlive playback; d may be null,
// which leaves the rhythm part silent. A track address of 0 marks an absent part. Tempo 120 gives
// 5880 / 120 = 49, and tempos below 30 count as 30, which also rules out a division by zero.
int driver::init(opn& c, music::song s, effectPlayer* d) {
  chip = &c;
  song = std::move(s);
  drum = d;
  done = 0;
  for (int i = 0; i < partCount; ++i) {
    parts[i] = part{};
    parts[i].channel = i;
    parts[i].address = parts[i].start = song.tracks[i];
  }
  silence();
  for (int r = 0x90; r <= 0x9E; ++r) write(r, 0);
  write(7, 0xBF);
  // Bits 6 and 7 put the third FM channel into the mode with a separate frequency for each slot,
  // which pitch() relies on for channel 2.
  write(0x27, 0x7A);
  return std::max(5880 / std::max(song.tempo, 30), 1);
}

void driver::silence() {
  for (int c = 0; c < 3; ++c) {
    write(0x28, c);
    write(8 + c, 0);
  }
  write(7, chip->ssg.registers[7] | 0x3F);
}

// A part at a line end stays there and keeps its bit in done until all seven bits are set (127).
// Then the present parts step over the line end and another pass runs in the same tick, so a line
// end costs no time by itself. The pass limit stops a song that has nothing but line ends or no
// parts.
void driver::tick() {
  budget = partCount * 4096;
  for (int pass = 0; pass < 1024; ++pass) {
    for (int i = 0; i < partCount; ++i) tickPart(i);
    if (done != (1 << partCount) - 1) return;
    done = 0;
    // Absent parts never read their address; left alone it would only count up for as long as a song plays.
    for (part& p : parts) {
      if (p.start != 0) ++p.address;
    }
  }
}

// Reading outside the data gives a track end, so a part that runs off the song returns to its
// start.
int driver::at(int offset) const {
  return offset >= 0 && static_cast<size_t>(offset) < song.data.size() ? song.data[offset]
                                                                       : code(songCode::trackEnd);
}

void driver::tickPart(int i) {
  part& p = parts[i];
  if (p.start == 0) {
    done |= 1 << i;
    return;
  }
  // Vibrato, then tremolo: a delay that runs out, or a cycle of the counter.
  auto cycle = [](modulation& m, bool& ready) {
    ready = false;
    if (m.delayLeft != 0) {
      ready = --m.delayLeft == 0;
      return false;
    }
    // The counter wraps at eight bits, so a counter of 0 runs for 256 ticks before the first
    // cycle.
    m.counter = (m.counter - 1) & 255;
    if (m.counter != 0) return false;
    m.counter = m.speed;
    return true;
  };
  if (p.vibrato.depth != 0) {
    bool ready;
    bool cycled = cycle(p.vibrato, ready);
    if (cycled) p.vibrato.value ^= 1;
    if (ready || cycled) pitch(p);
  }
  if (p.tremolo.depth != 0) {
    bool ready;
    bool cycled = cycle(p.tremolo, ready);
    if (cycled) {
      // Negation in eight bits: a depth of 3 swings between 3 and 253, which volume() reads as -3.
      p.tremolo.value = -p.tremolo.value & 255;
    } else if (ready) {
      p.tremolo.value = p.tremolo.depth;
    }
    if (ready || cycled) volume(p);
  }
  if (p.portamento != 0 && p.portaRemaining != 0) {
    // The last tick adds no step: with portaRemaining now 0, pitch() writes the note's own value,
    // which hides the rounding of the step. From 617 to 735 in 4 ticks the step is 29, giving 646,
    // 675, 704 and then 735.
    if (p.portaRemaining-- != 1) p.portaFrequency = (p.portaFrequency + p.portaStep) & 0xFFFF;
    pitch(p);
  }
  if (p.gate != 0) {
    --p.gate;
  } else {
    key(p, false);
    p.gate = noGate;
  }
  if (p.envelope) {
    if (p.envCounter != 0) {
      --p.envCounter;
    } else if (int level = at(p.envAddress); level != envelopeEnd) {
      p.envLevel = level;
      p.envCounter = p.envSpeed;
      ++p.envAddress;
      volume(p);
    }
  }
  if (p.remaining != 0) {
    --p.remaining;
    // Byte 2 of a tone switches its LFO on. SSG parts keep tone at -1 and never get here.
    if (p.tone >= 0 && song.tones[p.tone][2] != 0 && p.note != rest) tickLFO(p);
  } else {
    fetch(p, i);
  }
}

// The key stays down for quantize eighths of the length. With quantize 6 and remaining 31 (32
// ticks) the gate is 186 >> 3 = 23, and the key goes up 24 ticks after the note began. A tie code
// right after the note keeps the key down instead.
void driver::setGate(part& p, int next) {
  p.gate = noGate;
  if (next != code(songCode::tie) && p.quantize < 8) p.gate = ((p.quantize * p.remaining) & 0xFFFF) >> 3;
}

void driver::fetch(part& p, int i) {
  int a = p.address;
  // Both limits are needed for tracks that loop without a note. A part that hits one resumes at
  // the same code in its next turn, as remaining is still 0.
  for (int ops = 0; ops < 4096 && budget > 0; ++ops, --budget) {
    int b = at(a);
    int high = b >> 4;
    if ((b & 0xF0) == code(songCode::defaultLength)) {
      if ((b & 15) < 12) p.defaultLength = (noteLengths[b & 15] - 1) & 0xFFFF;
      ++a;
      continue;
    }
    if ((b & 0xF0) == code(songCode::octave)) {
      p.octave = b & 15;
      ++a;
      continue;
    }
    if (b < firstCommand) {
      p.remaining = lengthOf(b & 15, p.defaultLength);
      p.note = high;
      // Must come before previousNote and previousOctave are overwritten, since the glide starts
      // from them.
      preparePortamento(p);
      p.previousNote = p.note;
      p.previousOctave = p.octave;
      setGate(p, at(a + 1));
      if (i == rhythmPart) {
        if (drums[p.note] != 0 && drum != nullptr) drum->request(drums[p.note] - 1);
      } else {
        playNote(p);
      }
      p.address = a + 1;
      return;
    }
    switch (static_cast<songCode>(b)) {
      case songCode::volume:
        p.volume = at(a + 1);
        volume(p);
        a += 2;
        break;
      case songCode::octaveUp:
        if (p.octave < 7) ++p.octave;
        ++a;
        break;
      case songCode::octaveDown:
        if (p.octave > 0) --p.octave;
        ++a;
        break;
      case songCode::tie:
        p.tie = true;
        ++a;
        break;
      case songCode::loopEnd: {
        if (p.loopCount == 0) {
          ++a;
          break;
        }
        playbackLoop& loop = p.loops[p.loopCount - 1];
        // A count of 3 plays the body three times: 3 to 2, 2 to 1, then the loop is dropped. A
        // count of 0 never reaches 1 and repeats for ever.
        if (loop.count == 1) {
          loop.count = 0;
          --p.loopCount;
          ++a;
        } else {
          if (loop.count != 0) --loop.count;
          a = loop.address;
        }
        break;
      }
      case songCode::loopStart:
        if (p.loopCount < stackDepth) p.loops[p.loopCount++] = {a + 2, at(a + 1)};
        a += 2;
        break;
      case songCode::tone:
        instrument(p, at(a + 1));
        a += 2;
        break;
      case songCode::call:
        if (p.returnCount < stackDepth) p.returns[p.returnCount++] = a + 3;
        a = at(a + 1) | at(a + 2) << 8;
        break;
      case songCode::hardwareShape:
        // Only stored here; key() writes it at the next key-on, because writing register 13
        // restarts the envelope.
        p.hardwareShape = at(a + 1);
        p.hardwareEnvelope = true;
        p.envelope = false;
        a += 2;
        break;
      case songCode::hardwarePeriod:
        write(11, at(a + 1));
        write(12, at(a + 2));
        p.hardwareEnvelope = true;
        p.envelope = false;
        a += 3;
        break;
      case songCode::quantize:
        p.quantize = at(a + 1);
        a += 2;
        break;
      case songCode::extended: {
        int x = at(a + 1);
        if (x <= 15) {
          // A wait, unlike a rest note, skips playNote(): a key that is still down stays down
          // until the gate runs out, and previousNote is kept for a later glide.
          p.remaining = lengthOf(x, p.defaultLength);
          p.note = rest;
          setGate(p, at(a + 2));
          p.address = a + 2;
          return;
        }
        if (x < code(extendedCode::registerWrite)) {
          // Takes one tick, as remaining stays 0 and the next tick fetches again.
          p.address = a + 2;
          return;
        }
        switch (static_cast<extendedCode>(x)) {
          case extendedCode::registerWrite: {
            int r = at(a + 2), v = at(a + 3);
            // The top two bits set the direction of the chip's I/O ports and must not change with
            // the mixer.
            if (r == 7) v = (chip->ssg.registers[7] & 0xC0) | (v & 0x3F);
            write(r, v);
            a += 4;
            break;
          }
          case extendedCode::detune:
            p.detune = at(a + 2);
            p.detuneSign = at(a + 3);
            a += 4;
            break;
          case extendedCode::portamento:
            p.portamento = at(a + 2);
            // Glide and vibrato exclude each other; the vibrato code clears portamento in turn.
            p.vibrato.depth = 0;
            a += 3;
            break;
          case extendedCode::tremolo:
          case extendedCode::vibrato: {
            modulation& m = x == code(extendedCode::tremolo) ? p.tremolo : p.vibrato;
            m.depth = at(a + 2);
            m.speed = std::max(at(a + 3), 1);
            m.delay = at(a + 4);
            if (x == code(extendedCode::vibrato)) p.portamento = 0;
            a += 5;
            break;
          }
          default:
            a += 2;
            break;
        }
        break;
      }
      case songCode::nothing:
        ++a;
        break;
      case songCode::lineEnd:
        done |= 1 << i;
        // The address stays on the line end until tick() moves every part past it.
        p.address = a;
        return;
      case songCode::callReturn:
        a = p.returnCount > 0 ? p.returns[--p.returnCount] : a + 1;
        break;
      default:  // trackEnd
        a = p.start;
        break;
    }
  }
  p.address = a;
}

// The tone holds one signed 16-bit LFO step per note, low byte first, in 256ths of an F-number
// unit.
int driver::amplitude(const part& p) const {
  if (p.tone < 0 || p.note >= rest) return 0;
  const auto& t = song.tones[p.tone];
  return signed16(t[33 + 2 * p.note] | t[34 + 2 * p.note] << 8);
}

void driver::playNote(part& p) {
  // Without a tie the key goes up first, so that the key-on below starts the sound anew. A tied
  // note only changes the pitch.
  if (!p.tie) key(p, false);
  p.lfoValue = signed16(-(amplitude(p) * (1 << p.lfoShift)));
  p.lfoCounter = 0;
  p.lfoStep = 0;
  if (p.tie || p.note == rest) {
    p.tie = false;
  } else {
    key(p, true);
    if (p.vibrato.depth != 0) {
      p.vibrato.delayLeft = p.vibrato.delay;
      p.vibrato.counter = p.vibrato.speed;
      p.vibrato.value = 0;
    }
    if (p.tremolo.depth != 0) {
      p.tremolo.delayLeft = p.tremolo.delay;
      p.tremolo.counter = p.tremolo.speed;
      if (p.tremolo.delay == 0) p.tremolo.value = p.tremolo.depth;
    }
  }
  pitch(p);
}

// Detune and vibrato depth are in 256ths of the step to the neighbouring semitone. Raising FM note
// 0 by 128 adds 128 * 38 >> 8 = 19 to 617, half way to 655; for the SSG it takes 107 from 3816.
int driver::tuned(const part& p, int base, int note, bool vibrato) const {
  bool fm = p.channel < 3;
  const int* steps = fm ? fmSteps : ssgSteps;
  int value = base;
  // Raising adds to an F-number but subtracts from an SSG period.
  auto shift = [&](int amount, bool raise) {
    int d = amount * steps[raise ? note + 1 : note] >> 8;
    value += raise == fm ? d : -d;
  };
  if (p.detune != 0) shift(p.detune, p.detuneSign == 0);
  if (vibrato && p.vibrato.depth != 0 && p.vibrato.delayLeft == 0)
    shift(p.vibrato.depth, p.vibrato.value == 0);
  return value;
}

void driver::pitch(part& p) {
  if (p.channel == rhythmPart || p.note >= rest) return;
  bool gliding = p.portamento != 0 && p.portaRemaining != 0;
  int octave = gliding ? p.portaOctave : p.octave;
  if (p.channel >= 4) {
    int value = gliding ? p.portaFrequency : tuned(p, ssgPeriods[p.note], p.note, true);
    // Each octave halves the period: note 0 in octave 4 gives 7632 >> 4 = 477, written as 221 and
    // 1.
    int period = ((value * 2) & 0xFFFF) >> octave;
    int c = p.channel - 4;
    write(2 * c, period & 255);
    write(2 * c + 1, period >> 8);
    return;
  }
  int lfo = signed8(p.lfoValue >> 8);
  auto frequency = [&](int high, int low, int row) {
    int f = gliding ? p.portaFrequency : tuned(p, fmNumbers[row][p.note] + lfo, p.note, true);
    int block = octave + (row != 0 ? 1 : 0);
    // The high byte goes first, since the chip holds it back until the low byte is written.
    write(high, (block << 3 | f >> 8) & 255);
    write(low, f & 255);
  };
  if (p.channel < 2) {
    frequency(0xA4 + p.channel, 0xA0 + p.channel, 0);
    return;
  }
  for (int k = 0; k < 4; ++k) {
    int slot = 3 - k;
    int row = p.tone >= 0 ? std::min<int>(song.tones[p.tone][29 + slot], 3) : 0;
    frequency(extendedRegisters[k], extendedRegisters[k] - 4, row);
  }
}

void driver::preparePortamento(part& p) {
  if (p.portamento == 0 || p.note >= rest || p.previousNote >= rest || p.channel == rhythmPart) {
    p.portaRemaining = 0;
    return;
  }
  bool fm = p.channel < 3;
  auto base = [fm](int note) { return fm ? fmNumbers[0][note] : ssgPeriods[note]; };
  int target = tuned(p, base(p.note), p.note, true) & 0xFFFF;
  int origin = tuned(p, base(p.previousNote), p.previousNote, false) & 0xFFFF;
  p.portaOctave = p.octave;
  int k = p.octave - p.previousOctave;
  // FM glides in the higher octave, SSG in the lower: the other note's value is scaled to it.
  if (k > 0) {
    if (fm) {
      origin >>= k;
    } else {
      target >>= k;
      p.portaOctave = p.previousOctave;
    }
  } else if (k < 0) {
    if (fm) {
      target >>= -k;
      p.portaOctave = p.previousOctave;
    } else {
      origin >>= -k;
    }
  }
  p.portaFrequency = origin;
  // A portamento of 255 wraps to 0, which means no glide and must not be divided by.
  p.portaRemaining = (p.portamento + 1) & 255;
  p.portaStep = p.portaRemaining == 0 ? 0 : signed16((target - origin) / p.portaRemaining);
}

void driver::tickLFO(part& p) {
  // The LFO advances at each overflow past 255: a speed of 64 makes a step every fourth tick.
  p.lfoCounter += p.lfoSpeed;
  if (p.lfoCounter < 256) return;
  p.lfoCounter &= 255;
  p.lfoStep = (p.lfoStep + 1) & 255;
  int a = amplitude(p);
  int s = p.lfoStep;
  int v = p.lfoValue;
  auto restart = [&] {
    v = -(a * (1 << p.lfoShift));
    p.lfoStep = 0;
  };
  // With step a, shape 0 alternates between -a and a. The others start at -2a: shape 1 climbs to
  // 2a and drops back, shape 2 climbs to 2a and comes down again by steps, shape 3 climbs to 0 and
  // stays.
  switch (p.lfoShape) {
    case 0:
      v = (s & 1) ? -a : a;
      break;
    case 1:
      if (s == 5) {
        restart();
      } else {
        v += a;
      }
      break;
    case 2:
      if (s < 5) {
        v += a;
      } else if (s == 8) {
        restart();
      } else if (s < 8) {
        v -= a;
      }
      break;
    case 3:
      if (s < 3) {
        v += a;
      } else {
        v = 0;
        // Holds the step above 2, so it can't wrap round and start the climb again.
        p.lfoStep = 6;
      }
      break;
    default:
      break;
  }
  p.lfoValue = signed16(v);
  pitch(p);
}

void driver::volume(part& p) {
  if (p.channel == rhythmPart) return;
  if (p.channel < 3) {
    if (p.tone < 0) return;
    const auto& t = song.tones[p.tone];
    int l = (4 * p.volume) & 255;
    if (p.tremolo.depth != 0) {
      // The sum is read as signed eight bits: below zero becomes 0, and 60 is the level of volume
      // 15.
      int s = (p.tremolo.value + l) & 255;
      l = s >= 128 ? 0 : std::min(s, 60);
    }
    for (int i = 0; i < carriers[p.algorithm]; ++i) {
      // Only carriers follow the volume, as a modulator's level would change the timbre. The
      // register holds attenuation, so a larger l is louder: volume 12 adds 64 - 48 = 16 to the
      // tone's value.
      write(0x40 + 4 * (3 - i) + p.channel, std::min((t[12 - i] + 64 - l) & 255, 127));
    }
    return;
  }
  // An envelope level of 15 leaves the volume as it is: volume 12 with level 10 gives 7.
  int level = std::max(p.volume + p.envLevel - 15, 0);
  if (p.tremolo.depth != 0) level = std::clamp(level + signed8(p.tremolo.value), 0, 15);
  write(8 + p.channel - 4, level & 255);
  // The plain level has replaced the 16 that selects the hardware envelope, so a later key-on must
  // not use it until another shape or period code.
  p.hardwareEnvelope = false;
}

void driver::instrument(part& p, int t) {
  if (t > 20 || p.channel == rhythmPart) return;
  if (p.channel >= 4) {
    if (t == 0) {
      p.envelope = false;
      p.envLevel = 15;
      return;
    }
    // Offset 0 means no such envelope. The first byte there is the number of ticks per level, the
    // levels follow.
    int offset = song.envelopes[t];
    if (offset == 0) return;
    int speed = at(offset);
    p.envSpeed = speed <= 1 ? 0 : speed - 1;
    p.envStart = offset + 1;
    p.envAddress = 0;
    p.envelope = true;
    p.hardwareEnvelope = false;
    return;
  }
  p.tone = t;
  const auto& tone = song.tones[t];
  p.lfoValue = 0;
  p.lfoSpeed = tone[4];
  p.lfoShape = tone[1];
  p.lfoShift = tone[1] != 0 ? 1 : 0;
  p.algorithm = tone[0] & 7;
  write(0xB0 + p.channel, tone[0]);
  for (int i = 0; i < 24; ++i) {
    // Carrier levels are left to volume() below, so that they are never written without the part's
    // volume.
    if (i >= 4 && i < 8 && i - 4 >= modulators[p.algorithm]) continue;
    write(0x30 + 4 * i + p.channel, tone[5 + i]);
  }
  volume(p);
}

void driver::key(part& p, bool on) {
  if (p.channel == rhythmPart) return;
  if (p.channel < 3) {
    write(0x28, on ? 0xF0 | p.channel : p.channel);
    return;
  }
  int bit = 1 << (p.channel - 4);
  // A set bit in register 7 turns a tone off, so key-on clears it.
  int mixer = chip->ssg.registers[7];
  if (!on) {
    write(7, mixer | bit);
    return;
  }
  write(7, mixer & ~bit);
  if (p.hardwareEnvelope) {
    write(8 + p.channel - 4, 16);
    write(13, p.hardwareShape);
  } else if (p.envelope) {
    p.envLevel = at(p.envStart);
    p.envAddress = p.envStart + 1;
    p.envCounter = p.envSpeed;
    volume(p);
  }
}

}  // namespace music
