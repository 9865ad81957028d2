/*
 * Builds small archives in memory, opens them and checks the file view they yield: names, times,
 * sizes, listings, reads and the exact error texts. Each test passes its members through the
 * helpers, which join them into one archive and turn every listing or read into plain strings,
 * errors included. Member order matters in these tests, because folder times and name clashes are
 * settled by which member comes first or last.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "internal/lzh/lzh.h"
#include "internal/testkit/lzh_writer.h"

namespace lzh {
namespace {

using testkit::LzhMember;
using testkit::LzhMemberBytes;
using testkit::StoredMember;

// A member at level 2 with a UNIX time, a file or (method -lhd-) a folder.
base::Bytes member(const std::string& name, std::string_view data, std::uint32_t time, bool dir = false) {
  LzhMember m = StoredMember(name, base::AsBytes(data), 2);
  m.unixTime = time;
  if (dir) m.method = "-lhd-";
  return LzhMemberBytes(m);
}

// The zero byte after the last member ends the archive. The local archive handle goes away on
// return, but the view stays usable because FS() gives it a shared pointer of its own.
base::ViewPtr view(std::initializer_list<base::Bytes> members) {
  base::Bytes data;
  for (const auto& m : members) data.insert(data.end(), m.begin(), m.end());
  data.push_back(0);
  auto a = Open(std::move(data));
  EXPECT_TRUE(a) << a.error().Message();
  return (*a)->FS();
}

base::Time t(std::uint32_t s) { return base::Time(std::chrono::seconds(s)); }

// A failure becomes a single "error: ..." entry, so that one comparison covers both outcomes.
// Entries keep the order ReadDir gave them, which the byte-order test relies on.
std::vector<std::string> listing(const base::ViewPtr& v, std::string_view dir) {
  auto entries = v->ReadDir(dir);
  if (!entries) return {"error: " + entries.error().Message()};
  std::vector<std::string> out;
  for (const auto& e : *entries) out.push_back(e.name + (e.IsDir() ? "/" : ""));
  return out;
}

std::string read(const base::ViewPtr& v, std::string_view name) {
  auto b = v->ReadFile(name);
  if (!b) return "error: " + b.error().Message();
  return std::string(b->begin(), b->end());
}

using names = std::vector<std::string>;

TEST(LzhView, ImpliedFoldersTakeTheTimeOfTheFirstMemberThatMakesThem) {
  // MAP.DAT comes first and creates both GAME and GAME/DATA with its time, 1000. Neither GAME's
  // own header (5000) nor RPG.EXE (2000) may change that afterwards, while SAVE has only its own
  // header and keeps 3000.
  auto v = view({member("GAME/DATA/MAP.DAT", "map", 1000), member("GAME", "", 5000, true),
                 member("GAME/RPG.EXE", "exe", 2000), member("SAVE", "", 3000, true)});
  EXPECT_EQ(listing(v, "."), (names{"GAME/", "SAVE/"}));
  EXPECT_EQ(listing(v, "GAME"), (names{"DATA/", "RPG.EXE"}));
  EXPECT_EQ(listing(v, "GAME/DATA"), names{"MAP.DAT"});
  EXPECT_EQ(v->Stat("GAME")->modTime, t(1000));
  EXPECT_EQ(v->Stat("GAME/DATA")->modTime, t(1000));
  EXPECT_EQ(v->Stat("SAVE")->modTime, t(3000));
  // A listing carries the same information as Stat.
  auto entries = v->ReadDir("GAME");
  ASSERT_TRUE(entries);
  EXPECT_EQ((*entries)[0].info.modTime, t(1000));
  EXPECT_EQ((*entries)[1].info.size, 3);
  EXPECT_EQ(read(v, "GAME/DATA/MAP.DAT"), "map");
}

TEST(LzhView, NameClashes) {
  {
    // A file A, then a file A/B.TXT: A stays a file and A/B.TXT is left out.
    auto v = view({member("A", "file a", 1), member("A/B.TXT", "b", 2)});
    EXPECT_EQ(read(v, "A"), "file a");
    EXPECT_EQ(read(v, "A/B.TXT"), "error: open A/B.TXT: file does not exist");
    EXPECT_EQ(listing(v, "."), names{"A"});
  }
  {
    // A folder A, then a file A: the file is left out.
    auto v = view({member("A", "", 1, true), member("A", "file a", 2)});
    EXPECT_TRUE(v->Stat("A")->IsDir());
    // The folder error names "read" where a missing file names "open": it comes from the tree's
    // look-up, before any member is decoded, and is passed on unchanged.
    EXPECT_EQ(read(v, "A"), "error: read A: is a directory");
  }
  {
    // A file A, then A/B/C.TXT: A/B exists below the file but no listing shows it.
    auto v = view({member("A", "file a", 1), member("A/B/C.TXT", "c", 2)});
    EXPECT_EQ(read(v, "A"), "file a");
    EXPECT_EQ(listing(v, "A/B"), names{"C.TXT"});
    EXPECT_EQ(read(v, "A/B/C.TXT"), "c");
    EXPECT_EQ(listing(v, "."), names{"A"});
    EXPECT_EQ(listing(v, "A"), names{"error: readdir A: not a directory"});
  }
  {
    // The later of two members with one name is the file, in the listing too.
    auto v = view({member("DUP", "first", 1), member("DUP", "second!", 2)});
    EXPECT_EQ(read(v, "DUP"), "second!");
    auto entries = v->ReadDir(".");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    // 7 is the length of "second!"; the first member would give 5. Size and content must come from
    // the same member.
    EXPECT_EQ((*entries)[0].info.size, 7);
  }
}

TEST(LzhView, ListingsAreInByteOrder) {
  auto v = view({member("b", "", 1), member("Z", "", 1), member("a/x", "", 1), member("B", "", 1),
                 member("\xC3\xA9", "", 1), member("_", "", 1)});
  // Bytes compare as unsigned: B (0x42), Z (0x5A), _ (0x5F), a (0x61), b (0x62), then 0xC3. Signed
  // comparison would put the last name first, and ignoring case would bring B and b together.
  EXPECT_EQ(listing(v, "."), (names{"B", "Z", "_", "a/", "b", "\xC3\xA9"}));
}

TEST(LzhView, PathErrors) {
  auto v = view({member("GAME/DATA/MAP.DAT", "map", 1)});
  // Malformed names are invalid arguments even where a cleaned-up form would exist; well-formed
  // names that lead nowhere do not exist. Folder errors carry only the last element, so GAME/DATA
  // is reported as DATA.
  struct {
    const char* name;
    std::string want;
  } reads[] = {
      {"/GAME", "error: open /GAME: invalid argument"},
      {"GAME/", "error: open GAME/: invalid argument"},
      {"GAME//DATA", "error: open GAME//DATA: invalid argument"},
      {"GAME/../GAME", "error: open GAME/../GAME: invalid argument"},
      {"MISSING.DAT", "error: open MISSING.DAT: file does not exist"},
      {"GAME/DATA/MAP.DAT/X", "error: open GAME/DATA/MAP.DAT/X: file does not exist"},
      {"GAME/DATA", "error: read DATA: is a directory"},
      {".", "error: read .: is a directory"},
  };
  for (const auto& c : reads) EXPECT_EQ(read(v, c.name), c.want) << c.name;

  auto missing = v->Stat("NOPE");
  ASSERT_FALSE(missing);
  EXPECT_TRUE(base::Is(missing.error(), base::ErrNotExist));
  EXPECT_TRUE(base::Is(v->ReadDir("NOPE").error(), base::ErrNotExist));
  EXPECT_TRUE(base::Is(v->ReadDir("a\\b").error(), base::ErrInvalid));
  EXPECT_TRUE(base::Is(v->Stat("").error(), base::ErrInvalid));
}

TEST(LzhView, Stat) {
  auto v = view({member("GAME/RPG.EXE", "12345", 77)});
  auto f = v->Stat("GAME/RPG.EXE");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->name, "RPG.EXE");
  EXPECT_EQ(f->size, 5);
  EXPECT_EQ(f->perm, 0444u);
  EXPECT_EQ(f->modTime, t(77));
  EXPECT_TRUE(f->IsRegular());
  auto top = v->Stat(".");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->name, ".");
  // No member gives the root a time, so it keeps the default one, although GAME below it is
  // implied by a member with time 77.
  EXPECT_EQ(top->modTime, base::Time{});
  EXPECT_EQ(top->perm, 0555u);
  EXPECT_TRUE(top->IsDir());
  auto dir = v->Stat("GAME");
  ASSERT_TRUE(dir);
  EXPECT_EQ(dir->name, "GAME");
  EXPECT_EQ(dir->size, 0);
}

TEST(LzhView, DecodingFailuresAreThePathErrorsCause) {
  LzhMember flipped = StoredMember("GAME/BAD.DAT", base::AsBytes("some data"), 2);
  // A stored member's packed bytes are its data, so this turns the "m" of "some" (0x6D) into "}"
  // (0x7D). The length still fits and only the checksum can tell.
  flipped.packed[2] ^= 0x10;
  LzhMember lh3 = StoredMember("GAME/OLD.DAT", base::AsBytes("some data"), 2);
  lh3.method = "-lh3-";
  auto v = view({LzhMemberBytes(flipped), LzhMemberBytes(lh3)});
  // The second read must fail like the first: a failed decode may leave nothing behind that a
  // later read would return as good data.
  for (int i = 0; i < 2; ++i) {
    auto bad = v->ReadFile("GAME/BAD.DAT");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().Message(), "open GAME/BAD.DAT: lzh: CRC mismatch: GAME/BAD.DAT");
    EXPECT_TRUE(base::Is(bad.error(), ErrChecksum));
  }
  auto old = v->ReadFile("GAME/OLD.DAT");
  ASSERT_FALSE(old);
  EXPECT_EQ(old.error().Message(), "open GAME/OLD.DAT: lzh: method -lh3- is not supported");
  EXPECT_EQ(UnsupportedMethod(old.error()), "-lh3-");
  // Stat answers from the header without decoding.
  EXPECT_TRUE(v->Stat("GAME/BAD.DAT"));
}

TEST(LzhView, DeepNamesStayCheap) {
  // A level-3 header may carry a name of any length; every element costs the same.
  std::string deep;
  // This makes 20,000 nested folders and a name of 40,001 bytes. Keeping the full path for each
  // folder would take about 400 MB, since the prefixes average 20,000 bytes.
  for (int i = 0; i < 20000; ++i) deep += "d/";
  deep += "F";
  LzhMember m = StoredMember("X", base::AsBytes("deep"), 3);
  m.name = deep;
  auto v = view({LzhMemberBytes(m)});
  EXPECT_EQ(read(v, deep), "deep");
  EXPECT_EQ(listing(v, "d/d/d"), names{"d/"});
}

TEST(LzhView, KeepsTheArchiveAlive) {
  base::ViewPtr v;
  {
    // The archive handle ends with this block, so the read below works only if the view itself
    // keeps the archive and its bytes.
    base::Bytes data = member("A.TXT", "alive", 1);
    data.push_back(0);
    auto a = Open(std::move(data));
    ASSERT_TRUE(a);
    v = (*a)->FS();
  }
  EXPECT_EQ(read(v, "A.TXT"), "alive");
}

}  // namespace
}  // namespace lzh
