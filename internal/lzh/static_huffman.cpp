#include "internal/lzh/static_huffman.h"

#include <algorithm>
#include <cstring>

#include "internal/lzh/lzh.h"

namespace lzh {

int huffman::decodeLong(bitReader& r, std::uint32_t bits) const {
  int code = 0, first = 0, index = 0;
  for (int len = 1; len <= maxBits; ++len) {
    code |= static_cast<int>((bits >> (maxBits - len)) & 1);
    if (code - first < count[len]) {
      r.skip(static_cast<unsigned>(len));
      return symbols[static_cast<size_t>(index + code - first)];
    }
    index += count[len];
    first = 2 * (first + count[len]);
    code *= 2;
  }
  return -1;
}

namespace {

// Code lengths as a table's reader finds them: how many of each, and the symbols that have one in
// increasing order, so that building the code never walks the symbols without one.
struct codeLengths {
  std::array<int, maxBits + 1> count{};
  int used = 0;
  bool tooLong = false;
  std::array<std::uint16_t, codeCount> symbols;  // the first `used`
  std::array<std::uint8_t, codeCount> of;        // valid at those symbols

  void add(int symbol, unsigned len) {
    if (len > maxBits) {
      tooLong = true;
      return;
    }
    symbols[static_cast<size_t>(used++)] = static_cast<std::uint16_t>(symbol);
    of[static_cast<size_t>(symbol)] = static_cast<std::uint8_t>(len);
    ++count[len];
  }
};

// Entries of one code fill run entries from at; runs are powers of two and start at multiples of
// themselves, so runs of four or more are filled in whole words.
void fillRun(std::uint16_t* at, size_t run, std::uint16_t entry) {
  if (run < 4) {
    at[0] = entry;
    if (run == 2) at[1] = entry;
    return;
  }
  const std::uint64_t word = std::uint64_t{entry} * 0x0001000100010001ULL;
  for (size_t k = 0; k < run; k += 4) std::memcpy(at + k, &word, 8);
}

base::Status build(huffman& h, const codeLengths& c) {
  if (c.tooLong) return errTooLong;
  h.single = false;
  h.count = c.count;
  int left = 1;
  unsigned longest = 0;
  for (unsigned len = 1; len <= maxBits; ++len) {
    left = 2 * left - h.count[len];
    if (left < 0) return errOverSubscribed;
    if (h.count[len] > 0) longest = len;
  }
  std::array<int, maxBits + 2> offsets{};
  for (int len = 1; len <= maxBits; ++len) offsets[len + 1] = offsets[len] + h.count[len];
  for (int i = 0; i < c.used; ++i) {
    const std::uint16_t s = c.symbols[static_cast<size_t>(i)];
    h.symbols[static_cast<size_t>(offsets[c.of[s]]++)] = s;
  }

  // Canonical codes: number upwards from 0, shorter first; fill the look-up for the short ones.
  h.tableBits = std::min(longest, huffman::lookupBits);
  std::uint16_t* table = h.lookup.data();
  std::uint32_t code = 0;
  size_t index = 0, filled = 0;
  for (unsigned len = 1; len <= h.tableBits; ++len, code <<= 1) {
    const unsigned spread = h.tableBits - len;
    for (int k = 0; k < h.count[len]; ++k, ++code, ++index)
      fillRun(table + (code << spread), size_t{1} << spread,
              static_cast<std::uint16_t>(h.symbols[index] << 5 | len));
    filled = static_cast<size_t>(code) << spread;
  }
  // The rest goes to the long search (or fails there).
  std::fill(table + filled, table + (size_t{1} << h.tableBits), std::uint16_t{0});
  return base::Ok();
}

}  // namespace

base::Status buildHuffman(huffman& h, std::span<const std::uint8_t> lengths) {
  if (lengths.size() > codeCount) return errTooMany;
  codeLengths c;
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s] > 0) c.add(static_cast<int>(s), lengths[s]);
  return build(h, c);
}

