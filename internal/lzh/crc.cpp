#include <array>

#include "internal/lzh/headers.h"

namespace lzh {

namespace {

// tables[k][b]: the CRC of byte b followed by k zero bytes, so that eight bytes fold in one step.
constexpr std::array<std::array<std::uint16_t, 256>, 8> crcTables = [] {
  std::array<std::array<std::uint16_t, 256>, 8> t{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned c = b;
    for (int i = 0; i < 8; ++i) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
    t[0][b] = static_cast<std::uint16_t>(c);
  }
  for (unsigned b = 0; b < 256; ++b)
    for (size_t k = 1; k < 8; ++k)
      t[k][b] = static_cast<std::uint16_t>(t[0][t[k - 1][b] & 0xFF] ^ (t[k - 1][b] >> 8));
  return t;
}();

}  // namespace

std::uint16_t crc16(base::ByteView data, std::uint16_t crc) {
  const auto& t = crcTables;
  const std::uint8_t* p = data.data();
  size_t n = data.size();
  for (; n >= 8; n -= 8, p += 8) {
    unsigned lo = (p[0] | p[1] << 8) ^ crc;
    crc = static_cast<std::uint16_t>(t[7][lo & 0xFF] ^ t[6][lo >> 8] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^
                                     t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]]);
  }
  for (; n > 0; --n, ++p) crc = static_cast<std::uint16_t>(t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8));
  return crc;
}

}  // namespace lzh
