/*
 * Builds name files that hold only names at fixed distances, and converts UTF-8 text to the
 * Shift_JIS bytes they take.
 */
#include "internal/testkit/dump_names.h"

#include <stdexcept>

#include "internal/base/sjis.h"
#include "internal/base/utf8.h"
#include "internal/testkit/testkit.h"

namespace testkit {

namespace {

// Name i goes to at + i * stride, so the caller must keep the last name's 17 bytes inside
// fileSize.
base::Bytes records(size_t fileSize, size_t at, size_t stride, const std::vector<std::string>& names) {
  base::Bytes out(fileSize, 0);
  for (size_t i = 0; i < names.size(); i++) {
    base::Bytes name = LE().Fixed(names[i], 17);
    std::copy(name.begin(), name.end(), out.begin() + static_cast<std::ptrdiff_t>(at + i * stride));
  }
  return out;
}

}  // namespace

std::string ShiftJIS(std::string_view utf8) {
  std::string out;
  base::ForEachRune(utf8, [&](char32_t r, size_t, size_t) {
    auto encoded = base::EncodeShiftJIS(r);
    if (!encoded) throw std::invalid_argument("no Shift_JIS form");
    out += *encoded;
  });
  return out;
}

base::Bytes KelmoItemFile(const std::vector<std::string>& names) { return records(10240, 0, 40, names); }
base::Bytes KelmoMagicFile(const std::vector<std::string>& names) { return records(20480, 0, 80, names); }
// The names start at 20480, so group 3 is at 20480 + 3 * 22 = 20546; the remaining 5632 bytes hold
// 256 groups.
base::Bytes KelmoEnemyFile(const std::vector<std::string>& groupNames) {
  return records(26112, 20480, 22, groupNames);
}

}  // namespace testkit
