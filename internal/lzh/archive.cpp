/*
 * Reads LZH archives: it finds where the archive starts, walks the member headers into a list of
 * entries, and unpacks members on demand. Open tries one or more start positions; at each,
 * parseHeader reads one header after another and header::entry turns it into an Entry. ErrFormat
 * means that no archive is at a position and lets the search go on, while other errors end it.
 * Archive::read later decodes a member once, keeps the result or the error with the entry, and
 * counts the bytes against a total shared by the whole archive.
 */
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>

#include "internal/base/sjis.h"
#include "internal/base/utf8.h"
#include "internal/lzh/dynamic_huffman.h"
#include "internal/lzh/headers.h"
#include "internal/lzh/static_huffman.h"

namespace lzh {

namespace {

const base::Error errCutShort = base::Error::New("the header is cut short");
const base::Error errExtCutShort = base::Error::New("an extended header is cut short");
const base::Error errExtTooLarge = base::Error::New("the extended headers are larger than the entry");

// Little-endian fields with bounds checks: a field past the end reads as zeros and leaves a sticky error.
struct reader {
  base::ByteView data;
  // Sticky, so that parseHeader can read a row of fields and test once at the end.
  bool short_ = false;

  bool has(std::uint64_t at, std::uint64_t n) {
    // Compares by subtraction because at + n could wrap around in 64 bits.
    if (at <= data.size() && n <= data.size() - at) return true;
    short_ = true;
    return false;
  }
  std::uint64_t le(std::uint64_t at, int n) {
    if (!has(at, static_cast<std::uint64_t>(n))) return 0;
    std::uint64_t v = 0;
    // Goes from the highest byte down: the bytes 34 12 give 0x12 first and then 0x1234.
    for (int i = n - 1; i >= 0; --i) v = v << 8 | data[static_cast<size_t>(at) + static_cast<size_t>(i)];
    return v;
  }
  std::uint8_t u8(std::uint64_t at) { return static_cast<std::uint8_t>(le(at, 1)); }
  std::uint16_t u16(std::uint64_t at) { return static_cast<std::uint16_t>(le(at, 2)); }
  std::uint32_t u32(std::uint64_t at) { return static_cast<std::uint32_t>(le(at, 4)); }
  base::Bytes bytes(std::uint64_t at, std::uint64_t n) {
    if (!has(at, n)) return {};
    auto b = data.begin() + static_cast<std::ptrdiff_t>(at);
    return base::Bytes(b, b + static_cast<std::ptrdiff_t>(n));
  }
};

base::Time unixTime(std::uint32_t seconds) { return base::Time(std::chrono::seconds(seconds)); }

bool lowerLetter(std::uint8_t c) { return c >= 'a' && c <= 'z'; }

}  // namespace

base::Error NewUnsupportedError(std::string_view method) {
  return base::Error::OfKind(UnsupportedError, fmt::format("lzh: method {} is not supported", method));
}

std::optional<std::string> UnsupportedMethod(const base::Error& err) {
  base::Error u = base::As(err, UnsupportedError);
  if (u.ok()) return std::nullopt;
  // These repeat the message built by NewUnsupportedError, from which the method is cut back out;
  // change both together.
  constexpr std::string_view prefix = "lzh: method ", suffix = " is not supported";
  const std::string& m = u.Message();
  // Without this check the length computed below could wrap below zero.
  if (m.size() < prefix.size() + suffix.size()) return std::nullopt;
  return m.substr(prefix.size(), m.size() - prefix.size() - suffix.size());
}

// Tests the shape only: -lh5- and -lhd- pass, and so do methods that decode goes on to refuse as
// unsupported.
bool validMethod(base::ByteView id) {
  return id.size() == 5 && id[0] == '-' && id[1] == 'l' && lowerLetter(id[2]) &&
         (lowerLetter(id[3]) || (id[3] >= '0' && id[3] <= '9')) && id[4] == '-';
}

namespace {

#ifndef _WIN32
// Seconds since 1970 of a proleptic Gregorian date and time taken as UTC; fields past their range roll
// over as mktime rolls them.
std::int64_t civilSeconds(int year, int month, int day, int hour, int minute, int second) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day falls at its end.
  const int y = year - (month <= 2);
  // Shifting a negative year by 399 makes the division round down instead of towards zero.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Days before the month, with March as 0: April gives (153 + 2) / 5 = 31 and January (1530 + 2)
  // / 5 = 306.
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years or 146097 days, and 719468 moves day 0 to 1 January 1970. That date has
  // era 4, year 369 and day 306 in it, so 584388 + 135080 - 719468 = 0.
  const std::int64_t days = std::int64_t{era} * 146097 + doe - 719468;
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

// mktime reads the zone again on every call, and looks at the zone's file when TZ is not set. Away from
// a change of the zone's offset a local time has exactly one instant, so the offset mktime last found
// answers it while TZ stays as it was: taken where the instant it gives shows the same local time and
// the offset holds for two hours either side, else mktime decides.
struct lastZone {
  // Local time minus UTC in seconds, such as 32400 for a zone nine hours ahead.
  long offset = 0;
  // Tells an unset TZ from one that is set but empty.
  bool tzSet = false;
  std::string tz;
  // The last answer: members packed together often share their time.
  std::int64_t local = 0;
  std::time_t at = 0;
};
// One record per thread, so it needs no lock.
thread_local std::optional<lastZone> last;

bool sameTZ(const lastZone& z) {
  const char* tz = std::getenv("TZ");
  return tz == nullptr ? !z.tzSet : z.tzSet && z.tz == tz;
}

std::optional<std::time_t> nearLastOffset(std::int64_t local) {
  if (!last || !sameTZ(*last)) return std::nullopt;
  // The same local time under the same TZ needs no further call into the time library.
  if (local == last->local) return last->at;
  const long offset = last->offset;
  const auto t = static_cast<std::time_t>(local - offset);
  auto offsetAt = [](std::time_t at, std::tm& tm) { return localtime_r(&at, &tm) ? tm.tm_gmtoff : -1L; };
  std::tm tm{}, before{}, after{};
  const long here = offsetAt(t, tm);
  // Near a clock change a local time can have two instants or none. When clocks go back, the
  // repeated hour has two instants an hour apart with different offsets, so one of the probes two
  // hours away sees another offset and the shortcut is refused.
  if (here != offset ||
      civilSeconds(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec) != local ||
      offsetAt(t - 7200, before) != here || offsetAt(t + 7200, after) != here)
    return std::nullopt;
  // The offset and TZ were just confirmed, so only the answer changes.
  last->local = local;
  last->at = t;
  return t;
}

void rememberOffset(std::int64_t local, std::time_t t) {
  const char* tz = std::getenv("TZ");
  // A std::string must not be built from a null pointer, hence the empty text for an unset TZ.
  last = lastZone{static_cast<long>(local - static_cast<std::int64_t>(t)), tz != nullptr, tz ? tz : "", local,
                  t};
}
#endif

}  // namespace

// Unpacks a DOS date (7 bits of year from 1980, 4 of month, 5 of day) and time (5 bits of hour, 6
// of minute, 5 of two-second steps), read as local time. Date 0x5821 is 44, 1, 1, so 1 January
// 2024; time 0x6000 is 12:00. An impossible month or day 0 gives the empty time, not an error.
base::Time dosTime(std::uint16_t date, std::uint16_t time) {
  int month = (date >> 5) & 0x0F, day = date & 0x1F;
  if (month < 1 || month > 12 || day == 0) return {};
  std::tm tm{};
  tm.tm_year = 80 + (date >> 9);
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 0x3F;
  tm.tm_sec = 2 * (time & 0x1F);
  // Leaves it to mktime to find out whether summer time applies.
  tm.tm_isdst = -1;
#ifndef _WIN32
  // Taken before mktime runs, since that may rewrite the fields of tm.
  const std::int64_t local = civilSeconds(tm.tm_year + 1900, month, day, tm.tm_hour, tm.tm_min, tm.tm_sec);
  if (auto t = nearLastOffset(local)) return base::Time(std::chrono::seconds(*t));
#endif
  std::time_t t = std::mktime(&tm);
  // -1 would also be the last second before 1970, but DOS dates start in 1980, so here it can only
  // mean failure.
  if (t == static_cast<std::time_t>(-1)) return {};
#ifndef _WIN32
  rememberOffset(local, t);
#endif
  return base::Time(std::chrono::seconds(t));
}

// Converts 100-nanosecond ticks counted from 1601. Times before 1970, or so late that their
// nanoseconds overflow 64 signed bits, give the empty time.
base::Time fileTime(std::uint64_t ticks) {
  constexpr std::uint64_t ticksTo1970 = 116444736000000000ULL;
  if (ticks < ticksTo1970) return {};
  std::uint64_t since = ticks - ticksTo1970;
  if (since > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max() / 100)) return {};
  return base::Time(std::chrono::nanoseconds(static_cast<std::int64_t>(since) * 100));
}

