/*
 * Builds the line that names the program's commit. version gathers the non-empty stamp entries,
 * and versionLine shortens the revision, has parseRFC3339 turn the commit time into Unix seconds,
 * shifts these by the zone's offset and has civilFromDays turn them back into a date. The two
 * calendar helpers are inverses that count years from March, which puts the leap day at the end of
 * the year.
 */
#include "cmd/kelplay/shell/version.h"

#include <ctime>

#include <fmt/format.h>

#include "cmd/kelplay/version_stamp.h"
#include "internal/base/local_zone.h"

namespace kelplay {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as months 10 and 11 of the year before. For 1970-01-01 this gives
  // year 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first to round down; yoe then
  // stays within 0 to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Five months from March hold 153 days, and the formula spreads them: for 1 May, (153 * 2 + 2) /
  // 5 is 61, the days of March and April.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

Civil civilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term matters only on day 146096, the
  // final one of an era: without it the result would be 400, not 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

// Accepts ASCII digits only, no sign or space, and leaves out untouched on failure.
bool digits(const std::string& s, size_t at, size_t n, int* out) {
  if (at + n > s.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

std::optional<std::int64_t> parseRFC3339(const std::string& s) {
  int year, month, day, hour, minute, second;
  // The length test stands before the first direct index: 20 characters are the shortest valid
  // form, seconds plus a one-letter zone.
  if (!digits(s, 0, 4, &year) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2, &month) || s[7] != '-' ||
      !digits(s, 8, 2, &day) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, &hour) || s[13] != ':' ||
      !digits(s, 14, 2, &minute) || s[16] != ':' || !digits(s, 17, 2, &second))
    return std::nullopt;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  // The month is already known to be 1 to 12 here, so the table index is in range.
  if (day > kDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0)) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  size_t at = 19;
  if (at < s.size() && s[at] == '.') {
    // Fraction digits are checked and skipped, so the time is cut to whole seconds, not rounded.
    ++at;
    size_t start = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
    if (at == start) return std::nullopt;
  }
  int offset = 0;
  if (at < s.size() && (s[at] == 'Z' || s[at] == 'z')) {
    ++at;
  } else if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    int oh, om;
    if (!digits(s, at + 1, 2, &oh) || at + 3 >= s.size() || s[at + 3] != ':' || !digits(s, at + 4, 2, &om) ||
        oh > 23 || om > 59)
      return std::nullopt;
    offset = (oh * 60 + om) * 60 * (s[at] == '-' ? -1 : 1);
    at += 6;
  } else {
    return std::nullopt;
  }
  if (at != s.size()) return std::nullopt;
  std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // Local time minus its offset is UTC: 09:00 at +09:00 gives 32400 - 32400 = 0.
  return days * 86400 + hour * 3600 + minute * 60 + second - offset;
}

std::string versionLine(const BuildStamp& stamp, const ZoneOffset& zone) {
  if (!stamp.revision || stamp.revision->empty()) return "Kelplay commit unknown";
  std::string line = "Kelplay commit ";
  line += stamp.revision->size() >= 8 ? stamp.revision->substr(0, 7) : *stamp.revision;
  if (stamp.time) {
    if (auto t = parseRFC3339(*stamp.time)) {
      // The zone is asked about the commit's moment, not the present one, so a seasonal offset
      // fits the date shown.
      int off = zone(*t);
      std::int64_t local = *t + off;
      // Rounds down for times before 1970: local -1 gives day -1 and second 86399, keeping secs
      // within 0 to 86399.
      std::int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
      std::int64_t secs = local - days * 86400;
      Civil c = civilFromDays(days);
      // The sign is printed separately, so hours and minutes come from the absolute value: -19800
      // becomes -0530.
      int a = off < 0 ? -off : off;
      line += fmt::format(", {:04}-{:02}-{:02} {:02}:{:02} {}{:02}{:02}", c.year, c.month, c.day, secs / 3600,
                          secs / 60 % 60, off < 0 ? '-' : '+', a / 3600, a / 60 % 60);
    }
  }
  if (stamp.modified && *stamp.modified == "true") line += ", with uncommitted changes";
  return line;
}

std::string version() {
  BuildStamp stamp;
  if (kStampPresent) {
    if (*kStampRevision) stamp.revision = kStampRevision;
    if (*kStampTime) stamp.time = kStampTime;
    if (*kStampModified) stamp.modified = kStampModified;
  }
  return versionLine(stamp, base::LocalZoneOffset);
}

}  // namespace kelplay
