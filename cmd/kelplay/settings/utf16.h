#pragma once

#include <string>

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

}  // namespace kelplay
