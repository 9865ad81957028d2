#include "internal/testkit/zip_writer.h"

#include "internal/testkit/testkit.h"

namespace testkit {

std::uint32_t Crc32(base::ByteView data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t b : data) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

base::Bytes MakeZip(const std::vector<ZipMember>& members) {
  LE out, central;
  for (const auto& m : members) {
    std::uint32_t flags = (m.encrypted ? 1u : 0u) | (m.utf8Flag ? 0x800u : 0u);
    std::uint32_t crc = Crc32(m.data);
    auto size = static_cast<std::uint32_t>(m.data.size());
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
