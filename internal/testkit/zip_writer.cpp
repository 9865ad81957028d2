/*
 * Builds a whole archive in memory in one pass over the members. Each local header and its data go
 * to one buffer, while the matching directory entry collects in a second. That second buffer is
 * appended after the last member, and the end record follows with its size and offset.
 */
#include "internal/testkit/zip_writer.h"

#include <array>

#include "internal/testkit/testkit.h"

namespace testkit {

std::uint32_t Crc32(base::ByteView data) {
  // By table: some tests pack members of tens of megabytes.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t k = 0; k < 256; ++k) {
      std::uint32_t c = k;
      // The subtraction gives all ones when the low bit is set and zero otherwise, so the
      // polynomial is applied without a branch.
      for (int i = 0; i < 8; ++i) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
      t[k] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : data) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

base::Bytes MakeZip(const std::vector<ZipMember>& members) {
  LE out, central;
  for (const auto& m : members) {
    std::uint32_t flags = (m.encrypted ? 1u : 0u) | (m.utf8Flag ? 0x800u : 0u);
    std::uint32_t crc = Crc32(m.data);
    auto size = static_cast<std::uint32_t>(m.data.size());
    // Taken before the local header is written, because the directory entry must point at that
    // header's first byte.
    size_t offset = out.size();
    out.U32(0x04034B50).U16(20).U16(flags).U16(0).U16(0).U16(0x21).U32(crc).U32(size).U32(size);
    out.U16(static_cast<std::uint32_t>(m.name.size())).U16(0).Raw(m.name).Raw(m.data);
    central.U32(0x02014B50).U16(20).U16(20).U16(flags).U16(0).U16(0).U16(0x21).U32(crc).U32(size).U32(size);
    central.U16(static_cast<std::uint32_t>(m.name.size())).U16(0).U16(0).U16(0).U16(0);
    central.U32(m.dir ? 0x10 : 0).U32(static_cast<std::uint32_t>(offset)).Raw(m.name);
  }
  size_t cdOffset = out.size();
  out.Raw(central.bytes());
  auto n = static_cast<std::uint32_t>(members.size());
  out.U32(0x06054B50).U16(0).U16(0).U16(n).U16(n).U32(static_cast<std::uint32_t>(central.size()));
  out.U32(static_cast<std::uint32_t>(cdOffset)).U16(0);
  return out.bytes();
}

}  // namespace testkit