base::Status readLengthTable(bitReader& r, int symbols, unsigned countBits, int special, huffman& h) {
  int n = static_cast<int>(r.read(countBits));
  if (n == 0) {
    h.setSingle(static_cast<int>(r.read(countBits)));
    return base::Ok();
  }
  if (n > symbols) return errTooMany;
  codeLengths lengths;
  int i = 0;
  while (i < n) {
    std::uint32_t c = r.peek(3);
    if (c == 7) {
      std::uint32_t bits = r.peek(16);
      for (std::uint32_t mask = 1u << 12; bits & mask; mask >>= 1) {
        if (c == maxBits) return errTooLong;
        ++c;
      }
      r.skip(c - 3);
    } else {
      r.skip(3);
    }
    if (c > 0) lengths.add(i, c);
    ++i;
    if (i == special) i = std::min(i + static_cast<int>(r.read(2)), symbols);
  }
  return build(h, lengths);
}

base::Status readCodeLengthTable(bitReader& r, const huffman& pre, huffman& h) {
  int n = static_cast<int>(r.read(codeBits));
  if (n == 0) {
    h.setSingle(static_cast<int>(r.read(codeBits)));
    return base::Ok();
  }
  if (n > codeCount) return errTooMany;
  codeLengths lengths;
  int i = 0;
  while (i < n) {
    int s = pre.decode(r);
    if (s < 0) return errNoSuchCode;
    if (s <= 2) {
      i += s == 0 ? 1 : s == 1 ? static_cast<int>(r.read(4)) + 3 : static_cast<int>(r.read(9)) + 20;
      if (i > codeCount) return errTooMany;
    } else {
      // A one-symbol pre-code can give up to 31, so this may exceed 16; build refuses it.
      lengths.add(i++, static_cast<unsigned>(s - 2));
    }
  }
  return build(h, lengths);
}

namespace {

template <class Build>
base::Result<huffman> built(Build build) {
  huffman h;
  if (base::Status st = build(h); !st.ok()) return st.error();
  return h;
}

}  // namespace

base::Result<huffman> newHuffman(std::span<const std::uint8_t> lengths) {
  return built([&](huffman& h) { return buildHuffman(h, lengths); });
}

base::Result<huffman> lengthTable(bitReader& r, int symbols, unsigned countBits, int special) {
  return built([&](huffman& h) { return readLengthTable(r, symbols, countBits, special, h); });
}

base::Result<huffman> codeLengthTable(bitReader& r, const huffman& pre) {
  return built([&](huffman& h) { return readCodeLengthTable(r, pre, h); });
}

window::window(std::int64_t size) : limit(size) {
  out.resize(static_cast<size_t>(std::min(size, base::MaxMemberSize)));
}

void window::grow(std::int64_t need) {
  std::int64_t want = std::max<std::int64_t>(n + need, static_cast<std::int64_t>(out.size()) * 2);
  out.resize(static_cast<size_t>(std::min(want, limit)));
}

void window::match(std::uint64_t distance, std::int64_t len) {
  if (n + len > static_cast<std::int64_t>(out.size())) grow(len);
  std::uint8_t* p = out.data();
  std::uint64_t back = distance + 1;
  std::int64_t k = 0;
  for (; k < len && static_cast<std::uint64_t>(n) < back; ++k, ++n) p[n] = ' ';
  if (back >= static_cast<std::uint64_t>(len - k) && k < len) {
    std::memcpy(p + n, p + n - back, static_cast<size_t>(len - k));
    n += len - k;
    return;
  }
  for (; k < len; ++k, ++n) p[n] = p[n - static_cast<std::int64_t>(back)];
}