// Tries UTF-8 first, then strict Shift_JIS. If neither fits the whole text, the valid UTF-8
// characters stay and each run of bad bytes becomes one question mark: a FF FF b gives "a?b".
std::string decodeText(base::ByteView bytes) {
  std::string_view s = base::AsChars(bytes);
  if (base::ValidUTF8(s)) return std::string(s);
  if (auto sj = base::DecodeShiftJISStrict(bytes)) return std::move(*sj);
  std::string out;
  bool inBad = false;
  base::ForEachRune(s, [&](char32_t r, size_t at, size_t n) {
    // The length tells a bad byte from a real U+FFFD in the text, which takes three bytes and is
    // kept.
    if (r == base::RuneError && n == 1) {
      if (!inBad) out += '?';
      inBad = true;
      return;
    }
    inBad = false;
    out.append(s.substr(at, n));
  });
  return out;
}

// Applies one extended header. Unknown kinds and bodies that are too short change nothing, and a
// later header overrides what an earlier one set.
void header::applyExtended(std::uint8_t kind, base::ByteView body) {
  switch (kind) {
    case 0x01:
      name.assign(body.begin(), body.end());
      break;
    case 0x02:
      // Kept as raw bytes with 0xFF between the directories; cleanName splits and decodes them.
      dir.assign(body.begin(), body.end());
      hasDir = true;
      break;
    case 0x40:
      if (body.size() >= 2) dosDir = (base::U16(body, 0) & 0x10) != 0;
      break;
    case 0x41:
      if (body.size() >= 16)
        modTime = fileTime(static_cast<std::uint64_t>(base::U32(body, 8)) |
                           static_cast<std::uint64_t>(base::U32(body, 12)) << 32);
      break;
    case 0x42:
      if (body.size() >= 16) {
        packed = base::U32(body, 0) | static_cast<std::uint64_t>(base::U32(body, 4)) << 32;
        size = base::U32(body, 8) | static_cast<std::uint64_t>(base::U32(body, 12)) << 32;
        // Tells parseHeader that packed is already the plain data size, so the extended headers
        // must not be taken off it.
        bigSizes = true;
      }
      break;
    case 0x50:
      // The top four bits of a Unix mode are the file type, and 0xA000 is a symbolic link, which
      // entry leaves out.
      if (body.size() >= 2) symlink = (base::U16(body, 0) & 0xF000) == 0xA000;
      break;
    case 0x54:
      if (body.size() >= 4) modTime = unixTime(base::U32(body, 0));
      break;
    default:
      break;
  }
}

