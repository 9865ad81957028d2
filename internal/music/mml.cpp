/*
 * Compiles the text of a music file into one byte stream plus tables of tones, track offsets and
 * envelope offsets. The compiler walks the file several times, each pass taking only the lines
 * with certain headers: tones, then subroutines, then envelopes, then the seven tracks. The passes
 * share the growing stream, the selected tone and the label list, so their order fixes both the
 * offsets and which error is reported first. A line is read through an mmlLine cursor, and
 * compileLine turns the commands of subroutines and tracks alike into bytes.
 */
#include "internal/music/mml.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>

#include "internal/base/quote.h"
#include "internal/music/song_codes.h"

namespace music {

namespace {

bool isSeparator(char c) { return c == ' ' || c == ':' || c == ',' || c == '\t'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// match takes the first token that fits, so "4." must stand before "4" and "16" before "1". The
// index itself goes into the code and selects the ticks in noteLengths: "4." is index 3, 24 ticks,
// and "4" is index 9, 16 ticks.
constexpr std::array<std::string_view, 12> lengths = {"32.", "16.", "8.", "4.", "2.", "64",
                                                      "32",  "16",  "8",  "4",  "2",  "1"};

// An equal-tempered scale (123 * 2^(k/12)): read unsigned, like the depth, so that the swing keeps in
// proportion across the notes.
constexpr std::array<int, 12> vibratoBases = {123, 131, 138, 147, 155, 165, 174, 185, 196, 208, 220, 233};

// Going through unsigned makes negative numbers wrap: -1 becomes 255.
std::uint8_t lowByte(int v) { return static_cast<std::uint8_t>(static_cast<unsigned>(v) & 255u); }

// These values are indices into mmlHeaders, so the two must change together. The unnamed 3 and 4
// are "OP3:" and "OP2:".
enum : int {
  tagSound = 0,
  tagLFO = 1,
  tagOP1 = 2,
  tagOP4 = 5,
  tagSTR = 6,
  tagTrack1 = 7,
  tagTrack6 = 13,
  tagEnvelope = 14,
  tagContinue = 15,
};

class compiler {
 public:
  base::Result<song> run(base::ByteView file);

 private:
  base::Status toneLine(const mmlSource& s);
  base::Status subroutine(const mmlSource& s);
  base::Status envelopeLine(const mmlSource& s);
  base::Status trackLine(const mmlSource& s);
  base::Status compileLine(mmlLine& line);
  base::Status readEnvelopeBytes(mmlLine& line);

  // One walk over the kept lines whose tag passes wanted; stops at the first failing line.
  template <typename Wanted, typename Each>
  base::Status pass(base::ByteView file, Wanted wanted, Each each) {
    base::Status status;
    eachSourceLine(file, mmlHeaders, [&](const mmlSource& s) {
      if (!wanted(s.tag)) return true;
      status = each(s);
      if (status.ok()) return true;
      status = base::Wrap(status.error(), fmt::format("line {}", s.line));
      return false;
    });
    return status;
  }

  // Bytes past the limit are counted but not kept: such a song fails anyway, and counting keeps the
  // offsets and the order of errors as they would be.
  void emit(int byte) {
    if (song_.data.size() <= maxSongData) song_.data.push_back(lowByte(byte));
    ++written_;
  }
  // Clamped so that the count still fits an int once it has run past the limit.
  int offset() const { return static_cast<int>(std::min<size_t>(written_, 0x7FFFFFFF)); }

  song song_;
  // Counts every emitted byte, kept or not, and so decides the size check in run.
  size_t written_ = 0;
  // Set by a "SOUND:" line and used by the "LFO:" and "OP" lines after it; tone 0 until then.
  int currentTone = 0;
  // Names, stored with their closing "$", and the offsets of their bodies.
  std::vector<std::pair<std::string, int>> labels;
};

base::Result<song> compiler::run(base::ByteView file) {
  emit(code(songCode::trackEnd));
  BASE_RETURN_IF_ERROR(pass(
      file, [](int tag) { return tag >= tagSound && tag <= tagOP4; },
      [this](const mmlSource& s) { return toneLine(s); }));
  // Calls are resolved as soon as they are compiled, so subroutines must come before the tracks,
  // and a subroutine can't call one defined further down.
  BASE_RETURN_IF_ERROR(pass(
      file, [](int tag) { return tag == tagSTR; }, [this](const mmlSource& s) { return subroutine(s); }));
  BASE_RETURN_IF_ERROR(pass(
      file, [](int tag) { return tag == tagEnvelope || tag == tagContinue; },
      [this](const mmlSource& s) { return envelopeLine(s); }));
  // envelopeLine puts an end byte before each envelope, not after it, so the last one is closed
  // here.
  emit(code(songCode::trackEnd));
  // One pass per track joins lines that are scattered over the file: "1: c", "2: d", "1: e" gives
  // track 1 both of its lines in a row.
  for (int track = 0; track < 7; ++track) {
    int tag = tagTrack1 + track;
    size_t start = written_;
    BASE_RETURN_IF_ERROR(pass(
        file, [tag](int t) { return t == tag; }, [this](const mmlSource& s) { return trackLine(s); }));
    // Even an empty "1:" line emits a line end, so the count moves and the track is present. A
    // track without lines keeps offset 0 but still gets its end byte below.
    if (written_ != start) song_.tracks[track] = static_cast<int>(std::min<size_t>(start, 0x7FFFFFFF));
    emit(code(songCode::trackEnd));
  }
  // Checked last, so that an error in a line is reported ahead of the size.
  if (written_ > maxSongData) {
    return base::Error::New(fmt::format("compiled MML exceeds {} bytes", maxSongData));
  }
  return std::move(song_);
}

base::Status compiler::toneLine(const mmlSource& s) {
  mmlLine line{s.text};
  auto& tone = song_.tones[currentTone];
  switch (s.tag) {
    case tagSound: {
      line.skipSeparators();
      if (!line.atEnd() && line.text[line.pos] == '@') ++line.pos;
      int n = line.number();
      // On failure currentTone keeps its value, since n is stored only after the check.
      if (n < 0 || n >= toneCount) return base::Error::New(fmt::format("invalid tone {}", n));
      currentTone = n;
      return base::Ok();
    }
    case tagLFO: {
      // Each declarator is finished before the next begins, which keeps the reads in text order.
      // Numbers that are missing read as 0.
      int shape = line.number(), speed = line.number(), depth = line.number();
      int algorithm = line.number(), feedback = line.number();
      tone[1] = lowByte(shape);
      tone[4] = lowByte(speed);
      tone[2] = lowByte(depth);
      // Algorithm 4 with feedback 5 gives 5 << 3 | 4 = 44.
      tone[0] = lowByte(
          static_cast<int>((static_cast<unsigned>(algorithm) & 7) | static_cast<unsigned>(feedback) << 3));
      for (int k = 0; k < 12; ++k) {
        // The largest product, 233 * 255 = 59415, fits 16 bits. Depth 200 on the first note gives
        // 24600, stored low byte first as 0x18, 0x60.
        auto amplitude = static_cast<std::uint16_t>(vibratoBases[k] * lowByte(depth));
        tone[33 + 2 * k] = static_cast<std::uint8_t>(amplitude & 255);
        tone[34 + 2 * k] = static_cast<std::uint8_t>(amplitude >> 8);
      }
      return base::Ok();
    }
    default: {
      // The headers run OP1, OP3, OP2, OP4, so "OP2:" has slot 2. Each parameter fills four
      // neighbouring bytes, one per slot.
      int slot = s.tag - tagOP1;
      unsigned v[10];
      for (unsigned& x : v) x = lowByte(line.number());
      // The names index v in the order the numbers are written on the line.
      enum { AR, DR, SR, RR, SL, TL, KS, ML, DT, row };
      // Only the final byte is cut, so an ML above 15 would spill into the DT bits.
      tone[5 + slot] = lowByte(static_cast<int>(v[DT] << 4 | v[ML]));
      tone[9 + slot] = lowByte(static_cast<int>(v[TL]));
      tone[13 + slot] = lowByte(static_cast<int>(v[KS] << 6 | v[AR]));
      tone[17 + slot] = lowByte(static_cast<int>(v[DR]));
      tone[21 + slot] = lowByte(static_cast<int>(v[SR]));
      tone[25 + slot] = lowByte(static_cast<int>(v[SL] << 4 | v[RR]));
      tone[29 + slot] = static_cast<std::uint8_t>(std::min(v[row], 3u));
      return base::Ok();
    }
  }
}

base::Status compiler::subroutine(const mmlSource& s) {
  mmlLine line{s.text};
  line.skipSeparators();
  size_t end = line.text.find_first_of(" \t=", line.pos);
  if (end == std::string_view::npos) end = line.text.size();
  // Only the definition is cut to 12 characters. A call must use the cut name, as its own name is
  // compared whole.
  std::string name(line.text.substr(line.pos, std::min<size_t>(end - line.pos, 12)));
  if (name.empty() || name.back() != '$') name += '$';
  // Tested before the lookup, so with 50 labels stored even a repeated name is refused.
  if (labels.size() >= 50) return base::Error::New("too many labels");
  auto known = std::find_if(labels.begin(), labels.end(), [&](const auto& l) { return l.first == name; });
  // A repeated name keeps its first offset, yet its body is still compiled below and takes up
  // space.
  if (known == labels.end()) labels.emplace_back(std::move(name), offset());
  line.pos = end;
  line.skipSeparators();
  if (!line.atEnd() && line.text[line.pos] == '=') ++line.pos;
  BASE_RETURN_IF_ERROR(compileLine(line));
  emit(code(songCode::callReturn));
  return base::Ok();
}

base::Status compiler::readEnvelopeBytes(mmlLine& line) {
  while (true) {
    emit(line.number());
    // The end is tested before the digits, so an empty rest or a trailing blank adds a 0 instead
    // of failing: "1 5 " gives 1, 5, 0. Text that is no number, as in "2 x", gets past this test
    // and fails on the next line.
    if (line.atEnd()) return base::Ok();
    if (!line.digits) return base::Error::New("invalid SSG envelope value");
  }
}

// A "->" line only appends bytes. It continues an envelope because its bytes land right behind
// those of the line before it in this pass.
base::Status compiler::envelopeLine(const mmlSource& s) {
  mmlLine line{s.text};
  if (s.tag == tagEnvelope) {
    line.skipSeparators();
    if (!line.atEnd() && line.text[line.pos] == '@') ++line.pos;
    int n = line.number();
    if (n < 1 || n > 20) return base::Error::New(fmt::format("invalid SSG envelope {}", n));
    // Emitted before the offset is taken, so that it ends the previous envelope and the offset
    // points at the first value. If a number is defined twice, the later offset wins.
    emit(envelopeEnd);
    song_.envelopes[n] = offset();
  }
  return readEnvelopeBytes(line);
}

base::Status compiler::trackLine(const mmlSource& s) {
  mmlLine line{s.text};
  BASE_RETURN_IF_ERROR(compileLine(line));
  emit(code(songCode::lineEnd));
  return base::Ok();
}

base::Status compiler::compileLine(mmlLine& line) {
  auto length = [&line] {
    // Separators may precede a length, so "c 4" is one note. 15 lies outside the twelve indices
    // and stands for no length given.
    int i = line.match(lengths);
    return i < 0 ? 15 : i;
  };
  while (true) {
    line.skipSeparators();
    if (line.atEnd()) return base::Ok();
    char c = upper(line.text[line.pos++]);
    // Unlike length(), this does not skip separators: an accidental must touch its note.
    auto next = [&line](char want) {
      if (line.atEnd() || line.text[line.pos] != want) return false;
      ++line.pos;
      return true;
    };
    switch (c) {
      case 'C':
      case 'D':
      case 'E':
      case 'F':
      case 'G':
      case 'A':
      case 'B': {
        // Semitones above C, indexed from the letter A.
        static constexpr int notes[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        int note = notes[c - 'A'];
        // Each sign counts once, in this order, and the result stays between C and B without
        // changing octave: "b#" is still 11, "c-" is still 0.
        if (next('#')) note = std::min(note + 1, 11);
        if (next('+')) note = std::min(note + 1, 11);
        if (next('-')) note = std::max(note - 1, 0);
        // "e-4." is note 3 with length index 3, hence 0x33.
        emit(note << 4 | length());
        break;
      }
      case 'R':
        emit(code(songCode::rest) | length());
        break;
      case 'L':
        emit(code(songCode::defaultLength) | length());
        break;
      case 'W':
        emit(code(songCode::extended));
        emit(length());
        break;
      case 'O': {
        int n = line.number();
        if (n > 8) return base::Error::New(fmt::format("invalid octave {}", n));
        // Only values above 8 are refused; a negative one keeps its low four bits, so "o-1" gives
        // 15.
        emit(code(songCode::octave) | (n & 15));
        break;
      }
      case 'V':
        emit(code(songCode::volume));
        emit(line.number());
        break;
      case '>':
        emit(code(songCode::octaveUp));
        break;
      case '<':
        emit(code(songCode::octaveDown));
        break;
      case '&':
        emit(code(songCode::tie));
        break;
      case '}':
        emit(code(songCode::loopEnd));
        break;
      case '{':
        emit(code(songCode::loopStart));
        emit(line.number());
        break;
      case '@': {
        int n = line.number();
        if (n > 20) return base::Error::New(fmt::format("invalid tone {}", n));
        emit(code(songCode::tone));
        emit(n);
        break;
      }
      case '$': {
        size_t close = line.text.find('$', line.pos);
        // The closing "$" belongs to the name. Without one the rest of the line is taken, which
        // matches nothing because stored labels end in "$". Letter case counts here.
        size_t end = close == std::string_view::npos ? line.text.size() : close + 1;
        std::string_view name = line.text.substr(line.pos, end - line.pos);
        line.pos = end;
        auto label =
            std::find_if(labels.begin(), labels.end(), [&](const auto& l) { return l.first == name; });
        if (label == labels.end())
          return base::Error::New(fmt::format("unknown label {}", base::Quote(name)));
        emit(code(songCode::call));
        emit(label->second & 255);
        emit(label->second >> 8);
        break;
      }
      case 'S':
        emit(code(songCode::hardwareShape));
        emit(line.number());
        break;
      case 'M': {
        int n = line.number();
        emit(code(songCode::hardwarePeriod));
        emit(n);
        emit(static_cast<int>(static_cast<unsigned>(n) >> 8));
        break;
      }
      case 'Q':
        emit(code(songCode::quantize));
        emit(line.number());
        break;
      case 'Y': {
        int r = line.number(), v = line.number();
        for (int b : {code(songCode::extended), code(extendedCode::registerWrite), r, v}) emit(b);
        break;
      }
      case 'N': {
        int n = line.number();
        // Magnitude, then sign: "n-5" gives 5, 1. The negation can't overflow, as number() stays
        // within 2^31 - 1 either way.
        for (int b : {code(songCode::extended), code(extendedCode::detune), n < 0 ? -n : n, n < 0 ? 1 : 0}) {
          emit(b);
        }
        break;
      }
      case 'P': {
        int n = line.number();
        for (int b : {code(songCode::extended), code(extendedCode::portamento), n}) emit(b);
        break;
      }
      case 'U':
      case 'I': {
        int d = line.number(), s = line.number(), l = line.number();
        const extendedCode kind = c == 'U' ? extendedCode::tremolo : extendedCode::vibrato;
        for (int b : {code(songCode::extended), code(kind), d, s, l}) emit(b);
        break;
      }
      case 'T':
        // Emits no byte; the last tempo compiled holds for the whole song, and tracks compile
        // after subroutines.
        song_.tempo = line.number();
        break;
      default:
        // c is already upper case, so "h" is reported as 0x48. The unsigned char keeps bytes above
        // 0x7F from being sign-extended.
        return base::Error::New(
            fmt::format("unknown MML command {:#x}", static_cast<unsigned>(static_cast<unsigned char>(c))));
    }
  }
}

}  // namespace

void mmlLine::skipSeparators() {
  while (pos < text.size() && isSeparator(text[pos])) ++pos;
}

int mmlLine::match(std::span<const std::string_view> tokens) {
  skipSeparators();
  std::string_view rest = text.substr(pos);
  for (size_t i = 0; i < tokens.size(); ++i) {
    std::string_view t = tokens[i];
    if (rest.size() < t.size()) continue;
    bool same = true;
    for (size_t j = 0; j < t.size() && same; ++j) same = upper(rest[j]) == upper(t[j]);
    if (same) {
      pos += t.size();
      return static_cast<int>(i);
    }
  }
  return -1;
}

int mmlLine::number() {
  skipSeparators();
  bool negative = false;
  if (pos < text.size() && text[pos] == '-') {
    negative = true;
    ++pos;
  }
  std::uint32_t value = 0;
  digits = false;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // The product may wrap at 2^32, which does no harm because 2^31 divides it: 4294967297 still
    // gives 1.
    value = (value * 10 + static_cast<std::uint32_t>(text[pos] - '0')) & 0x7FFFFFFFu;
    digits = true;
    ++pos;
  }
  int v = static_cast<int>(value);
  return negative ? -v : v;
}

// The texts are views into file, so file must outlive the result.
std::vector<mmlSource> sourceLines(base::ByteView file, std::span<const std::string_view> headers) {
  std::vector<mmlSource> lines;
  eachSourceLine(file, headers, [&lines](const mmlSource& s) {
    lines.push_back(s);
    return true;
  });
  return lines;
}

base::Result<song> compileMML(base::ByteView file) { return compiler().run(file); }

}  // namespace music
