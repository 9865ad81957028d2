#include "internal/base/fold.h"

#include <utf8proc.h>

#include "internal/base/utf8.h"

namespace base {

char32_t SimpleFoldKey(char32_t r) {
  // The dotted and dotless i have no simple folding partner; upper-then-lower would join them to "i".
  if (r == 0x130 || r == 0x131) return r;
  if (r > MaxRune) return r;
  auto c = static_cast<utf8proc_int32_t>(r);
  return static_cast<char32_t>(utf8proc_tolower(utf8proc_toupper(c)));
}

bool EqualFold(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    DecodedRune ra = DecodeRune(a.substr(i));
    DecodedRune rb = DecodeRune(b.substr(j));
    i += ra.size;
    j += rb.size;
    if (ra.rune == rb.rune) continue;
    if (SimpleFoldKey(ra.rune) != SimpleFoldKey(rb.rune)) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace base