// Follows the chain of extended headers and returns their total length. Each holds a kind byte, a
// body and, in its last w bytes, the size of the next header; size 0 ends the chain. With w = 2, a
// size of 5 leaves 2 bytes of body.
base::Result<std::uint64_t> header::extended(base::ByteView data, std::uint64_t at, std::uint64_t first,
                                             int w, std::uint64_t limit) {
  std::uint64_t total = 0;
  std::uint64_t next = first;
  const std::uint64_t width = static_cast<std::uint64_t>(w);
  while (next != 0) {
    std::uint64_t s = next;
    // The minimum size keeps the body length from wrapping and makes each round advance, so the
    // loop ends. at is compared first because limit - at would wrap as well.
    if (s < width + 1 || at > limit || s > limit - at) return errExtCutShort;
    auto ext = data.subspan(static_cast<size_t>(at), static_cast<size_t>(s));
    applyExtended(ext[0], ext.subspan(1, static_cast<size_t>(s - 1 - width)));
    next = w == 2 ? base::U16(ext, static_cast<size_t>(s - 2)) : base::U32(ext, static_cast<size_t>(s - 4));
    total += s;
    at += s;
  }
  return total;
}

bool looksLikeHeader(base::ByteView data, std::uint64_t pos) {
  if (pos > data.size() || data.size() - pos < 21) return false;
  return validMethod(data.subspan(static_cast<size_t>(pos) + 2, 5)) &&
         data[static_cast<size_t>(pos) + 20] < 4;
}