std::uint32_t window::fastSymbols(bitReader& reader, const huffman& codes, const huffman& distances,
                                  std::uint32_t left, std::uint64_t windowSize) {
  // Bits read as zeros past the end cannot be told from real ones here.
  if (codes.single || distances.single || reader.pos > reader.data.size()) return left;
  const std::int64_t end = std::min(static_cast<std::int64_t>(out.size()), limit) - quickRoom;
  // Locals, so that the byte stores cannot alias the reader's state and keep it out of registers.
  bitReader r = reader;
  std::int64_t at = n;
  std::uint8_t* p = out.data();
  const std::uint16_t* codeTable = codes.lookup.data();
  const std::uint16_t* distanceTable = distances.lookup.data();
  const unsigned codeBits = codes.tableBits, distanceBits = distances.tableBits;
  auto peek = [&r](unsigned bits) {
    return static_cast<std::uint32_t>((r.acc >> (r.have - bits)) & ((std::uint64_t{1} << bits) - 1));
  };
  auto longCode = [&](const huffman& h) {
    bitReader t = r;
    int s = h.decodeLong(t, peek(maxBits));
    r = t;
    return s;
  };
  // Where the last whole symbol ended.
  bitReader start = r;
  while (left > 0 && at < end) {
    if (r.have < 32) {
      if (r.pos + 8 > r.data.size()) break;
      r.load8();
    }
    // At least 32 bits are held: a code and a position code of up to 16 bits each.
    int s;
    if (std::uint32_t e = codeTable[peek(codeBits)]; e != 0) {
      r.skip(e & 31);
      s = static_cast<int>(e >> 5);
    } else {
      s = longCode(codes);
      if (s < 0) break;
    }
    if (s < 256) {
      p[at++] = static_cast<std::uint8_t>(s);
      --left;
      start = r;
      continue;
    }
    int d;
    if (std::uint32_t e = distanceTable[peek(distanceBits)]; e != 0) {
      r.skip(e & 31);
      d = static_cast<int>(e >> 5);
    } else {
      d = longCode(distances);
      if (d < 0) break;
    }
    std::uint64_t distance = static_cast<std::uint64_t>(d);
    if (d > 1) {
      const unsigned extra = static_cast<unsigned>(d - 1);
      if (r.have < extra) {
        if (extra > 32 || r.pos + 8 > r.data.size()) break;
        r.load8();
      }
      distance = (std::uint64_t{1} << extra) + peek(extra);
      r.skip(extra);
    }
    if (distance >= windowSize || distance >= static_cast<std::uint64_t>(at)) break;
    const std::int64_t len = s - 253;
    if (at + len > end) break;
    std::uint8_t* to = p + at;
    const std::uint8_t* from = to - distance - 1;
    // Whole words where the source stays behind the bytes being written; quickRoom takes the overshoot.
    if (distance >= 15) {
      for (std::int64_t k = 0; k < len; k += 16) std::memcpy(to + k, from + k, 16);
    } else if (distance >= 7) {
      for (std::int64_t k = 0; k < len; k += 8) std::memcpy(to + k, from + k, 8);
    } else if (distance == 0) {
      std::memset(to, *from, static_cast<size_t>(len));
    } else {
      for (std::int64_t k = 0; k < len; ++k) to[k] = from[k];
    }
    at += len;
    --left;
    start = r;
  }
  // Stopped inside a symbol: the careful loop takes it from its start.
  reader = start;
  n = at;
  return left;
}

base::Result<Decoded> decodeNew(base::ByteView packed, std::int64_t size, int dicBits, int positionBits) {
  if (size < 0) return errNegativeSize;
  window out(size);
  bitReader r(packed);
  const std::uint64_t windowSize = std::uint64_t{1} << dicBits;
  huffman pre, codes, distances;
  std::uint32_t left = 0;
  while (out.produced() < size) {
    if (left == 0) {
      left = r.read(16);
      if (left == 0) return errEmptyBlock;
      if (base::Status st = readLengthTable(r, lengthSet, lengthBit, 3, pre); !st.ok())
        return base::Wrap(st.error(), "lengths");
      if (base::Status st = readCodeLengthTable(r, pre, codes); !st.ok())
        return base::Wrap(st.error(), "codes");
      if (base::Status st =
              readLengthTable(r, dicBits + 1, static_cast<unsigned>(positionBits), -1, distances);
          !st.ok())
        return base::Wrap(st.error(), "distances");
    }
    // Near the ends every symbol comes here; only the careful loop can take it.
    if (out.roomy() && r.pos + 8 <= packed.size()) {
      left = out.fastSymbols(r, codes, distances, left, windowSize);
      if (left == 0) continue;
    }
    int s = codes.decode(r);
    if (s < 0) return errNoSuchCode;
    if (r.overrun()) return errEarlyEnd;
    if (s < 256) {
      out.literal(static_cast<std::uint8_t>(s));
    } else {
      int d = distances.decode(r);
      if (d < 0) return errNoSuchCode;
      // A one-symbol position code may name up to 31, so the extra bits can reach 30.
      std::uint64_t distance = d <= 1 ? static_cast<std::uint64_t>(d)
                                      : (std::uint64_t{1} << (d - 1)) + r.read(static_cast<unsigned>(d - 1));
      if (distance >= windowSize) return errBeyondWindow;
      out.match(distance, std::min<std::int64_t>(s - 253, size - out.produced()));
    }
    --left;
  }
  return out.take();
}

}  // namespace lzh
