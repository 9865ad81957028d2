/*
 * Builds archives in memory and checks what the reader lists, decodes and refuses. A test starts
 * from StoredMember, changes its fields, has LzhMemberBytes lay them out and joins the results;
 * Open then parses the headers, and read decodes an entry when asked. Bytes patched after the
 * layout need refreshChecksum on levels 0 and 1, unless a bad checksum is what the test wants.
 * Damage has three outcomes here, depending on where it lies: ErrFormat, ErrCorrupt or just a
 * shorter list. Tests that open archives run under the fixture, because DOS dates in headers
 * depend on TZ.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "internal/lzh/headers.h"
#include "internal/lzh/lzh.h"
#include "internal/lzh/test_bits.h"
#include "internal/testkit/lzh_writer.h"
#include "internal/testkit/testkit.h"

namespace lzh {
namespace {

using testkit::LzhMember;
using testkit::LzhMemberBytes;
using testkit::StoredMember;

// The parts follow each other without padding, so a header's expected offset is the sum of the
// sizes before it.
base::Bytes join(std::initializer_list<base::Bytes> parts) {
  base::Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The end mark is a single 0 where the next header's first byte would be.
base::Bytes end() { return base::Bytes{0}; }
base::Bytes stored(const std::string& name, std::string_view data, int level) {
  return LzhMemberBytes(StoredMember(name, base::AsBytes(data), level));
}
// Level 0 and 1 headers carry a checksum over the header bytes after the first two.
void refreshChecksum(base::Bytes& b, size_t pos) {
  // The first byte counts the header bytes after the first two, and the sum wraps at 8 bits: bytes
  // adding up to 0x1F3 store 0xF3. Call this after patching a summed byte, or the header is
  // rejected for its checksum before the patched field matters.
  std::uint8_t sum = 0;
  for (size_t i = 0; i < b[pos]; ++i) sum = static_cast<std::uint8_t>(sum + b[pos + 2 + i]);
  b[pos + 1] = sum;
}
std::vector<std::string> names(const Archive& a) {
  std::vector<std::string> out;
  for (const auto& e : a.Entries()) out.push_back(e.Name);
  return out;
}
std::string text(base::ByteView b) { return std::string(b.begin(), b.end()); }

// A function returning a value cannot use ASSERT, so a failure is recorded here and nullptr
// returned; callers need their own ASSERT_TRUE before using the pointer. The error is read only
// when the expectation fails.
std::shared_ptr<const Archive> mustOpen(base::Bytes data) {
  auto a = Open(std::move(data));
  EXPECT_TRUE(a) << a.error().Message();
  return a ? *a : nullptr;
}

// Times are local: run these in UTC.
class LzhTest : public testing::Test {
 protected:
  // The variable has to be in place before a test body opens anything, and the optional lets
  // TearDown end its scope before the fixture object itself goes.
  void SetUp() override { tz_.emplace("TZ", "UTC"); }
  void TearDown() override { tz_.reset(); }

  std::optional<testkit::ScopedEnv> tz_;
};

// Counts from the civil date without consulting TZ, so an expected value does not pass through the
// same zone conversion as the value under test.
base::Time at(int y, int mo, int d, int h, int mi, int s) {
  using namespace std::chrono;
  return base::Time(sys_days(year(y) / mo / d) + hours(h) + minutes(mi) + seconds(s));
}

TEST(CRC16, MatchesTheCheckValueAndABitwiseCRC) {
  // 0xBB3D is the published check value of this CRC for these nine digits. Nine bytes take the
  // table path: one step of eight bytes, then one single byte.
  EXPECT_EQ(crc16(base::AsBytes("123456789")), 0xBB3D);
  base::Bytes data;
  // 3000 bytes go through each stage of the folding path where the CPU has it: 64 to start, 45
  // steps of 64, three of 16, and 8 left for the tables. Adding i / 13 keeps the bytes from simply
  // repeating every 256.
  for (int i = 0; i < 3000; ++i) data.push_back(static_cast<std::uint8_t>(i * 7 + i / 13));
  EXPECT_EQ(crc16(data), testkit::LzhCRC16(data));
}

TEST_F(LzhTest, ListsLevels0To2UpToTheEndMark) {
  // AFTER.TXT is a valid member placed behind the end mark, so it would show up in the names if
  // the walk went on.
  auto a = mustOpen(join({stored("ZERO.TXT", "level zero", 0), stored("DIR/ONE.TXT", "level one", 1),
                          stored("DIR/SUB/TWO.TXT", "level two", 2), end(), stored("AFTER.TXT", "x", 2)}));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->Offset, 0);
  EXPECT_EQ(names(*a), (std::vector<std::string>{"ZERO.TXT", "DIR/ONE.TXT", "DIR/SUB/TWO.TXT"}));
  const auto& e = a->Entries();
  EXPECT_EQ(e[0].Level, 0);
  EXPECT_EQ(e[0].OS, 0);
  EXPECT_EQ(e[1].Level, 1);
  EXPECT_EQ(e[1].OS, 'M');
  EXPECT_EQ(e[2].Level, 2);
  EXPECT_EQ(e[2].Method, "-lh0-");
  EXPECT_EQ(e[2].Size, 9);
  EXPECT_FALSE(e[2].Dir);
  auto bytes = a->read(e[1]);
  ASSERT_TRUE(bytes) << bytes.error().Message();
  EXPECT_EQ(text(**bytes), "level one");

  // A level-2 header of 256 bytes begins with a 0 byte and still counts as a header.
  LzhMember padded = StoredMember("PADDED", base::AsBytes("p"), 2);
  // The filler brings the header to exactly 256 bytes: 26 fixed, 9 for the name header (6 letters,
  // a type byte and a 2-byte size), 3 for the filler's own type and size, and 218 zeros. The
  // little-endian header size is then 00 01, whose first byte looks like an end mark.
  padded.extended.emplace_back(0x7F, base::Bytes(256 - 26 - 9 - 3, 0));
  base::Bytes paddedBytes = LzhMemberBytes(padded);
  ASSERT_EQ(paddedBytes[0], 0);
  ASSERT_EQ(paddedBytes[1], 1);
  auto p = mustOpen(join({stored("A", "a", 0), paddedBytes, end()}));
  ASSERT_TRUE(p);
  EXPECT_EQ(names(*p), (std::vector<std::string>{"A", "PADDED"}));

  // Without an end mark the data's end ends the list; level 3 lists too.
  auto b = mustOpen(join({stored("A", "a", 2), LzhMemberBytes([] {
                            auto m = StoredMember("GAME/B", base::AsBytes("bee"), 3);
                            m.os = 'U';
                            return m;
                          }())}));
  ASSERT_TRUE(b);
  EXPECT_EQ(names(*b), (std::vector<std::string>{"A", "GAME/B"}));
  EXPECT_EQ(b->Entries()[1].Level, 3);
  EXPECT_EQ(b->Entries()[1].OS, 'U');
  EXPECT_EQ(text(**b->read(b->Entries()[1])), "bee");
}

TEST_F(LzhTest, NoArchiveIsAFormatError) {
  base::Bytes good = join({stored("A.TXT", "alpha", 1), end()});
  // Fifteen bytes stop inside the fixed part of the header, before its level byte at offset 20.
  base::Bytes cutFirst(good.begin(), good.begin() + 15);
  base::Bytes badSum = good;
  // Byte 1 holds the checksum, so the header's content stays intact and just the sum disagrees.
  ++badSum[1];
  // The mode bytes are little-endian: FF A1 is 0xA1FF, a symbolic link. The link is dropped from
  // the list, and a walk that ends with no entry counts as no archive.
  base::Bytes onlyLink = join({LzhMemberBytes([] {
                                 auto m = StoredMember("LINK", {}, 2);
                                 m.extended.emplace_back(0x50, base::Bytes{0xFF, 0xA1});
                                 return m;
                               }()),
                               end()});
  struct {
    const char* name;
    base::Bytes data;
  } cases[] = {
      {"empty", {}},
      {"plain text", base::ToBytes("This is a plain text file, not an archive at all.\n")},
      {"an archive later in data without MZ", join({base::ToBytes("junk before the archive"), good})},
      {"only the end mark", end()},
      {"cut inside the first header", cutFirst},
      {"first checksum off by one", badSum},
      {"only a symbolic link", onlyLink},
      {"a program stub without an archive", join({base::ToBytes("MZ"), base::Bytes(600, 0x90)})},
  };
  for (const auto& c : cases) {
    auto a = Open(c.data);
    ASSERT_FALSE(a) << c.name;
    EXPECT_TRUE(base::Is(a.error(), ErrFormat)) << c.name;
    EXPECT_EQ(a.error().Message(), "lzh: not an LHA archive") << c.name;
  }
}

// A DOS program of the given length whose header gives pages and last-page bytes; decoy holds text that
// looks like a method id but starts no header.
base::Bytes stub(size_t length, std::uint16_t pages, std::uint16_t lastPage) {
  base::Bytes s(length, 0x90);
  s[0] = 'M';
  s[1] = 'Z';
  s[2] = static_cast<std::uint8_t>(lastPage);
  s[3] = static_cast<std::uint8_t>(lastPage >> 8);
  s[4] = static_cast<std::uint8_t>(pages);
  s[5] = static_cast<std::uint8_t>(pages >> 8);
  const std::string decoy = "uses -lh5- and -lhd- packing";
  // The decoy ends at byte 64 + 28 = 92, so length must be at least that; the shortest stub used
  // has 300 bytes. A search that trusted the method text alone would stop here.
  std::copy(decoy.begin(), decoy.end(), s.begin() + 64);
  return s;
}

TEST_F(LzhTest, FindsTheArchiveInsideASelfExtractingProgram) {
  base::Bytes archive = join({stored("GAME/RPG.EXE", "program", 2), end()});
  // The image end is (pages - 1) * 512 plus the last page's bytes, with 0 standing for 512: 2
  // pages and 0 give 1024. One page and 100 give 100, where no header starts, and 40 pages give
  // 20480, past the data; both must fall back to the search, as must a page count of 0.
  struct {
    const char* name;
    base::Bytes data;
    std::int64_t offset;
  } cases[] = {
      // (3 - 1) * 512 + 0x80.
      {"image end from the header", join({stub(1152, 3, 0x80), archive}), 1152},
      {"a last page of 0 counts as 512", join({stub(1024, 2, 0), archive}), 1024},
      {"header pointing elsewhere: search", join({stub(900, 1, 100), archive}), 900},
      {"no pages: search", join({stub(700, 0, 0), archive}), 700},
      {"header pointing past the end: search", join({stub(300, 40, 0), archive}), 300},
  };
  for (auto& c : cases) {
    auto a = Open(c.data);
    ASSERT_TRUE(a) << c.name << ": " << a.error().Message();
    EXPECT_EQ((*a)->Offset, c.offset) << c.name;
    EXPECT_EQ(names(**a), std::vector<std::string>{"GAME/RPG.EXE"}) << c.name;
  }

  // A hit whose header is corrupt ends the search with that failure.
  base::Bytes corrupt = stored("A", "a", 2);
  corrupt[24] = 0xF0;  // the first extended header's size now runs past the header
  // A valid archive follows the corrupt header, so a search that carried on would succeed and hide
  // the failure. With no pages in the stub the hit comes from the search, at the stub's length of
  // 500. Level 2 has no checksum byte, so the patch reaches the extended header check without
  // refreshChecksum.
  auto a = Open(join({stub(500, 0, 0), corrupt, archive}));
  ASSERT_FALSE(a);
  EXPECT_TRUE(base::Is(a.error(), ErrCorrupt));
  EXPECT_EQ(a.error().Message(), "lzh: corrupt archive: header at 500: an extended header is cut short");
}

TEST_F(LzhTest, SelfExtractingSearchSkipsHeadersOfAFailedWalk) {
  // A member named ".." is dropped from the list, so a chain of them lists nothing.
  auto dropped = [](base::ByteView data) { return LzhMemberBytes(StoredMember("..", data, 2)); };
  base::Bytes real = stored("B.TXT", "b", 2);
  // These bytes are neither an end mark nor a readable header, so a walk over dropped members ends
  // on them with nothing listed.
  base::Bytes junk(30, 0x90);
  base::Bytes many;
  // A dropped header without data takes 31 bytes (26 fixed, 2 for the name, 3 for its type and
  // size), so this makes about 13,700 of them. Walking the rest of the chain again from each would
  // parse some 94 million headers.
  for (int i = 0; many.size() < 416 * 1024; ++i) {
    base::Bytes d = dropped({});
    many.insert(many.end(), d.begin(), d.end());
  }
  // A page count of 0 gives no image end, so each case goes through the search, with its first
  // candidate at 300.
  const base::Bytes head = stub(300, 0, 0);
  // In the last case the outer header fills 300 to 331 and its data is B.TXT's whole member. The
  // walk from 300 jumps over that data and lists nothing; the candidate at 331 lists B.TXT before
  // it meets the header already walked. Skipping known headers must therefore not discard a walk
  // that has found an entry.
  struct {
    const char* name;
    base::Bytes data;
    std::int64_t offset;  // -1: ErrFormat
    std::vector<std::string> names;
  } cases[] = {
      // Each header was a candidate walking the rest of the chain again: minutes, not milliseconds.
      {"416 KB of dropped members", join({head, many, junk}), -1, {}},
      {"dropped members before a real one", join({head, many, real, end()}), 300, {"B.TXT"}},
      // The first walk fails over the outer ".." and the one after it; a candidate inside the outer
      // member's data holds an entry before it reaches that walk's second header, and opens.
      {"a kept entry before a failed walk's header",
       join({head, dropped(real), dropped(base::AsBytes("x")), junk}),
       static_cast<std::int64_t>(300 + dropped({}).size()),
       {"B.TXT"}},
  };
  for (auto& c : cases) {
    auto a = Open(c.data);
    if (c.offset < 0) {
      ASSERT_FALSE(a) << c.name;
      EXPECT_TRUE(base::Is(a.error(), ErrFormat)) << c.name << ": " << a.error().Message();
      continue;
    }
    ASSERT_TRUE(a) << c.name << ": " << a.error().Message();
    EXPECT_EQ((*a)->Offset, c.offset) << c.name;
    EXPECT_EQ(names(**a), c.names) << c.name;
  }
}

TEST_F(LzhTest, CorruptHeadersAndRangesFailTheWholeArchive) {
  // Level 1 with 40 bytes of extended headers and a packed size of 30.
  LzhMember big = StoredMember("A", {}, 1);
  // The 37 zeros plus 3 bytes for type and size make the 40.
  big.extended.emplace_back(0x7F, base::Bytes(37, 0));
  base::Bytes extTooLarge = LzhMemberBytes(big);
  // Byte 7 is the low byte of the packed size, which on level 1 includes the extended headers.
  // Taking 40 from 30 would leave a negative data length.
  extTooLarge[7] = 30;
  // Byte 7 is covered by the checksum; left stale, the sum would give ErrFormat instead of the
  // ErrCorrupt expected below.
  refreshChecksum(extTooLarge, 0);

  base::Bytes first = stored("A.TXT", "some stored data", 0);
  // The first 30 bytes hold A.TXT's complete header but not its 16 bytes of data. A good header
  // with missing data is ErrCorrupt even for a later member, and A.TXT is then not returned
  // either.
  base::Bytes two = join({first, stored("B.TXT", "more stored data", 2)});
  struct {
    const char* name;
    base::Bytes data;
    std::string want;
  } cases[] = {
      {"extended headers larger than the entry", extTooLarge,
       "lzh: corrupt archive: header at 0: the extended headers are larger than the entry"},
      {"cut inside the data", base::Bytes(two.begin(), two.begin() + 30),
       "lzh: corrupt archive: data of the entry at 0 runs past the end"},
      {"cut inside a later member's data", base::Bytes(two.begin(), two.end() - 3),
       "lzh: corrupt archive: data of the entry at " + std::to_string(first.size()) + " runs past the end"},
  };
  for (const auto& c : cases) {
    auto a = Open(c.data);
    ASSERT_FALSE(a) << c.name;
    EXPECT_TRUE(base::Is(a.error(), ErrCorrupt)) << c.name;
    EXPECT_EQ(a.error().Message(), c.want) << c.name;
  }
}

TEST_F(LzhTest, ALaterBadHeaderEndsTheList) {
  base::Bytes first = stored("A.TXT", "alpha", 0);
  base::Bytes second = stored("B.TXT", "beta", 0);
  base::Bytes badSum = second;
  ++badSum[1];
  // The tails are a header cut at 12 bytes, a wrong checksum and plain text. Unlike missing data
  // behind a good header, an unreadable header after a listed member is no error: Open succeeds
  // with the entries found so far.
  for (const auto& tail :
       {base::Bytes(second.begin(), second.begin() + 12), badSum, base::ToBytes("garbage")}) {
    auto a = mustOpen(join({first, tail}));
    ASSERT_TRUE(a);
    EXPECT_EQ(names(*a), std::vector<std::string>{"A.TXT"});
  }
}

TEST_F(LzhTest, NamesAreCleaned) {
  const std::string sjisHyou = "\x95\x5C";  // 表, whose second byte is "\"
  struct {
    const char* label;
    int level;
    std::string name;
    // Holds the folder extended header, whose elements end in 0xFF instead of a slash; none means
    // the member has no such header. The literals below are split after \xFF because the D and A
    // of DATA would otherwise be read as more hex digits.
    std::optional<std::string> dir;
    std::optional<std::string> want;  // none: the member is dropped
  } cases[] = {
      {"drive and backslashes", 0, "C:\\GAME\\DATA\\MAP.DAT", {}, "GAME/DATA/MAP.DAT"},
      {"lower-case drive", 1, "d:/GAME/X", {}, "GAME/X"},
      {"dot and empty elements", 0, ".\\A\\\\B\\", {}, "A/B"},
      {"parent element", 0, "GAME\\..\\EVIL", {}, std::nullopt},
      {"only a drive", 0, "C:", {}, std::nullopt},
      {"NUL inside", 0, std::string("A\0B", 3), {}, std::nullopt},
      {"folder extended header", 2, "MAP.DAT",
       "GAME\xFF"
       "DATA\xFF",
       "GAME/DATA/MAP.DAT"},
      {"folder with a parent element", 2, "X", "GAME\xFF..\xFF", std::nullopt},
      {"empty name", 2, "", {}, std::nullopt},
      {"UTF-8 kept", 2, "ゲーム.DAT", "データ\xFF", "データ/ゲーム.DAT"},
      {"Shift_JIS 0x5C trail byte", 0, "DIR\\" + sjisHyou + ".DAT", {}, "DIR/表.DAT"},
  };
  for (const auto& c : cases) {
    LzhMember m = StoredMember("X", base::AsBytes("x"), c.level);
    m.name = c.name;
    m.dir = c.dir;
    // KEEP lets Open succeed when the member under test is dropped, since an archive with no
    // entries is a format error. It also shows that the walk continues past a dropped member.
    auto a = mustOpen(join({LzhMemberBytes(m), stored("KEEP", "k", 2), end()}));
    ASSERT_TRUE(a) << c.label;
    std::vector<std::string> want;
    if (c.want) want.push_back(*c.want);
    want.push_back("KEEP");
    EXPECT_EQ(names(*a), want) << c.label;
  }
}

TEST(DecodeText, FallsBackToShiftJISThenQuestionMarks) {
  EXPECT_EQ(decodeText(base::AsBytes("plain")), "plain");
  EXPECT_EQ(decodeText(base::AsBytes("\xE3\x81\x82")), "あ");
  // Neither UTF-8 nor Shift_JIS accepts these bytes. The adjacent 0xFF 0xFE give one question mark
  // between them and the lone 0x80 gives another, so five bytes become four characters.
  base::Bytes bad = {'A', 0xFF, 0xFE, 'B', 0x80};
  EXPECT_EQ(decodeText(bad), "A?B?");
}

TEST_F(LzhTest, FoldersAndKinds) {
  // A folder can be marked in three ways: by the method -lhd-, by bit 0x10 of the DOS attribute in
  // the header, or by the same bit in extended header 0x40.
  LzhMember lhd = StoredMember("GAME/SAVE", {}, 2);
  lhd.method = "-lhd-";
  // The CRC is wrong on purpose, here and in the next two members: reading a folder must give
  // empty bytes without checking it, even where the member carries data.
  lhd.crc = 0x1234;
  LzhMember attr0 = StoredMember("OLD", base::AsBytes("ignored"), 0);
  attr0.attribute = 0x10;
  attr0.crc = 0;
  LzhMember attrExt = StoredMember("NEW", base::AsBytes("ignored"), 2);
  attrExt.extended.emplace_back(0x40, base::Bytes{0x10, 0x00});
  attrExt.crc = 0;
  // Two attribute headers disagree and the later one decides: 0x10 marks a folder, then 0x20
  // replaces it, so the entry is a file.
  LzhMember attrCleared = StoredMember("FILE", base::AsBytes("f"), 2);
  attrCleared.extended.emplace_back(0x40, base::Bytes{0x10, 0x00});
  attrCleared.extended.emplace_back(0x40, base::Bytes{0x20, 0x00});
  auto a = mustOpen(join({LzhMemberBytes(lhd), LzhMemberBytes(attr0), LzhMemberBytes(attrExt),
                          LzhMemberBytes(attrCleared), end()}));
  ASSERT_TRUE(a);
  const auto& e = a->Entries();
  ASSERT_EQ(e.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(e[i].Dir) << e[i].Name;
    auto bytes = a->read(e[i]);
    ASSERT_TRUE(bytes) << bytes.error().Message();
    EXPECT_TRUE((*bytes)->empty());
  }
  EXPECT_FALSE(e[3].Dir);
}

// DOS times are local: every one, in a zone with summer time, is the instant mktime gives it, also in
// the hours that a change of the offset skips or repeats, and after TZ itself changes.
TEST_F(LzhTest, DosTimesAreTheInstantsMktimeGives) {
  auto viaMktime = [](int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // A negative tm_isdst leaves it to mktime to decide whether summer time applies; 0 or 1 would
    // force an offset.
    tm.tm_isdst = -1;
    return base::Time(std::chrono::seconds(std::mktime(&tm)));
  };
  struct day {
    int year, month, day;
  };
  // 2021-03-14 and 2021-11-07 are change days under the first zone's rules, and 1995-10-29 is one
  // under the last zone's. The others check ordinary days.
  const day days[] = {{2021, 3, 14}, {2021, 6, 1}, {2021, 11, 7}, {1995, 4, 2}, {1995, 10, 29}};
  for (const char* zone : {"EST5EDT,M3.2.0,M11.1.0", "UTC", "JST-9", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
    // Set without tzset: the reader must notice the change itself.
    testkit::SetEnv("TZ", zone);
    for (const day& d : days) {
      // Forwards, then backwards: the hour that a change repeats is reached from either offset.
      for (int step = 0; step < 2 * 24 * 6; ++step) {
        // Steps 0 to 143 climb from 00:00 to 23:50; step 144 repeats 23:50 and step 287 is back at
        // 00:00.
        const int minutes = 10 * (step < 24 * 6 ? step : 2 * 24 * 6 - 1 - step);
        const int hour = minutes / 60, minute = minutes % 60;
        // A DOS date holds the year since 1980 from bit 9, the month from bit 5 and the day below:
        // 2021-03-14 is 41 << 9 | 3 << 5 | 14 = 21102.
        const auto date = static_cast<std::uint16_t>((d.year - 1980) << 9 | d.month << 5 | d.day);
        const auto time = static_cast<std::uint16_t>(hour << 11 | minute << 5);
        // ASSERT stops at the first mismatch, as a wrong offset could otherwise report up to 5760
        // failures, 288 for each of 5 days in 4 zones.
        ASSERT_EQ(dosTime(date, time), viaMktime(d.year, d.month, d.day, hour, minute))
            << zone << " " << d.year << "-" << d.month << "-" << d.day << " " << hour << ":" << minute;
      }
    }
  }
}

TEST_F(LzhTest, Times) {
  auto withExt = [](std::uint8_t kind, base::Bytes body) {
    LzhMember m = StoredMember("T", base::AsBytes("t"), 2);
    // This header time differs from the times in the extended headers, so a test can tell which
    // one was used. The too-short Windows body must leave it standing.
    m.unixTime = 1000000000;
    m.extended.emplace_back(kind, std::move(body));
    return m;
  };
  auto le64 = [](std::uint64_t v) {
    base::Bytes b;
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
  };
  // 2020-02-02 02:02:02 UTC in 100-nanosecond ticks since 1601.
  std::uint64_t ticks2020 = (1580608922ULL * 10000000ULL) + 116444736000000000ULL;
  // The body holds three 8-byte times, and the modification time is the middle one. The 1 and 3
  // around it would give a wrong date if the reader took another slot. A time of 0 or one beyond
  // the representable range gives the zero time.
  auto fileTimes = [&](std::uint64_t lastWrite) { return join({le64(1), le64(lastWrite), le64(3)}); };

  LzhMember dos = StoredMember("T", base::AsBytes("t"), 0);
  dos.dosDate = static_cast<std::uint16_t>((1999 - 1980) << 9 | 12 << 5 | 31);
  dos.dosTime = static_cast<std::uint16_t>(24 << 11);  // hour 24: the next day's midnight
  LzhMember noMonth = StoredMember("T", base::AsBytes("t"), 1);
  // Month 0 is not a date, so the result must be the zero time rather than one rolled back into
  // the previous year.
  noMonth.dosDate = 0;
  LzhMember unixLevel2 = StoredMember("T", base::AsBytes("t"), 2);
  unixLevel2.unixTime = 1700000000;
  LzhMember unixLevel3 = StoredMember("T", base::AsBytes("t"), 3);
  unixLevel3.unixTime = 86400;
  base::Bytes seconds54 = {0x00, 0xE1, 0xF5, 0x05};  // 100,000,000

  struct {
    const char* name;
    LzhMember member;
    base::Time want;
  } cases[] = {
      {"DOS date and time roll over", dos, at(2000, 1, 1, 0, 0, 0)},
      {"DOS date without a month", noMonth, base::Time{}},
      {"level 2 UNIX time", unixLevel2, base::Time(std::chrono::seconds(1700000000))},
      {"level 3 UNIX time", unixLevel3, at(1970, 1, 2, 0, 0, 0)},
      {"extended UNIX time", withExt(0x54, seconds54), base::Time(std::chrono::seconds(100000000))},
      {"Windows time", withExt(0x41, fileTimes(ticks2020)), at(2020, 2, 2, 2, 2, 2)},
      {"Windows time of 1601", withExt(0x41, fileTimes(0)), base::Time{}},
      {"Windows time past what a time holds", withExt(0x41, fileTimes(~0ULL)), base::Time{}},
      {"short Windows time body ignored", withExt(0x41, le64(ticks2020)),
       base::Time(std::chrono::seconds(1000000000))},
  };
  for (const auto& c : cases) {
    // No end mark is needed here, because the end of the data also ends the list.
    auto a = mustOpen(LzhMemberBytes(c.member));
    ASSERT_TRUE(a) << c.name;
    EXPECT_EQ(a->Entries()[0].ModTime, c.want) << c.name;
  }
}

TEST_F(LzhTest, SymbolicLinksAreNotListed) {
  auto withMode = [](const std::string& name, std::vector<std::uint16_t> modes) {
    // The top four bits of a mode give the file type: 0xA1FF is a symbolic link, 0x81A4 a regular
    // file. When a member has several mode headers the last one counts, so RELINKED is dropped and
    // UNLINKED is kept.
    LzhMember m = StoredMember(name, base::AsBytes("target"), 2);
    for (auto mode : modes)
      m.extended.emplace_back(
          0x50, base::Bytes{static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(mode >> 8)});
    return LzhMemberBytes(m);
  };
  auto a =
      mustOpen(join({withMode("LINK", {0xA1FF}), withMode("FILE", {0x81A4}),
                     withMode("RELINKED", {0x81A4, 0xA1FF}), withMode("UNLINKED", {0xA1FF, 0x81A4}), end()}));
  ASSERT_TRUE(a);
  EXPECT_EQ(names(*a), (std::vector<std::string>{"FILE", "UNLINKED"}));
}

TEST_F(LzhTest, SixtyFourBitSizes) {
  auto le64pair = [](std::uint64_t packed, std::uint64_t size) {
    base::Bytes b;
    for (auto v : {packed, size})
      for (int i = 0; i < 8; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
  };
  // Level 1: the packed size from extended header 0x42 is not reduced by the extended headers.
  LzhMember l1 = StoredMember("BIG1", base::AsBytes("hello"), 1);
  l1.extended.emplace_back(0x42, le64pair(5, 5));
  base::Bytes b1 = LzhMemberBytes(l1);
  // Bytes 7 and 11 are the low bytes of the 32-bit packed and original sizes. If the reader still
  // used either, the member would no longer be 5 bytes long.
  b1[7] = b1[11] = 0xEE;  // the 32-bit fields no longer matter
  refreshChecksum(b1, 0);
  // Level 2 with a size past the signed range: negative, refused on reading.
  LzhMember neg = StoredMember("NEG", base::AsBytes("x"), 2);
  // The method decides which check answers. With -lh5- the size 1 << 63, negative as a signed
  // number, is refused as such; the stored member below has its size, -1, compared with its 1
  // packed byte.
  neg.method = "-lh5-";
  neg.extended.emplace_back(0x42, le64pair(1, 1ULL << 63));
  LzhMember negStored = StoredMember("NEG0", base::AsBytes("x"), 2);
  negStored.extended.emplace_back(0x42, le64pair(1, ~0ULL));
  auto a = mustOpen(join({b1, LzhMemberBytes(neg), LzhMemberBytes(negStored), end()}));
  ASSERT_TRUE(a);
  const auto& e = a->Entries();
  EXPECT_EQ(e[0].Size, 5);
  EXPECT_EQ(text(**a->read(e[0])), "hello");
  EXPECT_LT(e[1].Size, 0);
  EXPECT_EQ(a->read(e[1]).error().Message(), "lzh: corrupt archive: NEG: negative size");
  EXPECT_EQ(a->read(e[2]).error().Message(), "lzh: corrupt archive: NEG0 is stored with 1 bytes, not -1");
}

TEST_F(LzhTest, ReadFailures) {
  LzhMember lh3 = StoredMember("OLD.DAT", base::AsBytes("whatever"), 2);
  lh3.method = "-lh3-";
  LzhMember shortStore = StoredMember("SHORT.DAT", base::AsBytes(std::string(100, 'x')), 2);
  shortStore.size = 99;
  LzhMember flipped = StoredMember("FLIP.DAT", base::AsBytes("checked data"), 0);
  // StoredMember has already set the CRC, so changing a packed byte now leaves the two in
  // disagreement.
  flipped.packed[3] ^= 0x01;
  LzhMember garbage = StoredMember("GARBAGE.DAT", base::AsBytes("not a block"), 2);
  garbage.method = "-lh5-";
  garbage.size = 500;
  // One block whose one-symbol tables read no bits: 64 MiB and one byte would come out of 8 bytes.
  test::bitWriter w;
  // The fields are the block's symbol count, then a count of 0 and a lone symbol for each of three
  // tables: code lengths, literals and positions. A table with one symbol needs no code bits, so
  // 'A' can be repeated without further input. That is why the declared size is limited rather
  // than the packed one.
  w.put(0xFFFF, 16).put(0, 5).put(0, 5).put(0, 9).put('A', 9).put(0, 4).put(0, 4);
  LzhMember huge = StoredMember("HUGE.DAT", w.bytes(), 2);
  huge.method = "-lh5-";
  huge.size = static_cast<std::uint64_t>(base::MaxMemberSize) + 1;

  auto a = mustOpen(join({LzhMemberBytes(lh3), LzhMemberBytes(shortStore), LzhMemberBytes(flipped),
                          LzhMemberBytes(garbage), LzhMemberBytes(huge), end()}));
  ASSERT_TRUE(a);
  const auto& e = a->Entries();
  ASSERT_EQ(e.size(), 5u);

  auto unsupported = a->read(e[0]).error();
  EXPECT_EQ(unsupported.Message(), "lzh: method -lh3- is not supported");
  EXPECT_FALSE(base::As(unsupported, UnsupportedError).ok());
  // The method must still be found after a caller has wrapped the error in its own context; an
  // error of another kind gives nullopt.
  EXPECT_EQ(UnsupportedMethod(base::Wrap(unsupported, "open OLD.DAT")), "-lh3-");
  EXPECT_FALSE(base::Is(unsupported, ErrCorrupt));
  EXPECT_EQ(UnsupportedMethod(ErrCorrupt), std::nullopt);

  auto stored = a->read(e[1]).error();
  EXPECT_EQ(stored.Message(), "lzh: corrupt archive: SHORT.DAT is stored with 100 bytes, not 99");
  EXPECT_TRUE(base::Is(stored, ErrCorrupt));

  auto crc = a->read(e[2]).error();
  EXPECT_EQ(crc.Message(), "lzh: CRC mismatch: FLIP.DAT");
  EXPECT_TRUE(base::Is(crc, ErrChecksum));

  auto bad = a->read(e[3]).error();
  EXPECT_TRUE(base::Is(bad, ErrCorrupt));
  EXPECT_TRUE(bad.Message().starts_with("lzh: corrupt archive: GARBAGE.DAT: ")) << bad.Message();

  EXPECT_EQ(a->read(e[4]).error().Message(),
            "lzh: corrupt archive: HUGE.DAT declares 67108865 bytes, more than the 67108864 allowed");
}

TEST_F(LzhTest, DecodedMembersShareOneBudget) {
  // Each member decodes to the largest size allowed, 67108864 bytes, so four of them come to
  // exactly the budget of 268435456 and a fifth cannot fit.
  const LzhMember big = testkit::SpacesMember("BIG0.DAT", base::MaxMemberSize);
  auto named = [&](std::string name) {
    LzhMember m = big;
    m.name = std::move(name);
    return LzhMemberBytes(m);
  };
  LzhMember broken = big;
  broken.name = "BROKEN.DAT";
  // The data still decodes in full, so the failure comes at the CRC check, after the member has
  // taken its share of the budget.
  broken.crc ^= 1;
  auto a = mustOpen(join({LzhMemberBytes(broken), named("BIG0.DAT"), named("BIG1.DAT"), named("BIG2.DAT"),
                          named("BIG3.DAT"), named("BIG4.DAT"), end()}));
  ASSERT_TRUE(a);
  const auto& e = a->Entries();
  // A member that fails after decoding gives its share back.
  EXPECT_TRUE(base::Is(a->read(e[0]).error(), ErrChecksum));
  // The four fit only if BROKEN.DAT's share was returned; otherwise BIG3.DAT would be the fifth
  // and be refused. They also show that reaching the budget exactly is allowed.
  for (size_t i = 1; i <= 4; ++i) {
    auto got = a->read(e[i]);
    ASSERT_TRUE(got) << e[i].Name << ": " << got.error().Message();
    EXPECT_EQ((*got)->size(), static_cast<size_t>(base::MaxMemberSize));
    EXPECT_EQ((**got)[12345], ' ');
  }
  auto refused = a->read(e[5]);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(base::Is(refused.error(), ErrCorrupt));
  EXPECT_EQ(refused.error().Message(),
            "lzh: corrupt archive: BIG4.DAT would take the decoded members past 268435456 bytes");
  EXPECT_TRUE(a->read(e[1]));  // what is held stays readable
}

TEST_F(LzhTest, DecodesOnceAndKeepsTheAnswer) {
  LzhMember flipped = StoredMember("FLIP.DAT", base::AsBytes("checked data"), 2);
  flipped.packed[0] ^= 0x40;
  auto a = mustOpen(join({stored("GOOD.DAT", "good data", 2), LzhMemberBytes(flipped), end()}));
  ASSERT_TRUE(a);
  const auto& e = a->Entries();
  // The second read is compared by pointer, since equal contents alone would not show that the
  // first result was reused.
  auto first = a->read(e[0]), again = a->read(e[0]);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(first->get(), again->get());  // the same bytes, not a second decoding
  auto fail = a->read(e[1]), failAgain = a->read(e[1]);
  ASSERT_FALSE(fail);
  ASSERT_FALSE(failAgain);
  // Failures are kept too: the same error identity comes back, where a new decoding could give an
  // equal message from a different error.
  EXPECT_TRUE(fail.error().SameIdentity(failAgain.error()));
  EXPECT_EQ(failAgain.error().Message(), "lzh: CRC mismatch: FLIP.DAT");
}

}  // namespace
}  // namespace lzh
