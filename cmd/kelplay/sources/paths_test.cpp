/*
 * Checks the path functions on literal paths with the style passed explicitly, so that both rule
 * sets run on one platform. Cleaning is driven by tables, with the input printed when a case
 * fails; the other functions are checked call by call.
 */
#include "cmd/kelplay/sources/paths.h"

#include <gtest/gtest.h>

namespace kelplay {
namespace {

TEST(Paths, CleanPosix) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"a//b/./c", "a/b/c"}, {"a/../b", "b"},       {"work/", "work"}, {"", "."},  {"./", "."},
      {"../a", "../a"},      {"a/../../b", "../b"}, {"/../a", "/a"},   {"/", "/"}, {"//x//", "/x"},
      {"a/b/..", "a"},       {"a\\b", "a\\b"},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanPath(c.in, PathStyle::Posix), c.want) << c.in;
}

TEST(Paths, CleanWindows) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"a//b/./c", "a\\b\\c"},
      {"C:/games//Quest\\..\\Other", "C:\\games\\Other"},
      {"C:", "C:."},
      {"C:\\", "C:\\"},
      {"\\\\host\\share\\x\\..", "\\\\host\\share\\"},
      {"work/", "work"},
      // A relative path stays relative, however its first element reads.
      {"a\\..\\c:\\x", ".\\c:\\x"},
      {".\\c:", ".\\c:"},
      {".\\d:.\\d:mm", ".\\d:.\\d:mm"},
      {"C:c:x", "C:c:x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cleanPath(c.in, PathStyle::Windows), c.want) << c.in;
    // A cleaned path must pass a second cleaning unchanged: ".\c:\x" loses its "." in the pass and
    // has to get it back.
    EXPECT_EQ(cleanPath(c.want, PathStyle::Windows), c.want) << c.in;
  }
  // The join makes "a\..\c:\x", whose ".." removes "a" and leaves a first element that reads as a
  // drive.
  EXPECT_EQ(joinPath("a", "..\\c:\\x", PathStyle::Windows), ".\\c:\\x");
}

TEST(Paths, NamesOfBothStyles) {
  EXPECT_EQ(baseName("/works/Quest.lzh/", PathStyle::Posix), "Quest.lzh");
  EXPECT_EQ(baseName("", PathStyle::Posix), ".");
  EXPECT_EQ(baseName("///", PathStyle::Posix), "/");
  EXPECT_EQ(baseName("C:\\works\\Quest.lzh", PathStyle::Windows), "Quest.lzh");
  EXPECT_EQ(baseName("C:Quest.lzh", PathStyle::Windows), "Quest.lzh");
  // Under POSIX rules the backslash and the colon are ordinary characters, so the whole text is
  // one element.
  EXPECT_EQ(baseName("C:\\works\\Quest.lzh", PathStyle::Posix), "C:\\works\\Quest.lzh");
  EXPECT_EQ(extName("a.b/Quest.Ex.lzh", PathStyle::Posix), ".lzh");
  // The dot in "a.b" belongs to an earlier element; the search stops at the separator.
  EXPECT_EQ(extName("a.b/Quest", PathStyle::Posix), "");
  EXPECT_EQ(dirName("C:\\works\\Quest.lzh", PathStyle::Windows), "C:\\works");
  EXPECT_EQ(dirName("Quest.lzh", PathStyle::Posix), ".");
  EXPECT_EQ(joinPath("C:\\works", "Quest", PathStyle::Windows), "C:\\works\\Quest");
  EXPECT_EQ(joinPath("/works", "", PathStyle::Posix), "/works");
  EXPECT_EQ(joinPath(".", "Quest", PathStyle::Posix), "Quest");
}

}  // namespace
}  // namespace kelplay