// Reads one header of level 0 to 3 at pos. ErrFormat says that there is no header here; the other
// errors mean a recognised header that is broken, which the walk reports as corruption.
base::Result<header> parseHeader(base::ByteView data, std::uint64_t pos) {
  if (pos > data.size() || data.size() - pos < 21) return ErrFormat;
  const size_t p = static_cast<size_t>(pos);
  if (!validMethod(data.subspan(p + 2, 5))) return ErrFormat;
  const std::uint64_t left = data.size() - pos;
  reader rd{data};
  header h;
  h.level = data[p + 20];
  h.method = std::string(base::AsChars(data.subspan(p + 2, 5)));
  h.packed = rd.u32(pos + 7);
  h.size = rd.u32(pos + 11);

  switch (h.level) {
    case 0:
    case 1: {
      std::uint64_t hs = data[p];
      if (left < 2 + hs) return ErrFormat;
      std::uint8_t sum = 0;
      // The second byte is the sum, modulo 256, of the hs bytes that follow it.
      for (size_t i = 0; i < hs; ++i) sum = static_cast<std::uint8_t>(sum + data[p + 2 + i]);
      if (sum != data[p + 1]) return ErrFormat;
      std::uint64_t n = rd.u8(pos + 21);
      // 20 fixed bytes after the first two, plus the name and a 2-byte CRC, make 22 + n; level 1
      // adds the OS byte and a 2-byte size for the first extended header.
      if (hs < n + (h.level == 0 ? 22 : 25)) return ErrFormat;
      h.modTime = dosTime(rd.u16(pos + 17), rd.u16(pos + 15));
      h.name = rd.bytes(pos + 22, n);
      h.crc = rd.u16(pos + 22 + n);
      h.dataOffset = pos + 2 + hs;
      if (h.level == 0) {
        h.dosDir = (data[p + 19] & 0x10) != 0;
        break;
      }
      h.os = rd.u8(pos + 24 + n);
      auto t = h.extended(data, pos + 2 + hs, rd.u16(pos + 25 + n), 2, data.size());
      if (!t) return t.error();
      // Level 1 counts the extended headers as packed data: 100 packed bytes with 30 bytes of
      // headers leave 70, starting 30 bytes later.
      if (!h.bigSizes) {
        if (*t > h.packed) return errExtTooLarge;
        h.packed -= *t;
      }
      h.dataOffset += *t;
      break;
    }
    case 2: {
      // Level 2 starts with the length of the whole header, extended ones included; 26 bytes are
      // its fixed part.
      std::uint64_t total = rd.u16(pos);
      if (total < 26 || total > left) return ErrFormat;
      h.modTime = unixTime(rd.u32(pos + 15));
      h.crc = rd.u16(pos + 21);
      h.os = rd.u8(pos + 23);
      auto t = h.extended(data, pos + 26, rd.u16(pos + 24), 2, pos + total);
      if (!t) return t.error();
      // Uses the stated length, not the chain's, so padding after the last extended header is
      // skipped.
      h.dataOffset = pos + total;
      break;
    }
    case 3: {
      // Level 3 starts with its word size, of which 4 alone is accepted; its header sizes are
      // therefore four bytes wide.
      if (data[p] != 4 || data[p + 1] != 0 || left < 32) return ErrFormat;
      std::uint64_t total = rd.u32(pos + 24);
      if (total < 32 || total > left) return ErrFormat;
      h.modTime = unixTime(rd.u32(pos + 15));
      h.crc = rd.u16(pos + 21);
      h.os = rd.u8(pos + 23);
      auto t = h.extended(data, pos + 32, rd.u32(pos + 28), 4, pos + total);
      if (!t) return t.error();
      h.dataOffset = pos + total;
      break;
    }
    default:
      return ErrFormat;
  }
  if (rd.short_) return errCutShort;
  return h;
}

