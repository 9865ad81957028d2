#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "internal/base/bytes.h"

namespace testkit {

struct ZipMember {
  std::string name;  // raw bytes as stored
  base::Bytes data;
  bool encrypted = false;  // sets the flag only; the data stays plain
  bool utf8Flag = false;
  bool dir = false;
};

// A ZIP archive of stored members, written by hand so tests control every flag and name byte.
base::Bytes MakeZip(const std::vector<ZipMember>& members);
std::uint32_t Crc32(base::ByteView data);

}  // namespace testkit
