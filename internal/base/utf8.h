#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

inline constexpr char32_t RuneError = 0xFFFD;
inline constexpr char32_t MaxRune = 0x10FFFF;

struct DecodedRune {
  char32_t rune;  // RuneError for an invalid sequence
  size_t size;    // bytes consumed: 1 for an invalid sequence, 0 only for empty input
};

// Decodes the first character of s (Go's utf8.DecodeRuneInString rules: surrogates and overlong
// forms are invalid and consume one byte).
DecodedRune DecodeRune(std::string_view s);
bool ValidUTF8(std::string_view s);
// Appends the UTF-8 form of r; surrogates and values above MaxRune append U+FFFD.
void AppendRune(std::string& out, char32_t r);
std::string RuneString(char32_t r);

// Calls f(rune, byteOffset, size) for each character of s.
template <typename F>
void ForEachRune(std::string_view s, F&& f) {
  size_t i = 0;
  while (i < s.size()) {
    DecodedRune d = DecodeRune(s.substr(i));
    f(d.rune, i, d.size);
    i += d.size;
  }
}

}  // namespace base
