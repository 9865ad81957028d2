/*
 * Lays out LHA archives in memory for tests. StoredMember fills an LzhMember from plain data and
 * LzhMemberBytes turns it into header and packed bytes; PackLzh chains the two for each file.
 * SpacesMember instead builds a compressed member by hand, bit by bit through msbBits. Size and
 * CRC are written as the member gives them and not checked against the packed data, so the caller
 * answers for both.
 */
#include "internal/testkit/lzh_writer.h"

#include <array>
#include <stdexcept>

#include "internal/testkit/testkit.h"

namespace testkit {

std::uint16_t LzhCRC16(base::ByteView data) {
  std::uint16_t crc = 0;
  for (auto b : data) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
  }
  return crc;
}

namespace {

struct msbBits {
  base::Bytes out;
  int used = 0;  // bits taken in the last byte
  // Writes the low n bits of v, highest first: put(5, 3) on an empty writer leaves the byte 0xA0
  // with used at 3.
  void put(std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) {
      if (used == 0) out.push_back(0);
      if ((v >> i) & 1) out.back() |= static_cast<std::uint8_t>(0x80 >> used);
      used = (used + 1) % 8;
    }
  }
};

// The extended headers of a member, each one kind byte, a body and the size of the next (w bytes).
base::Bytes extendedChain(const LzhMember& m, int w, std::uint64_t& firstSize) {
  std::vector<std::pair<std::uint8_t, base::Bytes>> all;
  // Level 1 keeps the name in its base header, so only levels 2 and 3 need it here.
  if (m.level >= 2 && !m.name.empty()) all.emplace_back(0x01, base::ToBytes(m.name));
  if (m.dir) all.emplace_back(0x02, base::ToBytes(*m.dir));
  all.insert(all.end(), m.extended.begin(), m.extended.end());
  LE out;
  firstSize = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    // A size counts the kind byte, the body and the next-size field: a 3-byte name with w = 2
    // makes 6.
    std::uint64_t size = 1 + all[i].second.size() + static_cast<std::uint64_t>(w);
    if (i == 0) firstSize = size;
    out.U8(all[i].first).Raw(all[i].second);
    std::uint64_t next =
        i + 1 < all.size() ? 1 + all[i + 1].second.size() + static_cast<std::uint64_t>(w) : 0;
    if (w == 2)
      out.U16(static_cast<std::uint32_t>(next));
    else
      out.U32(static_cast<std::uint32_t>(next));
  }
  return out.bytes();
}

}  // namespace

base::Bytes LzhMemberBytes(const LzhMember& m) {
  if (m.method.size() != 5) throw std::invalid_argument("a method id has five characters");
  LE h;
  std::uint64_t first = 0;
  switch (m.level) {
    case 0:
    case 1: {
      // Level 0 has no extended headers, so dir and extended are left out there.
      base::Bytes ext = m.level == 1 ? extendedChain(m, 2, first) : base::Bytes{};
      size_t n = m.name.size();
      h.U8(0).U8(0).Raw(m.method);
      h.U32(static_cast<std::uint32_t>(m.packed.size() + ext.size())).U32(static_cast<std::uint32_t>(m.size));
      h.U16(m.dosTime).U16(m.dosDate).U8(m.attribute).U8(static_cast<std::uint32_t>(m.level));
      h.U8(static_cast<std::uint32_t>(n)).Raw(m.name).U16(m.crc);
      if (m.level == 1) h.U8(m.os).U16(static_cast<std::uint32_t>(first));
      base::Bytes out = h.bytes();
      // The size byte and the checksum both skip the first two bytes, so they are filled in once
      // the header is complete: level 0 with a one-letter name has 25 bytes and stores 23.
      out[0] = static_cast<std::uint8_t>(out.size() - 2);
      std::uint8_t sum = 0;
      for (size_t i = 2; i < out.size(); ++i) sum = static_cast<std::uint8_t>(sum + out[i]);
      out[1] = sum;
      out.insert(out.end(), ext.begin(), ext.end());
      out.insert(out.end(), m.packed.begin(), m.packed.end());
      return out;
    }
    case 2: {
      base::Bytes ext = extendedChain(m, 2, first);
      // 26 is the length of the fixed fields, this size word included; packed data is not counted.
      h.U16(static_cast<std::uint32_t>(26 + ext.size())).Raw(m.method);
      h.U32(static_cast<std::uint32_t>(m.packed.size())).U32(static_cast<std::uint32_t>(m.size));
      h.U32(m.unixTime).U8(0x20).U8(2).U16(m.crc).U8(m.os).U16(static_cast<std::uint32_t>(first)).Raw(ext);
      break;
    }
    case 3: {
      base::Bytes ext = extendedChain(m, 4, first);
      // The leading 4 is the width of the header-size fields, matching the w given to
      // extendedChain.
      h.U16(4).Raw(m.method);
      h.U32(static_cast<std::uint32_t>(m.packed.size())).U32(static_cast<std::uint32_t>(m.size));
      h.U32(m.unixTime).U8(0x20).U8(3).U16(m.crc).U8(m.os);
      h.U32(static_cast<std::uint32_t>(32 + ext.size())).U32(static_cast<std::uint32_t>(first)).Raw(ext);
      break;
    }
    default:
      throw std::invalid_argument("header levels are 0 to 3");
  }
  h.Raw(m.packed);
  return h.bytes();
}