std::optional<std::string> cleanName(const header& h) {
  std::string text;
  if (h.hasDir) {
    size_t start = 0;
    // Runs one step past the end so that the last piece is added too: the directory a FF b with
    // the name c gives "a/b/c".
    for (size_t i = 0; i <= h.dir.size(); ++i) {
      if (i < h.dir.size() && h.dir[i] != 0xFF) continue;
      text += decodeText(base::ByteView(h.dir).subspan(start, i - start));
      text += '/';
      start = i + 1;
    }
  }
  text += decodeText(h.name);
  return base::CleanMemberName(text);
}

// Gives nullopt for a symbolic link or a name that cleanName refuses; the walk leaves such a
// member out but still steps over its data.
std::optional<Entry> header::entry() const {
  if (symlink) return std::nullopt;
  auto n = cleanName(*this);
  if (!n) return std::nullopt;
  Entry e;
  e.Name = std::move(*n);
  e.Dir = method == "-lhd-" || dosDir;
  e.Size = static_cast<std::int64_t>(size);
  e.ModTime = modTime;
  e.Method = method;
  e.Level = level;
  e.OS = os;
  e.offset = dataOffset;
  e.packed = packed;
  e.crc = crc;
  e.hasCRC = !e.Dir;
  return e;
}

namespace {

// Header positions of walks that found no archive (ErrFormat or nothing held). A walk that reaches one
// of them while holding no entry would go on exactly as that walk did, so it ends the same way at once:
// the self-extracting search then looks at each header once, not once per candidate before it.
using failedWalks = std::unordered_set<std::uint64_t>;

base::Result<std::vector<Entry>> walkEntries(base::ByteView data, std::uint64_t start, failedWalks* failed) {
  std::vector<Entry> entries;
  std::vector<std::uint64_t> walked;
  auto found = [&](base::Result<std::vector<Entry>> r) {
    // Corrupt walks are not recorded, because Open stops at the first one.
    if (failed && (!r ? base::Is(r.error(), ErrFormat) : r->empty()))
      failed->insert(walked.begin(), walked.end());
    return r;
  };
  std::uint64_t pos = start;
  while (pos < data.size()) {
    // A zero byte normally ends the archive, but a level 2 header can start with one: a length of
    // 256 is stored as 00 01.
    if (data[static_cast<size_t>(pos)] == 0 && !looksLikeHeader(data, pos)) break;
    // Positions count only until the first entry is held; from then on the outcome depends on more
    // than the position.
    if (failed && entries.empty()) {
      if (failed->count(pos)) return found(std::vector<Entry>{});
      walked.push_back(pos);
    }
    auto h = parseHeader(data, pos);
    if (!h) {
      if (base::Is(h.error(), ErrFormat)) {
        // After at least one entry, unreadable bytes are taken as trailing data and end the list.
        if (!entries.empty()) break;
        return found(ErrFormat);
      }
      return base::WithDetail(ErrCorrupt, fmt::format("header at {}: {}", pos, h.error().Message()));
    }
    // packed may be any 64-bit value from an extended header, so the sum is avoided until this
    // check has passed.
    if (h->packed > data.size() || h->dataOffset > data.size() - h->packed)
      return base::WithDetail(ErrCorrupt, fmt::format("data of the entry at {} runs past the end", pos));
    if (auto e = h->entry()) entries.push_back(std::move(*e));
    // A parsed header is at least 24 bytes long, so pos grows each round even if the member is
    // empty.
    pos = h->dataOffset + h->packed;
  }
  return found(std::move(entries));
}

}  // namespace

