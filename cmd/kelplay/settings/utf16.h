#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "internal/base/utf8.h"

namespace kelplay {

// UTF-16 as Windows hands it over; an unpaired surrogate becomes U+FFFD.
inline std::string utf16ToUTF8(const wchar_t* s) {
  std::string out;
  for (size_t i = 0; s[i] != 0; ++i) {
    char32_t c = static_cast<char16_t>(s[i]);
    if (c >= 0xD800 && c <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(s[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = base::RuneError;
    }
    base::AppendRune(out, c);
  }
  return out;
}

// UTF-16 as Windows takes it; each invalid byte becomes U+FFFD.
inline std::u16string utf8ToUTF16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  base::ForEachRune(s, [&](char32_t r, size_t, size_t) {
    if (r >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((r - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((r - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(r);
    }
  });
  return out;
}

// The length of s without a character cut off at its end: a lead byte with fewer continuation bytes than
// it needs, which the next piece may complete. An invalid sequence is not held back.
inline size_t wholeUTF8(std::string_view s) {
  for (size_t back = 1; back <= 3 && back <= s.size(); ++back) {
    const auto at = [&](size_t i) { return static_cast<unsigned char>(s[s.size() - back + i]); };
    const unsigned c0 = at(0);
    if ((c0 & 0xC0) == 0x80) continue;
    const size_t need = c0 >= 0xC2 && c0 <= 0xDF   ? 2
                        : c0 >= 0xE0 && c0 <= 0xEF ? 3
                        : c0 >= 0xF0 && c0 <= 0xF4 ? 4
                                                   : 0;
    if (back >= need) return s.size();
    if (back >= 2) {
      const unsigned c1 = at(1);
      if ((c0 == 0xE0 && c1 < 0xA0) || (c0 == 0xED && c1 > 0x9F) || (c0 == 0xF0 && c1 < 0x90) ||
          (c0 == 0xF4 && c1 > 0x8F))
        return s.size();
    }
    return s.size() - back;
  }
  return s.size();
}

// UTF-8 that arrives in pieces (a stream's writes), turned into UTF-16 as far as its characters are whole.
class utf8Pieces {
 public:
  // The UTF-16 of what is whole so far; with last, of everything, a cut-off character as U+FFFD.
  std::u16string Take(std::string_view piece, bool last = false) {
    pending_.append(piece);
    const size_t whole = last ? pending_.size() : wholeUTF8(pending_);
    std::u16string out = utf8ToUTF16(std::string_view(pending_).substr(0, whole));
    pending_.erase(0, whole);
    return out;
  }

 private:
  std::string pending_;
};

}  // namespace kelplay
