#pragma once

// Hand-built packed streams for the decoder tests.

#include <cstdint>
#include <string_view>

#include "internal/base/bytes.h"

namespace lzh::test {

// Most-significant bit first, the last byte padded with zeros.
class bitWriter {
 public:
  bitWriter& put(std::uint32_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) bit((value >> i) & 1);
    return *this;
  }
  // "1011": one bit per character.
  bitWriter& bits(std::string_view s) {
    for (char c : s) bit(c == '1');
    return *this;
  }
  std::uint64_t count() const { return n_; }
  const base::Bytes& bytes() const { return out_; }

 private:
  void bit(bool b) {
    if (n_ % 8 == 0) out_.push_back(0);
    if (b) out_.back() |= static_cast<std::uint8_t>(0x80 >> (n_ % 8));
    ++n_;
  }
  base::Bytes out_;
  std::uint64_t n_ = 0;
};

}  // namespace lzh::test
