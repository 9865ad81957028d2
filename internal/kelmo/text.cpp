#include "internal/kelmo/text.h"

#include <algorithm>

#include "internal/base/sjis.h"

namespace kelmo {

namespace {

base::ByteView cutAtNul(base::ByteView field) {
  auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return field.first(static_cast<size_t>(end - field.begin()));
}

}  // namespace

std::string fixedString(base::ByteView field) {
  std::string s(base::AsChars(cutAtNul(field)));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string textField(base::ByteView field) { return base::DecodeShiftJIS(cutAtNul(field)); }

}  // namespace kelmo
