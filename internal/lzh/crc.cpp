#include <array>

#include "internal/lzh/headers.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define LZH_CRC_CLMUL 1
#endif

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

#ifdef LZH_CRC_CLMUL
// x^n modulo x^16 + x^15 + x^2 + 1, with the coefficient of x^d at bit 63 - d: the bit order in which
// the reflected CRC sees a little-endian load.
constexpr long long foldConstant(unsigned n) {
  std::uint32_t r = 1;
  for (unsigned i = 0; i < n; ++i) {
    r <<= 1;
    if (r & 0x10000) r ^= 0x18005;
  }
  std::uint64_t v = 0;
  for (unsigned d = 0; d < 16; ++d)
    if (r >> d & 1) v |= std::uint64_t{1} << (63 - d);
  return static_cast<long long>(v);
}

// Sixteen bytes hold a polynomial of degree below 128; multiplying its halves by x^(k+64) and x^k modulo
// the CRC's polynomial moves it k bits on. A carry-less product of reflected operands comes out one bit
// short, hence the constants' one less.
__attribute__((target("pclmul"))) inline __m128i fold(__m128i s, __m128i k, __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(s, k, 0x00), _mm_clmulepi64_si128(s, k, 0x11)),
                       next);
}

// Four lanes of sixteen bytes a step, folded into one at the end; the CRC of what they leave is the
// CRC of everything they took in. At least 64 bytes.
__attribute__((target("pclmul"))) std::uint16_t crcFolded(const std::uint8_t* p, size_t n,
                                                          std::uint16_t crc) {
  auto load = [](const std::uint8_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  const __m128i by512 = _mm_set_epi64x(foldConstant(511), foldConstant(575));
  const __m128i by128 = _mm_set_epi64x(foldConstant(127), foldConstant(191));
  // The starting CRC is the first two bytes' difference.
  __m128i l0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(crc));
  __m128i l1 = load(p + 16), l2 = load(p + 32), l3 = load(p + 48);
  p += 64;
  n -= 64;
  for (; n >= 64; n -= 64, p += 64) {
    l0 = fold(l0, by512, load(p));
    l1 = fold(l1, by512, load(p + 16));
    l2 = fold(l2, by512, load(p + 32));
    l3 = fold(l3, by512, load(p + 48));
  }
  __m128i s = fold(fold(fold(l0, by128, l1), by128, l2), by128, l3);
  for (; n >= 16; n -= 16, p += 16) s = fold(s, by128, load(p));
  alignas(16) std::uint8_t left[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(left), s);
  return crc16Sliced(base::ByteView(p, n), crc16Sliced(base::ByteView(left, 16), 0));
}

bool haveCLMul() {
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") != 0;
  }();
  return have;
}
#endif

}  // namespace

std::uint16_t crc16Sliced(base::ByteView data, std::uint16_t crc) {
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

std::uint16_t crc16(base::ByteView data, std::uint16_t crc) {
#ifdef LZH_CRC_CLMUL
  if (data.size() >= 64 && haveCLMul()) return crcFolded(data.data(), data.size(), crc);
#endif
  return crc16Sliced(data, crc);
}

}  // namespace lzh
