#include <gtest/gtest.h>

#include <random>

#include "internal/lzh/headers.h"

namespace lzh {
namespace {

std::uint16_t bitwiseCRC(base::ByteView data, std::uint16_t crc) {
  for (auto b : data) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

// Every length around the eight-byte steps, from every start within a step, and split anywhere: the
// folded steps and the byte-wise tail must agree with the plain bitwise definition.
TEST(CRC16, EightByteStepsAgreeWithTheBitwiseCRC) {
  std::mt19937 rng(7);
  base::Bytes data(80);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  for (size_t start = 0; start < 8; ++start) {
    for (size_t n = 0; start + n <= data.size(); ++n) {
      base::ByteView v(data.data() + start, n);
      ASSERT_EQ(crc16(v, 0x1D0F), bitwiseCRC(v, 0x1D0F)) << "start " << start << " length " << n;
      size_t cut = n / 3;
      ASSERT_EQ(crc16(v.subspan(cut), crc16(v.first(cut))), bitwiseCRC(v, 0)) << "cut at " << cut;
    }
  }
}

}  // namespace
}  // namespace lzh