base::Result<std::vector<Entry>> parseEntries(base::ByteView data, std::uint64_t start) {
  return walkEntries(data, start, nullptr);
}

base::Result<std::shared_ptr<const Archive>> Open(base::Bytes data) {
  return Open(std::make_shared<const base::Bytes>(std::move(data)));
}

base::Result<std::shared_ptr<const Archive>> Open(std::shared_ptr<const base::Bytes> data) {
  if (data == nullptr) return ErrFormat;
  const base::ByteView d(*data);
  failedWalks failed;
  auto attempt = [&](std::uint64_t at) -> base::Result<std::shared_ptr<const Archive>> {
    auto list = walkEntries(d, at, &failed);
    if (!list) return list.error();
    if (list->empty()) return ErrFormat;
    // data is moved on success alone, after which Open returns; failed attempts leave it for the
    // next. The view d stays valid because the bytes themselves do not move.
    return std::shared_ptr<const Archive>(
        new Archive(std::move(data), std::move(*list), static_cast<std::int64_t>(at)));
  };

  // Without the MZ signature the archive must start at the first byte; nothing is searched.
  if (d.size() < 6 || d[0] != 'M' || d[1] != 'Z') return attempt(0);

  std::optional<std::uint64_t> tried;
  // The program's length in its own header, as 512-byte pages and the bytes used in the last one,
  // where 0 means a full page. 3 pages with 100 bytes give 2 * 512 + 100 = 1124, the place right
  // behind the program.
  std::uint64_t pages = base::U16(d, 4), last = base::U16(d, 2);
  if (last == 0) last = 512;
  if (pages != 0) {
    std::uint64_t at = (pages - 1) * 512 + last;
    auto a = attempt(at);
    if (a || !base::Is(a.error(), ErrFormat)) return a;
    tried = at;
  }
  static constexpr std::uint8_t dashL[] = {'-', 'l'};
  auto it = d.begin();
  while (d.end() - it >= 7) {
    it = std::search(it, d.end(), std::begin(dashL), std::end(dashL));
    if (it == d.end()) break;
    // The method stands 2 bytes into a header, so a hit at h makes h - 2 the candidate.
    std::uint64_t h = static_cast<std::uint64_t>(it - d.begin());
    // Steps on before the tests, so that continue cannot find the same hit again.
    ++it;
    // h < 2 comes first because h - 2 would wrap; an empty tried equals no position.
    if (h < 2 || h - 2 == tried || d.size() - h < 5 || !validMethod(d.subspan(static_cast<size_t>(h), 5)))
      continue;
    auto a = attempt(h - 2);
    if (a || !base::Is(a.error(), ErrFormat)) return a;
  }
  return ErrFormat;
}

