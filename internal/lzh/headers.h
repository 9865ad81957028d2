#pragma once

// Member headers of the LHA format (levels 0 to 3), names and times; used by the archive and its tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"
#include "internal/lzh/lzh.h"

namespace lzh {

std::uint16_t crc16(base::ByteView data, std::uint16_t crc = 0);
// The same from tables alone, as crc16 computes it where the processor cannot multiply without carries.
std::uint16_t crc16Sliced(base::ByteView data, std::uint16_t crc = 0);

// "-l?x-": a lower-case letter, then a digit or a lower-case letter.
bool validMethod(base::ByteView id);

struct header {
  int level = 0;
  std::string method;
  std::uint64_t packed = 0;
  std::uint64_t size = 0;
  std::uint16_t crc = 0;
  std::uint8_t os = 0;
  base::Bytes name;
  base::Bytes dir;  // from extended header 0x02, elements separated by 0xFF
  bool hasDir = false;
  base::Time modTime{};
  bool dosDir = false;
  bool symlink = false;
  bool bigSizes = false;
  std::uint64_t dataOffset = 0;

  // Walks a chain of extended headers from at (the first of size first), each w bytes wide in its size
  // field, all inside limit; the chain's total size.
  base::Result<std::uint64_t> extended(base::ByteView data, std::uint64_t at, std::uint64_t first, int w,
                                       std::uint64_t limit);
  void applyExtended(std::uint8_t kind, base::ByteView body);
  // None for a symbolic link or a name that cleans to nothing.
  std::optional<Entry> entry() const;
};

bool looksLikeHeader(base::ByteView data, std::uint64_t pos);
base::Result<header> parseHeader(base::ByteView data, std::uint64_t pos);
base::Result<std::vector<Entry>> parseEntries(base::ByteView data, std::uint64_t start);

std::optional<std::string> cleanName(const header& h);
// UTF-8 as it is, else Shift_JIS, else UTF-8 with each run of invalid bytes as "?".
std::string decodeText(base::ByteView bytes);
// In the local time zone; the zero time for a date without a valid month and day.
base::Time dosTime(std::uint16_t date, std::uint16_t time);
// 100-nanosecond ticks since 1601; the zero time before 1970 or beyond what base::Time holds.
base::Time fileTime(std::uint64_t ticks);

}  // namespace lzh
