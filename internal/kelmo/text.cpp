/*
 * Turns fixed-width record fields into strings, cutting at the NUL first so that later bytes reach
 * neither trimming nor decoding.
 */
#include "internal/kelmo/text.h"

#include "internal/base/sjis.h"

namespace kelmo {

std::string fixedString(base::ByteView field) {
  std::string s(base::AsChars(base::CutAtNul(field)));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string textField(base::ByteView field) { return base::DecodeShiftJIS(base::CutAtNul(field)); }

}  // namespace kelmo
