#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/base/bytes.h"

namespace testkit {

// One member of an LHA archive laid out field by field, so that tests can also make damaged ones.
struct LzhMember {
  int level = 2;
  std::string method = "-lh0-";
  // Levels 0 and 1: the name field, as given. Levels 2 and 3: extended header 0x01 when not empty.
  std::string name;
  // Extended header 0x02 (elements separated by 0xFF), levels 1 to 3.
  std::optional<std::string> dir;
  base::Bytes packed;
  std::uint64_t size = 0;
  std::uint16_t crc = 0;
  std::uint8_t os = 'M';
  std::uint8_t attribute = 0x20;
  std::uint16_t dosDate = 0x5A21;  // 2025-01-01 at levels 0 and 1
  std::uint16_t dosTime = 0;
  std::uint32_t unixTime = 0;  // levels 2 and 3
  // Further extended headers (kind, body), after the name ones.
  std::vector<std::pair<std::uint8_t, base::Bytes>> extended;
};

// The CRC-16 of LHA archives (reflected 0xA001, from 0), worked out bit by bit.
std::uint16_t LzhCRC16(base::ByteView data);

// The member's header followed by its packed data. Level 1 counts its extended headers in the packed size.
base::Bytes LzhMemberBytes(const LzhMember& m);

// A stored member (-lh0-) with its size and CRC filled in; name is "/"-separated and laid out as the
// level does (level 0 and 1 with "\" in the name field, level 2 with extended headers 0x02 and 0x01).
LzhMember StoredMember(const std::string& name, base::ByteView data, int level);

// An -lh5- member of size spaces packed into a few dozen bytes (blocks whose code tables hold one
// symbol, a 256-byte copy at distance 1), with its CRC: a large member that costs the archive nothing.
LzhMember SpacesMember(const std::string& name, std::int64_t size);

// The files, stored (-lh0-) with headers of one level (0, 1 or 2), followed by the end mark 0.
base::Bytes PackLzh(const std::vector<std::pair<std::string, base::Bytes>>& files, int level);

}  // namespace testkit
