/*
 * Decodes and encodes UTF-8 one character at a time, checking the allowed byte ranges by hand.
 * DecodeRune picks the length from the lead byte and answers malformed input with RuneError and
 * size 1, so a caller moving on by size still advances. ValidUTF8 relies on that pair to spot bad
 * input.
 */
#include "internal/base/utf8.h"

namespace base {

DecodedRune DecodeRune(std::string_view s) {
  if (s.empty()) return {RuneError, 0};
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned c0 = b(0);
  if (c0 < 0x80) return {c0, 1};
  // Checks the bound first, so a sequence cut by the end of s fails without reading past it.
  auto cont = [&](size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
  if (c0 >= 0xC2 && c0 <= 0xDF) {
    if (!cont(1)) return {RuneError, 1};
    return {static_cast<char32_t>(((c0 & 0x1F) << 6) | (b(1) & 0x3F)), 2};
  }
  if (c0 >= 0xE0 && c0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return {RuneError, 1};
    unsigned c1 = b(1);
    // After 0xE0, a second byte below 0xA0 would encode a value under U+0800 (overlong); after
    // 0xED, one above 0x9F would reach the surrogates from U+D800.
    if ((c0 == 0xE0 && c1 < 0xA0) || (c0 == 0xED && c1 > 0x9F)) return {RuneError, 1};
    return {static_cast<char32_t>(((c0 & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (b(2) & 0x3F)), 3};
  }
  if (c0 >= 0xF0 && c0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return {RuneError, 1};
    unsigned c1 = b(1);
    if ((c0 == 0xF0 && c1 < 0x90) || (c0 == 0xF4 && c1 > 0x8F)) return {RuneError, 1};
    return {static_cast<char32_t>(((c0 & 0x07) << 18) | ((c1 & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
                                  (b(3) & 0x3F)),
            4};
  }
  return {RuneError, 1};
}

bool ValidUTF8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    DecodedRune d = DecodeRune(s.substr(i));
    // The size tells an error from a genuine U+FFFD, which decodes to the same rune with size 3.
    if (d.rune == RuneError && d.size == 1) return false;
    i += d.size;
  }
  return true;
}

void AppendRune(std::string& out, char32_t r) {
  if ((r >= 0xD800 && r <= 0xDFFF) || r > MaxRune) r = RuneError;
  if (r < 0x80) {
    out += static_cast<char>(r);
  } else if (r < 0x800) {
    out += static_cast<char>(0xC0 | (r >> 6));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else if (r < 0x10000) {
    out += static_cast<char>(0xE0 | (r >> 12));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (r >> 18));
    out += static_cast<char>(0x80 | ((r >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((r >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (r & 0x3F));
  }
}

std::string RuneString(char32_t r) {
  std::string s;
  AppendRune(s, r);
  return s;
}

}  // namespace base
