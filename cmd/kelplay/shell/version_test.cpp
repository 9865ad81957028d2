/*
 * Checks the build line and the time parser on fixed inputs. The zone is passed in as a constant
 * offset, so the results do not depend on the machine's time zone.
 */
#include "cmd/kelplay/shell/version.h"

#include <gtest/gtest.h>

namespace kelplay {
namespace {

ZoneOffset fixed(int seconds) {
  return [seconds](std::int64_t) { return seconds; };
}

// The cases cross day and month borders: 13:45 at +09:00 is 04:45 UTC, which at -05:30 is 23:15
// the day before, and 23:59:59 on 29 February plus 60 seconds falls on 1 March. An unreadable time
// drops only the date, while a missing revision drops everything else.
TEST(Version, BuildLineTable) {
  const std::string rev40 = "0123456789abcdef0123456789abcdef01234567";
  struct Case {
    BuildStamp stamp;
    int zone;
    std::string want;
  } cases[] = {
      {{rev40, "2024-05-01T04:45:00Z", "true"},
       9 * 3600,
       "Kelplay commit 0123456, 2024-05-01 13:45 +0900, with uncommitted changes"},
      {{rev40, "2024-05-01T04:45:00Z", "false"}, 0, "Kelplay commit 0123456, 2024-05-01 04:45 +0000"},
      {{rev40, "2024-05-01T13:45:00+09:00", std::nullopt},
       -(5 * 3600 + 30 * 60),
       "Kelplay commit 0123456, 2024-04-30 23:15 -0530"},
      {{rev40, "2024-02-29T23:59:59.123456789Z", "TRUE"},
       60,
       "Kelplay commit 0123456, 2024-03-01 00:00 +0001"},
      {{"abcdefg", std::nullopt, std::nullopt}, 0, "Kelplay commit abcdefg"},
      {{"abcdefgh", "not a time", "true"}, 0, "Kelplay commit abcdefg, with uncommitted changes"},
      {{"abc", "2023-02-29T00:00:00Z", std::nullopt}, 0, "Kelplay commit abc"},
      {{std::nullopt, "2024-05-01T04:45:00Z", "true"}, 0, "Kelplay commit unknown"},
      {{"", "2024-05-01T04:45:00Z", "true"}, 0, "Kelplay commit unknown"},
      {{}, 0, "Kelplay commit unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(versionLine(c.stamp, fixed(c.zone)), c.want);
}

TEST(Version, RFC3339) {
  EXPECT_EQ(parseRFC3339("1970-01-01T00:00:00Z"), 0);
  EXPECT_EQ(parseRFC3339("1970-01-01T09:00:00+09:00"), 0);
  // 1 March 2000 is day 11017, just past the leap day of a year divisible by 400; 11017 * 86400 is
  // 951868800.
  EXPECT_EQ(parseRFC3339("2000-03-01T00:00:00Z"), 951868800);
  for (const char* bad : {"", "2024-05-01", "2024-05-01 04:45:00Z", "2024-13-01T00:00:00Z",
                          "2024-05-01T24:00:00Z", "2024-05-01T04:45:00", "2024-05-01T04:45:00+0900",
                          "2024-05-01T04:45:00.Z", "2024-05-01T04:45:00Zjunk"})
    EXPECT_FALSE(parseRFC3339(bad).has_value()) << bad;
}

}  // namespace
}  // namespace kelplay
