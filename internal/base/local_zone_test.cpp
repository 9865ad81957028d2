/*
 * Checks LocalZoneOffset at fixed moments by switching TZ between POSIX zone strings, which carry
 * their own rules, so the expected offsets need no installed zone database.
 */
#include "internal/base/local_zone.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "internal/testkit/testkit.h"

namespace base {
namespace {

// Sets TZ for one test and puts the old value back.
class zoneTest : public ::testing::Test {
 protected:
  void use(const char* zone) { tz_.Set(zone); }

 private:
  testkit::ScopedEnv tz_{"TZ", std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt};
};

TEST_F(zoneTest, TheOffsetIsTheZonesAtThatMoment) {
  struct zoneCase {
    const char* zone;
    std::int64_t at;
    int offset;
  };
  constexpr std::int64_t winter = 1704067200;  // 2024-01-01T00:00:00Z
  constexpr std::int64_t summer = 1719792000;  // 2024-07-01T00:00:00Z
  // POSIX strings count hours west of UTC, so JST-9 is nine hours ahead and yields +32400. The
  // EST5EDT rows differ only in the moment: January gives -18000 and July, inside the March to
  // November rule, -14400.
  const zoneCase cases[] = {
      {"UTC0", summer, 0},
      {"JST-9", winter, 9 * 3600},
      {"EST5EDT,M3.2.0,M11.1.0", winter, -5 * 3600},
      {"EST5EDT,M3.2.0,M11.1.0", summer, -4 * 3600},
      {"<+0530>-5:30", summer, 5 * 3600 + 1800},
  };
  for (const auto& c : cases) {
    use(c.zone);
    EXPECT_EQ(LocalZoneOffset(c.at), c.offset) << c.zone << " at " << c.at;
  }
}

}  // namespace
}  // namespace base
