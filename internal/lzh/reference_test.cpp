// Archives made by other archivers (scripts/make_lzh_fixtures.sh): every member decodes to its original,
// and to what lhasa, a third decoder, extracts.

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "internal/base/fold.h"
#include "internal/lzh/lzh.h"
#include "internal/testkit/testkit.h"

namespace lzh {
namespace {

// The manifest's rows, grouped by archive, drive two of the tests: one checks each listed member's
// method, level, size and SHA-256, the other unpacks the same archives with the lhasa command and
// compares the files byte for byte. The remaining test reads one long -lh1- member by itself.
// Paths are relative, so the tests must run in the directory that holds testdata.
struct original {
  std::string name, method;
  int level = 0;
  std::int64_t size = 0;
  std::string sha256;
};

// A line that does not give all six fields, split at white space, is skipped, and a file that
// cannot be opened gives an empty map.
std::map<std::string, std::vector<original>> manifest() {
  std::map<std::string, std::vector<original>> out;
  std::ifstream in("testdata/manifest.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string archive;
    original o;
    if (f >> archive >> o.name >> o.method >> o.level >> o.size >> o.sha256) out[archive].push_back(o);
  }
  return out;
}

std::string sha256(const base::Bytes& b) {
  unsigned char d[SHA256_DIGEST_LENGTH];
  SHA256(b.data(), b.size(), d);
  std::string hex;
  // High four bits first, in lower case, so 0x3f adds "3f"; the result is compared as text with
  // the manifest's digest.
  for (unsigned char c : d) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  return hex;
}

TEST(References, EveryMemberDecodesToItsOriginal) {
  auto m = manifest();
  ASSERT_GE(m.size(), 20u) << "testdata/manifest.txt is missing or short";
  std::map<std::string, int> methods;
  for (const auto& [file, originals] : m) {
    SCOPED_TRACE(file);
    auto a = Open(testkit::ReadFile("testdata/" + file));
    ASSERT_TRUE(a) << a.error().Message();
    // The pointers lead into the archive's own list, so they hold only while a lives.
    std::map<std::string, const Entry*> byName;
    for (const auto& e : (*a)->Entries())
      if (!e.Dir) byName[e.Name] = &e;
    // With the look-ups below, equal counts also rule out a file that the manifest does not list.
    EXPECT_EQ(byName.size(), originals.size());
    auto fs = (*a)->FS();
    for (const auto& o : originals) {
      SCOPED_TRACE(o.name);
      auto it = byName.find(o.name);
      ASSERT_NE(it, byName.end());
      const Entry& e = *it->second;
      EXPECT_EQ(e.Method, o.method);
      EXPECT_EQ(e.Level, o.level);
      EXPECT_EQ(e.Size, o.size);
      auto bytes = fs->ReadFile(o.name);
      ASSERT_TRUE(bytes) << bytes.error().Message();
      EXPECT_EQ(sha256(*bytes), o.sha256);
      ++methods[e.Method + " level " + std::to_string(e.Level)];
    }
  }
  // Indexing the map gives 0 for a kind that was never counted, so losing the last fixture of a
  // method and level fails here.
  for (const char* kind :
       {"-lh0- level 0", "-lh0- level 1", "-lh0- level 2", "-lh0- level 3", "-lh1- level 0", "-lh1- level 2",
        "-lh1- level 3", "-lh4- level 1", "-lh4- level 3", "-lh5- level 0", "-lh5- level 2", "-lh6- level 1",
        "-lh7- level 2", "-lh7- level 3"})
    EXPECT_GT(methods[kind], 0) << kind;
}

TEST(References, LongAdaptiveMemberPassesSeveralRebuilds) {
  // 90,000 bytes in which no three repeat within the window: 90,000 literals, past the rebuilds after
  // symbol 32,454 and again each time the root's count comes back to 32,768.
  auto a = Open(testkit::ReadFile("testdata/jlib_l2_lh1_long.lzh"));
  ASSERT_TRUE(a) << a.error().Message();
  const Entry& e = (*a)->Entries().at(0);
  EXPECT_EQ(e.Method, "-lh1-");
  EXPECT_EQ(e.Size, 90000);
  auto bytes = (*a)->read(e);
  // By its contract read checks the size and CRC-16, so success alone vouches for the bytes.
  ASSERT_TRUE(bytes) << bytes.error().Message();
}

TEST(References, LhasaExtractsTheSameBytes) {
  if (std::system("command -v lhasa >/dev/null 2>&1") != 0)
    FAIL() << "lhasa is missing (scripts/setup installs it)";
  for (const auto& [file, originals] : manifest()) {
    SCOPED_TRACE(file);
    testkit::TempDir dir;
    // The command changes directory before lhasa opens the archive, so a relative path would no
    // longer lead to it.
    std::string archive = std::filesystem::absolute("testdata/" + file).string();
    std::string cmd = "cd '" + dir.path() + "' && lhasa xqf '" + archive + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    auto a = Open(testkit::ReadFile(archive));
    ASSERT_TRUE(a);
    auto fs = (*a)->FS();
    int files = 0;
    for (const auto& p : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (!p.is_regular_file()) continue;
      ++files;
      // Gives "/" separators and UTF-8, the form that entry names have.
      std::u8string u = std::filesystem::relative(p.path(), dir.path()).generic_u8string();
      std::string rel(u.begin(), u.end());
      // lhasa may change the letter case of level-0 names.
      const Entry* match = nullptr;
      for (const auto& e : (*a)->Entries())
        if (!e.Dir && base::EqualFold(e.Name, rel)) match = &e;
      ASSERT_NE(match, nullptr) << rel;
      auto ours = fs->ReadFile(match->Name);
      ASSERT_TRUE(ours) << ours.error().Message();
      EXPECT_EQ(*ours, testkit::ReadFile(p.path().string())) << rel;
    }
    // The loop starts from what lhasa wrote, so only this count notices a member that it left out.
    EXPECT_EQ(files, static_cast<int>(originals.size()));
  }
}

}  // namespace
}  // namespace lzh
