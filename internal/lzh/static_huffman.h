#pragma once

// The block-coded static-Huffman methods -lh4- to -lh7-, and the bit reader and canonical codes that the
// adaptive method shares.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/error.h"
#include "internal/base/result.h"
#include "internal/lzh/lzh.h"

namespace lzh {

inline constexpr int threshold = 3;
inline constexpr int codeCount = 510;
inline constexpr int lengthSet = 19;
inline constexpr int codeBits = 9;
inline constexpr int lengthBit = 5;
inline constexpr int maxBits = 16;

inline const base::Error errNegativeSize = base::Error::New("negative size");
inline const base::Error errEmptyBlock = base::Error::New("an empty block");
inline const base::Error errTooMany = base::Error::New("too many code lengths");
inline const base::Error errTooLong = base::Error::New("a code is too long");
inline const base::Error errOverSubscribed = base::Error::New("the codes are over-subscribed");
inline const base::Error errNoSuchCode = base::Error::New("no such code");
inline const base::Error errEarlyEnd = base::Error::New("the data ends too early");
inline const base::Error errBeyondWindow = base::Error::New("a distance is beyond the window");

// Most-significant bit first. Bytes past the end read as zeros; overrun() tells when that happened.
struct bitReader {
  explicit bitReader(base::ByteView d) : data(d) {}

  // Whole bytes below the top bit of acc from one eight-byte load; at least eight bytes must be left and
  // fewer than 32 bits held.
  void load8() {
    std::uint64_t next = 0;
    std::memcpy(&next, data.data() + pos, 8);
    if constexpr (std::endian::native == std::endian::little) next = __builtin_bswap64(next);
    unsigned k = (63 - have) / 8;
    acc = acc << (8 * k) | next >> (64 - 8 * k);
    pos += k;
    have += 8 * k;
  }
  void fill(unsigned n) {
    if (have >= n) return;
    if (pos + 8 <= data.size()) return load8();
    while (have < n) {
      acc = (acc << 8) | (pos < data.size() ? data[pos] : 0u);
      ++pos;
      have += 8;
    }
  }
  // n is at most 32.
  std::uint32_t peek(unsigned n) {
    if (n == 0) return 0;
    fill(n);
    return static_cast<std::uint32_t>((acc >> (have - n)) & ((std::uint64_t{1} << n) - 1));
  }
  void skip(unsigned n) { have -= n; }
  std::uint32_t read(unsigned n) {
    std::uint32_t v = peek(n);
    skip(n);
    return v;
  }
  std::uint64_t consumed() const { return 8 * static_cast<std::uint64_t>(pos) - have; }
  bool overrun() const { return consumed() > 8 * static_cast<std::uint64_t>(data.size()); }

  base::ByteView data;
  size_t pos = 0;
  std::uint64_t acc = 0;
  unsigned have = 0;
};

// A canonical prefix code, held in place: a block's three codes are built into the same room each time,
// so decoding a member allocates nothing for them.
struct huffman {
  int only = 0;
  bool single = false;
  std::array<int, maxBits + 1> count{};
  // Codes of up to tableBits bits resolved by one look-up: symbol << 5 | length, 0 for the rest. Only the
  // first 1 << tableBits entries are filled: the table is no wider than the longest code, so that a small
  // code costs a small table.
  unsigned tableBits = 0;
  static constexpr unsigned lookupBits = 10;
  std::array<std::uint16_t, size_t{1} << lookupBits> lookup;
  // By code, shorter first; codedSymbols() are the ones set.
  std::array<std::uint16_t, codeCount> symbols;

  std::span<const std::uint16_t> codedSymbols() const {
    int n = 0;
    for (int len = 1; len <= maxBits; ++len) n += count[static_cast<size_t>(len)];
    return std::span(symbols).first(single ? 0 : static_cast<size_t>(n));
  }

  // Fails every code until it is built.
  huffman() { lookup[0] = 0; }

  static huffman Single(int symbol) {
    huffman h;
    h.setSingle(symbol);
    return h;
  }
  void setSingle(int symbol) {
    single = true;
    only = symbol;
  }

  // The next symbol, or -1 when no code matches within 16 bits.
  int decode(bitReader& r) const {
    if (single) return only;
    std::uint32_t bits = r.peek(maxBits);
    if (std::uint32_t e = lookup[bits >> (maxBits - tableBits)]; e != 0) {
      r.skip(e & 31);
      return static_cast<int>(e >> 5);
    }
    return decodeLong(r, bits);
  }
  // Codes longer than the table, canonically from their length counts.
  int decodeLong(bitReader& r, std::uint32_t bits) const;
};

// lengths[symbol] is the code length (0: no code); at most codeCount symbols.
base::Status buildHuffman(huffman& h, std::span<const std::uint8_t> lengths);
base::Status readLengthTable(bitReader& r, int symbols, unsigned countBits, int special, huffman& h);
base::Status readCodeLengthTable(bitReader& r, const huffman& pre, huffman& h);
// The same, each into a code of its own.
base::Result<huffman> newHuffman(std::span<const std::uint8_t> lengths);
base::Result<huffman> lengthTable(bitReader& r, int symbols, unsigned countBits, int special);
base::Result<huffman> codeLengthTable(bitReader& r, const huffman& pre);

// Exactly size bytes from packed data of -lh4- (12, 4), -lh5- (13, 4), -lh6- (15, 5) or -lh7- (16, 5).
base::Result<Decoded> decodeNew(base::ByteView packed, std::int64_t size, int dicBits, int positionBits);

// Output buffer that is also the LZ window, never cleared: every byte is written before it is read. Room
// grows as needed but starts at no more than 64 MiB.
class window {
 public:
  explicit window(std::int64_t size);
  std::int64_t produced() const { return n; }
  void literal(std::uint8_t b) {
    if (n == static_cast<std::int64_t>(out.size())) grow(1);
    out[static_cast<size_t>(n++)] = b;
  }
  // Copies len bytes from distance + 1 back, one at a time; before the start there are spaces.
  void match(std::uint64_t distance, std::int64_t len);
  // The symbols of a block while the input and the room are far from their ends, without the checks each
  // symbol needs near them; the rest of the block is left, stopping before a symbol that is broken, reaches
  // before the start or needs the checks.
  // Room the quick loop keeps past each symbol it writes: the overshoot of a match's last word.
  static constexpr std::int64_t quickRoom = 16;
  bool roomy() const { return n + quickRoom < std::min(static_cast<std::int64_t>(out.size()), limit); }
  std::uint32_t fastSymbols(bitReader& r, const huffman& codes, const huffman& distances, std::uint32_t left,
                            std::uint64_t windowSize);
  Decoded take() {
    out.resize(static_cast<size_t>(n));
    return std::move(out);
  }

 private:
  void grow(std::int64_t need);

  Decoded out;
  std::int64_t n = 0;
  std::int64_t limit;
};

}  // namespace lzh
