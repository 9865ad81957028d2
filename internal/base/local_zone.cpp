#include "internal/base/local_zone.h"

#include <ctime>

namespace base {

int LocalZoneOffset(std::int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
#ifdef _WIN32
  std::tm local{}, utc{};
  if (localtime_s(&local, &t) != 0 || gmtime_s(&utc, &t) != 0) return 0;
  // Both broken-down times read as if they were UTC: their difference is the offset.
  local.tm_isdst = 0;
  utc.tm_isdst = 0;
  return static_cast<int>(std::difftime(_mkgmtime(&local), _mkgmtime(&utc)));
#else
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return 0;
  return static_cast<int>(local.tm_gmtoff);
#endif
}

}  // namespace base