base::Result<Decoded> Archive::decode(const Entry& e) const {
  if (e.Dir) return Decoded{};
  if (e.offset > data->size() || e.packed > data->size() - e.offset)
    return base::WithDetail(ErrCorrupt, fmt::format("{} lies outside the archive", e.Name));
  base::ByteView packed =
      base::ByteView(*data).subspan(static_cast<size_t>(e.offset), static_cast<size_t>(e.packed));

  enum { stored, adaptive, blocks } kind;
  // The decoder's window is 2 to the power of dicBits: 13 bits for -lh5- are 8192 bytes.
  int dicBits = 0, positionBits = 0;
  if (e.Method == "-lh0-")
    kind = stored;
  else if (e.Method == "-lh1-")
    kind = adaptive;
  else if (e.Method == "-lh4-")
    kind = blocks, dicBits = 12, positionBits = 4;
  else if (e.Method == "-lh5-")
    kind = blocks, dicBits = 13, positionBits = 4;
  else if (e.Method == "-lh6-")
    kind = blocks, dicBits = 15, positionBits = 5;
  else if (e.Method == "-lh7-")
    kind = blocks, dicBits = 16, positionBits = 5;
  else
    return NewUnsupportedError(e.Method);
  // Checked before unpacking, because the decoders are handed the declared size.
  if (e.Size > base::MaxMemberSize)
    return base::WithDetail(ErrCorrupt, fmt::format("{} declares {} bytes, more than the {} allowed", e.Name,
                                                    e.Size, base::MaxMemberSize));

  base::Result<Decoded> out = Decoded{};
  if (kind == stored) {
    // The sign is tested first, since a negative size would turn into a huge number in the cast.
    if (e.Size < 0 || e.packed != static_cast<std::uint64_t>(e.Size))
      return base::WithDetail(ErrCorrupt,
                              fmt::format("{} is stored with {} bytes, not {}", e.Name, e.packed, e.Size));
    out = Decoded(packed.begin(), packed.end());
  } else {
    out = kind == adaptive ? decodeDynamic(packed, e.Size) : decodeNew(packed, e.Size, dicBits, positionBits);
    if (!out) return base::WithDetail(ErrCorrupt, fmt::format("{}: {}", e.Name, out.error().Message()));
  }
  if (static_cast<std::int64_t>(out->size()) != e.Size)
    return base::WithDetail(ErrCorrupt, fmt::format("{} has {} bytes, not {}", e.Name, out->size(), e.Size));
  // The CRC covers the unpacked bytes, so it can be compared only now.
  if (e.hasCRC && crc16(*out) != e.crc) return base::WithDetail(ErrChecksum, e.Name);
  return out;
}

bool Archive::reserve(std::int64_t size) const {
  std::int64_t now = held.load();
  do {
    // Subtracting avoids an overflow of now + size. If another thread changes held in between, the
    // exchange fails, reloads now and the limit is tested again.
    if (size > MaxHeldBytes - now) return false;
  } while (!held.compare_exchange_weak(now, now + size));
  return true;
}

// Success and failure are both kept in the entry's state, so later calls return the same data or
// the same error without decoding again.
base::Result<std::shared_ptr<const Decoded>> Archive::read(const Entry& e) const {
  Entry::decoded& st = *e.state;
  // A mutex, not std::call_once: that wakes waiters through the kernel after every first call.
  if (!st.done.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> lock(st.mu);
    // Another thread may have finished the member while this one waited for the lock.
    if (!st.done.load(std::memory_order_relaxed)) {
      // Reserved from the declared size, before the decoder allocates it; a failure gives it back.
      const std::int64_t size = e.Dir ? 0 : std::clamp<std::int64_t>(e.Size, 0, base::MaxMemberSize);
      // A negative declared size reserves nothing, and one that is too large reserves the maximum
      // until decode refuses it.
      if (!reserve(size)) {
        st.err = base::WithDetail(
            ErrCorrupt, fmt::format("{} would take the decoded members past {} bytes", e.Name, MaxHeldBytes));
      } else if (auto out = decode(e)) {
        st.data = std::make_shared<const Decoded>(std::move(*out));
      } else {
        held -= size;
        st.err = out.error();
      }
      // Stored last: a thread that sees true through the acquiring load above also sees data and
      // err complete, without taking the lock.
      st.done.store(true, std::memory_order_release);
    }
  }
  if (!st.err.ok()) return st.err;
  return st.data;
}

}  // namespace lzh
