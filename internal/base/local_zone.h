#pragma once

#include <cstdint>

namespace base {

// The local zone's offset from UTC in seconds at a moment (seconds since the Unix epoch), from the C
// library; 0 when the C library cannot tell.
int LocalZoneOffset(std::int64_t unixSeconds);

}  // namespace base