LzhMember StoredMember(const std::string& name, base::ByteView data, int level) {
  LzhMember m;
  m.level = level;
  m.packed.assign(data.begin(), data.end());
  m.size = data.size();
  m.crc = LzhCRC16(data);
  if (level <= 1) {
    m.name = name;
    for (char& c : m.name)
      if (c == '/') c = '\\';
    return m;
  }
  size_t slash = name.rfind('/');
  m.name = slash == std::string::npos ? name : name.substr(slash + 1);
  if (slash != std::string::npos) {
    // The folder keeps its closing separator: "a/b/c.txt" gives the name c.txt and a folder of a
    // and b, each followed by 0xFF.
    std::string dir = name.substr(0, slash + 1);
    for (char& c : dir)
      if (c == '/') c = '\xFF';
    m.dir = dir;
  }
  return m;
}

base::Bytes PackLzh(const std::vector<std::pair<std::string, base::Bytes>>& files, int level) {
  base::Bytes out;
  for (const auto& [name, data] : files) {
    base::Bytes m = LzhMemberBytes(StoredMember(name, data, level));
    out.insert(out.end(), m.begin(), m.end());
  }
  out.push_back(0);
  return out;
}

LzhMember SpacesMember(const std::string& name, std::int64_t size) {
  constexpr std::int64_t perBlock = 65535 * 256;
  msbBits bits;
  for (std::int64_t left = size; left > 0; left -= perBlock) {
    // Each block announces 65535 codes, whatever is left, so a decoder has to stop at m.size. A
    // table with one symbol costs no bits per code, which keeps the block at 52 bits. No literal
    // precedes the first copy: its spaces come from the window, which LHA decoders start filled
    // with spaces.
    bits.put(65535, 16);
    bits.put(0, 5), bits.put(0, 5);    // pre-code: one symbol
    bits.put(0, 9), bits.put(509, 9);  // codes: one symbol, a copy of 256
    bits.put(0, 4), bits.put(0, 4);    // distances: one symbol, distance 1
  }
  bits.out.resize(bits.out.size() + 4, 0);
  // The table folds a byte into the CRC in one step, with the same result as LzhCRC16 and no
  // buffer of spaces.
  std::array<std::uint16_t, 256> table{};
  for (unsigned k = 0; k < 256; ++k) {
    std::uint16_t c = static_cast<std::uint16_t>(k);
    for (int i = 0; i < 8; ++i) c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : c >> 1;
    table[k] = c;
  }
  std::uint16_t crc = 0;
  for (std::int64_t i = 0; i < size; ++i)
    crc = static_cast<std::uint16_t>(table[(crc ^ ' ') & 0xFF] ^ (crc >> 8));
  LzhMember m;
  m.method = "-lh5-";
  m.name = name;
  m.packed = std::move(bits.out);
  m.size = static_cast<std::uint64_t>(size);
  m.crc = crc;
  return m;
}

}  // namespace testkit
