#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kelplay {

// The build's version-control stamp; a missing entry is nullopt.
struct BuildStamp {
  std::optional<std::string> revision;
  std::optional<std::string> time;  // RFC 3339
  std::optional<std::string> modified;
};

// The zone's offset from UTC in seconds at a moment (seconds since the Unix epoch).
using ZoneOffset = std::function<int(std::int64_t unixSeconds)>;

// The build line for a stamp, with the commit time shown in the given zone.
std::string versionLine(const BuildStamp& stamp, const ZoneOffset& zone);
// The build line of this program, in the local time zone.
std::string version();

// Seconds since the Unix epoch of an RFC 3339 time ("2024-05-01T04:45:00Z", "...+09:00", fractions
// allowed); none when the text is not one.
std::optional<std::int64_t> parseRFC3339(const std::string& text);
}  // namespace kelplay
