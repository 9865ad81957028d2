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

// Every length around the eight-byte steps and the 16- and 64-byte folds, from every start within a
// fold, and split anywhere: both ways of computing it must agree with the plain bitwise definition.
TEST(CRC16, EveryStepAgreesWithTheBitwiseCRC) {
  std::mt19937 rng(7);
  base::Bytes data(400);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  struct way {
    const char* name;
    std::uint16_t (*crc)(base::ByteView, std::uint16_t);
  };
  for (const way& w : {way{"crc16", crc16}, way{"crc16Sliced", crc16Sliced}}) {
    for (size_t start = 0; start < 16; ++start) {
      for (size_t n = 0; start + n <= data.size(); ++n) {
        base::ByteView v(data.data() + start, n);
        ASSERT_EQ(w.crc(v, 0x1D0F), bitwiseCRC(v, 0x1D0F)) << w.name << " start " << start << " length " << n;
        size_t cut = n / 3;
        ASSERT_EQ(w.crc(v.subspan(cut), w.crc(v.first(cut), 0)), bitwiseCRC(v, 0))
            << w.name << " start " << start << " length " << n << " cut at " << cut;
      }
    }
  }
}

}  // namespace
}  // namespace lzh
