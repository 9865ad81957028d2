#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView AsBytes(std::string_view s) {
  return ByteView(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}
inline std::string_view AsChars(ByteView b) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size());
}
inline Bytes ToBytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Little-endian reads; the caller has checked the length.
inline std::uint16_t U16(ByteView b, size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t U32(ByteView b, size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::int16_t S16(ByteView b, size_t at) { return static_cast<std::int16_t>(U16(b, at)); }

// Little-endian writes of the low 16 or all 32 bits of v; the caller has checked the length.
inline void PutU16(std::span<std::uint8_t> b, size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutU32(std::span<std::uint8_t> b, size_t at, std::uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A fixed-size text field up to its first NUL (all of it when it has none).
inline ByteView CutAtNul(ByteView field) {
  auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
  return field.first(static_cast<size_t>(end - field.begin()));
}

// Work files are small: a file or archive member declared larger than this is damaged or hostile.
inline constexpr std::int64_t MaxMemberSize = std::int64_t{64} << 20;

}  // namespace base
