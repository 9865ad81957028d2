#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace music {

inline constexpr int toneCount = 21;
inline constexpr int toneSize = 57;
inline constexpr size_t maxSongData = 65535;

// A compiled song. Track index 0-6 is "1:", "2:", "3:", "D:", "4:", "5:", "6:"; offset 0 of data always
// holds 255, so a track offset of 0 means the track is absent.
struct song {
  std::array<std::array<std::uint8_t, toneSize>, toneCount> tones{};
  std::array<int, 7> tracks{};
  std::array<int, 21> envelopes{};
  std::vector<std::uint8_t> data;
  int tempo = 120;
};

// Ticks of the twelve length indices (a whole note is 64 ticks).
inline constexpr std::array<int, 12> noteLengths = {3, 6, 12, 24, 48, 1, 2, 4, 8, 16, 32, 64};

inline constexpr std::array<std::string_view, 16> mmlHeaders = {
    "SOUND:", "LFO:", "OP1:", "OP3:", "OP2:", "OP4:", "STR:",    "1:",
    "2:",     "3:",   "D:",   "4:",   "5:",   "6:",   "SSGENV:", "->"};

// A cursor over the text of one line.
struct mmlLine {
  std::string_view text;
  size_t pos = 0;
  // Whether the last number() found any digit.
  bool digits = false;

  void skipSeparators();
  bool atEnd() const { return pos >= text.size(); }
  // Index of the first token that the text continues with (letter case ignored), consumed; -1 if none.
  // The separators before it stay consumed either way.
  int match(std::span<const std::string_view> tokens);
  // An optional "-" and decimal digits, modulo 2^31; 0 without digits.
  int number();
};

// One kept line of a song or effect file.
struct mmlSource {
  int line = 0;
  int tag = 0;
  std::string_view text;
};

// Calls visit(mmlSource) for each line that starts with one of headers, in file order. The views point into
// file.
template <typename Visit>
void eachSourceLine(base::ByteView file, std::span<const std::string_view> headers, Visit&& visit);

std::vector<mmlSource> sourceLines(base::ByteView file, std::span<const std::string_view> headers);

base::Result<song> compileMML(base::ByteView file);

template <typename Visit>
void eachSourceLine(base::ByteView file, std::span<const std::string_view> headers, Visit&& visit) {
  std::string_view all = base::AsChars(file);
  if (size_t eof = all.find('\x1a'); eof != std::string_view::npos) all = all.substr(0, eof);
  int number = 0;
  while (true) {
    size_t end = all.find('\n');
    std::string_view text = all.substr(0, end);
    ++number;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    mmlLine cursor{text};
    if (int tag = cursor.match(headers); tag >= 0) {
      if (!visit(mmlSource{number, tag, text.substr(cursor.pos)})) return;
    }
    if (end == std::string_view::npos) return;
    all.remove_prefix(end + 1);
  }
}

}  // namespace music
