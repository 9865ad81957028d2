/*
 * Trims UTF-8 text and prints bytes as hexadecimal; TrimSpace applies the wide IsSpace set to both
 * ends, while TrimBlanks strips just two characters from the end.
 */
#include "internal/base/strings.h"

#include "internal/base/utf8.h"

namespace base {

bool IsSpace(char32_t r) {
  switch (r) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return r >= 0x2000 && r <= 0x200A;
  }
}

std::string TrimBlanks(std::string_view s) {
  constexpr std::string_view ideographicSpace = "\u3000";
  // Looping lets both kinds of blank alternate; U+3000 is three UTF-8 bytes and is removed whole.
  for (;;) {
    if (s.ends_with(' '))
      s.remove_suffix(1);
    else if (s.ends_with(ideographicSpace))
      s.remove_suffix(ideographicSpace.size());
    else
      return std::string(s);
  }
}

// One forward pass remembers where the first and last non-space runes lie: " a b " gives begin 1
// and end 4. All-space input leaves both at 0, an empty view. The result points into the caller's
// text.
std::string_view TrimSpace(std::string_view s) {
  size_t begin = 0, end = 0;
  bool found = false;
  ForEachRune(s, [&](char32_t r, size_t at, size_t size) {
    if (IsSpace(r)) return;
    if (!found) begin = at;
    found = true;
    end = at + size;
  });
  return s.substr(begin, end - begin);
}

std::string HexBytes(ByteView bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (size_t i = 0; i < bytes.size(); i++) {
    if (i > 0) out += ' ';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 15];
  }
  return out;
}

}  // namespace base
