#pragma once

#include <cstdint>

namespace music {

// The byte code of a compiled song, as the compiler writes it and the driver reads it. Below firstCommand
// the high nibble is a note (0-11), the rest, the default length or the octave, and the low nibble its
// length index or octave number; from firstCommand on a byte is a command.
enum class songCode : std::uint8_t {
  rest = 0xC0,
  defaultLength = 0xD0,
  octave = 0xE0,
  volume = 240,
  octaveUp = 241,
  octaveDown = 242,
  tie = 243,
  loopEnd = 244,
  loopStart = 245,
  tone = 246,
  call = 247,
  hardwareShape = 248,
  hardwarePeriod = 249,
  quantize = 250,
  extended = 251,
  nothing = 252,
  lineEnd = 253,
  callReturn = 254,
  // Also what a read outside the data gives, and the end of an envelope's levels.
  trackEnd = 255,
};

// The byte after songCode::extended: 0-15 wait for that length index, 16-239 nothing, then these.
enum class extendedCode : std::uint8_t {
  registerWrite = 240,
  detune = 241,
  portamento = 242,
  tremolo = 243,
  vibrato = 244,
};

constexpr int code(songCode c) { return static_cast<int>(c); }
constexpr int code(extendedCode c) { return static_cast<int>(c); }

inline constexpr int firstCommand = code(songCode::volume);
// The note number of the rest, in the high nibble of its code.
inline constexpr int restNote = code(songCode::rest) >> 4;
inline constexpr int envelopeEnd = code(songCode::trackEnd);

}  // namespace music
