/*
 * Tests the recent list as pure list handling and against real files in temporary folders.
 * Failures are brought about by replacing the file operations for a scope with ScopedFileOps, or
 * by putting something other than a plain file at the path. Most tests compare both the exact
 * bytes left on disk and the whole error text, so an extra line or a message given twice fails
 * them too.
 */
#include "cmd/kelplay/launcher/recent.h"

#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "internal/base/files.h"
#include "internal/testkit/no_locks.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

// The bytes as they are, so that line ends are compared as well.
std::string fileText(const std::string& path) {
  base::Bytes b = testkit::ReadFile(path);
  return std::string(b.begin(), b.end());
}

TEST(RecentFile, ReadingIsLenient) {
  testkit::TempDir dir;
  // Mixes both kinds of line end, blank lines, spaces around a path, a doubled slash and a repeat
  // in other letter case. Three works come out of it: A, B and C.
  std::string text = "/works/A\r\n\n  /works//B/ \r\n/WORKS/a\r\n\r\n/works/./C\n";
  for (int i = 0; i < 40; ++i) text += "/more/W" + std::to_string(i) + "\r\n";
  testkit::WriteFile(dir.path(), "recent.txt", text);
  std::ostringstream errors;
  std::vector<std::string> list = loadRecent(dir.Path("recent.txt"), errors);
  ASSERT_EQ(list.size(), 30u);
  using testkit::NativePath;
  EXPECT_EQ(std::vector<std::string>(list.begin(), list.begin() + 4),
            (std::vector<std::string>{NativePath("/works/A"), NativePath("/works/B"), NativePath("/works/C"),
                                      NativePath("/more/W0")}))
      << "cleaned, and /WORKS/a names /works/A";
  // A, B and C leave room for 27 of the 40 paths that follow, which are W0 to W26.
  EXPECT_EQ(list.back(), NativePath("/more/W26"));
  EXPECT_EQ(errors.str(), "");

  EXPECT_TRUE(loadRecent(dir.Path("none.txt"), errors).empty());
  EXPECT_TRUE(loadRecent("", errors).empty());
  EXPECT_EQ(errors.str(), "") << "a missing file is no failure";
  // A folder at the path is a failure that is printed, yet loadRecent still answers with an empty
  // list.
  EXPECT_TRUE(loadRecent(dir.path(), errors).empty());
  EXPECT_NE(errors.str().find(dir.path()), std::string::npos) << "a folder is no recent file";
}

TEST(RecentFile, TheNewestComesFirstAndTheOldestGoes) {
  std::vector<std::string> list;
  using testkit::NativePath;
  // Each call puts its path on top, so the list ends up running from 29 down to 0.
  for (int i = 0; i < 30; ++i) list = addRecent(list, "/w/" + std::to_string(i));
  ASSERT_EQ(list.size(), 30u);
  EXPECT_EQ(list.front(), NativePath("/w/29"));
  EXPECT_EQ(list.back(), NativePath("/w/0"));

  // This names the listed /w/10 in other letter case and with a slash at the end. The old entry
  // goes, the new spelling takes the top, and /w/0 keeps its place at the end.
  std::vector<std::string> again = addRecent(list, "/W/10/");
  ASSERT_EQ(again.size(), 30u) << "no duplicate";
  EXPECT_EQ(again.front(), NativePath("/W/10"));
  EXPECT_EQ(again[1], NativePath("/w/29"));
  EXPECT_EQ(again.back(), NativePath("/w/0"));

  // A work not yet listed makes 31, so /w/0 drops out.
  std::vector<std::string> pushed = addRecent(list, "/w/30");
  ASSERT_EQ(pushed.size(), 30u);
  EXPECT_EQ(pushed.front(), NativePath("/w/30"));
  EXPECT_EQ(pushed.back(), NativePath("/w/1")) << "the oldest is pushed out";
}

TEST(RecentFile, WrittenAsLinesEachEnded) {
  testkit::TempDir dir;
  const std::string path = dir.Path("deep/Kelplay/recent.txt");
  std::ostringstream errors;
  // Neither deep nor deep/Kelplay exists yet; saving makes both. The paths are written just as
  // given, since cleaning them is the work of addRecent.
  saveRecent(path, {"/w/B", "/w/A"}, errors);
  EXPECT_EQ(fileText(path), "/w/B\n/w/A\n");
  saveRecent(path, {"/w/C"}, errors);
  EXPECT_EQ(fileText(path), "/w/C\n") << "the old content is replaced";
  EXPECT_EQ(errors.str(), "");
  // An empty path stands for an unknown settings folder: nothing is written and nothing printed.
  saveRecent("", {"/w/C"}, errors);
  EXPECT_EQ(errors.str(), "");
}

// File operations that fail at a chosen step and pass on to the real ones otherwise, so the steps
// before the failure really happen.
struct failingOps final : base::FileOps {
  bool failMkdir = false, failWrite = false;
  base::Status MkdirAll(const std::string& path) override {
    if (failMkdir) return base::Error::New("mkdir " + path + ": no room");
    return FileOps::MkdirAll(path);
  }
  base::Status Write(int fd, base::ByteView data) override {
    if (failWrite) return base::Error::New("write: no room");
    return FileOps::Write(fd, data);
  }
};

TEST(RecentFile, EachFailureIsOneLine) {
  testkit::TempDir dir;
  const std::string path = dir.Path("Kelplay/recent.txt");
  // The first round fails at making the folder, the second gets past that and fails at writing the
  // contents.
  for (bool mkdir : {true, false}) {
    failingOps ops;
    ops.failMkdir = mkdir;
    ops.failWrite = !mkdir;
    base::ScopedFileOps scoped(&ops);
    std::ostringstream errors;
    saveRecent(path, {"/w/A"}, errors);
    // Named by the file being written, not its temporary.
    const std::string want = mkdir ? "write " + path + ": mkdir " + dir.Path("Kelplay") + ": no room\n"
                                   : "write " + path + ": write: no room\n";
    // The whole text is compared, so a second line about the same failure would be noticed.
    EXPECT_EQ(errors.str(), want);
  }
}

TEST(RecentFile, AFailedWriteKeepsThePreviousList) {
  testkit::TempDir dir;
  const std::string path = dir.Path("recent.txt");
  testkit::WriteFile(dir.path(), "recent.txt", "/w/old\n");
  failingOps ops;
  ops.failWrite = true;
  base::ScopedFileOps scoped(&ops);
  std::ostringstream errors;
  saveRecent(path, {"/w/new", "/w/old"}, errors);
  EXPECT_EQ(errors.str(), "write " + path + ": write: no room\n");
  // The write failed before the new contents could take the place of the old, so the file still
  // holds its one earlier line.
  EXPECT_EQ(fileText(path), "/w/old\n");
}

// A list that is there but cannot be read (no permission, an I/O error) is never written over with the
// one new entry; one that was read, or is missing, takes it.
TEST(RecentFile, AListThatCannotBeReadIsLeftAlone) {
  // Only reading fails here. Writing still works, so a list wrongly saved over the old one would
  // show in the file.
  struct unreadable final : base::FileOps {
    base::Result<base::Bytes> Read(const std::string& path, std::int64_t) override {
      return base::PathError("open", path, base::Error::New("permission denied"));
    }
  };
  testkit::TempDir dir;
  const std::string path = dir.Path("recent.txt");
  testkit::WriteFile(dir.path(), "recent.txt", "/w/old\n/w/older\n");
  {
    unreadable ops;
    base::ScopedFileOps scoped(&ops);
    std::ostringstream errors;
    rememberRecent(path, "/w/new", errors);
    EXPECT_EQ(errors.str(), "open " + path + ": permission denied\n") << "said once";
  }
  // The scope above has ended, so the calls from here on use the real file operations again.
  EXPECT_EQ(fileText(path), "/w/old\n/w/older\n");

  std::ostringstream errors;
  rememberRecent(path, "/w/new", errors);
  // Once it can be read, the same file takes the new entry and keeps both old ones below it.
  EXPECT_EQ(fileText(path), testkit::NativePath("/w/new\n/w/old\n/w/older\n"));
  // Neither this file nor its folder exists; that counts as an empty list, and both are made.
  rememberRecent(dir.Path("Kelplay/recent.txt"), "/w/new", errors);
  EXPECT_EQ(fileText(dir.Path("Kelplay/recent.txt")), testkit::NativePath("/w/new\n"));
  EXPECT_EQ(errors.str(), "");
}

#ifndef _WIN32
// A list that is there and could not be opened is someone's file, or ours out of reach: it stays. One that
// was read and refused (larger than any list of ours) holds no list to keep: the new entry replaces it, and
// the refusal is said once, not at every start.
TEST(RecentFile, AListThatCouldNotBeOpenedStaysAndARefusedOneIsReplaced) {
  // Each case puts something at the path with make, then states how the message ends and whether
  // the new entry may take its place.
  struct {
    const char* what;
    std::function<void(const std::string&)> make;
    std::string said;  // after the path
    bool replaced;
  } cases[] = {
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, ": not a regular file",
       false},
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); }, ": not a regular file",
       false},
      {"over the bound",
       [](const std::string& p) {
         // The loop stops at the first size above the bound: 149797 lines of 7 bytes are 1048579,
         // 3 more than allowed.
         std::string big;
         while (big.size() <= static_cast<std::size_t>(maxRecentFileSize)) big += "/w/old\n";
         testkit::WriteFile(std::filesystem::path(p).parent_path().string(), "recent.txt", big);
       },
       ": file larger than 1048576 bytes", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    const std::string path = dir.Path("recent.txt");
    c.make(path);
    // symlink_status looks at the path itself and does not follow a link, so a regular file put in
    // place of the FIFO or folder would show as a changed type.
    const auto type = std::filesystem::symlink_status(path).type();
    std::ostringstream errors;
    rememberRecent(path, "/w/new", errors);
    // The first word of the message tells how far the reading came: the large file was opened and
    // then refused, the others were not opened as files.
    const std::string opened = c.replaced ? "read " : "open ";
    EXPECT_EQ(errors.str(), opened + path + c.said + "\n");
    if (!c.replaced) {
      EXPECT_EQ(std::filesystem::symlink_status(path).type(), type) << "left as it was";
      continue;
    }
    // Not compared with EXPECT_EQ: a failure would print the megabyte.
    EXPECT_TRUE(fileText(path) == "/w/new\n") << "replaced by the one new entry";
    // The file is small by now, so this call finds a list in it and puts the second entry above
    // the first.
    rememberRecent(path, "/w/newer", errors);
    EXPECT_TRUE(fileText(path) == "/w/newer\n/w/new\n");
    EXPECT_EQ(loadRecent(path, errors), (std::vector<std::string>{"/w/newer", "/w/new"}));
    // The text has not grown since the first call, so the later calls printed nothing.
    EXPECT_EQ(errors.str(), opened + path + c.said + "\n") << "said once";
  }
}

TEST(RecentFile, NeitherAFifoNorALinkIsWrittenThrough) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "elsewhere.txt", "someone's file\n");
  struct {
    const char* what;
    // Each case has a folder of its own, because the file has to be named recent.txt in both.
    std::string folder;
  } cases[] = {{"fifo", dir.Path("fifo")}, {"link", dir.Path("link")}};
  std::filesystem::create_directory(dir.Path("fifo"));
  std::filesystem::create_directory(dir.Path("link"));
  ASSERT_EQ(::mkfifo(dir.Path("fifo/recent.txt").c_str(), 0644), 0);
  std::filesystem::create_symlink(dir.Path("elsewhere.txt"), dir.Path("link/recent.txt"));
  // A reader keeps a writer that opens the FIFO from waiting, so that a fault shows as a failure.
  const int reader = ::open(dir.Path("fifo/recent.txt").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = base::JoinPath(c.folder, "recent.txt");
    std::ostringstream errors;
    saveRecent(path, {"/w/A"}, errors);
    // Both are refused with the same message, the link as well, though it leads to a regular file.
    EXPECT_EQ(errors.str(), "write " + path + ": not a regular file\n");
  }
  char byte;
  // The reader does not block: read gives 0 when no writer has the FIFO open and -1 when one has
  // but sent nothing. A result of 1 would mean that a byte arrived.
  EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing went into the FIFO";
  ::close(reader);
  EXPECT_TRUE(std::filesystem::is_fifo(dir.Path("fifo/recent.txt")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link/recent.txt")));
  // Writing through the link would have changed this file.
  EXPECT_EQ(fileText(dir.Path("elsewhere.txt")), "someone's file\n");
}
#endif

TEST(RecentFile, WrittenWhereTheFileSystemHasNoLocks) {
  // Goes through each answer that the test kit lists for a file system without locks; every one
  // must let both saves through silently.
  for (const testkit::LockAnswer& answer : testkit::NoLockAnswers()) {
    SCOPED_TRACE(answer.name);
    testkit::TempDir dir;
    const std::string path = dir.Path("Kelplay/recent.txt");
    testkit::NoLocksOps ops(answer.code);
    base::ScopedFileOps scoped(&ops);
    std::ostringstream errors;
    rememberRecent(path, "/w/A", errors);
    rememberRecent(path, "/w/B", errors);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(fileText(path), testkit::NativePath("/w/B\n/w/A\n"));
    // Without this count the test would also pass if no lock were ever asked for.
    EXPECT_GE(ops.locks, 2);
  }
}

TEST(RecentFile, APathReadsBackAsItselfOrIsLeftOut) {
  testkit::TempDir dir;
  const std::string path = dir.Path("recent.txt");
  using testkit::NativePath;
  const std::vector<std::string> before = {NativePath("/w/A")};
  // White space inside a path is kept, but at its end it would be trimmed on reading: "/w/end "
  // would come back as "/w/end". A line feed would split the path in two, and the bytes ff fe are
  // not UTF-8.
  struct {
    std::string source;
    bool kept;
  } cases[] = {
      {"/w/two words", true},   {"/w/作品 #1", true},    {"/w/tab\tinside", true},
      {"/w/line\nfeed", false}, {"/w/\nLEADING", false}, {"/w/\xff\xfe", false},
      {"/w/end ", false},       {"/w/end\r", false},     {"/w/end\t", false},
  };
  for (const auto& c : cases) {
    // PrintToString shows control characters as escapes, so cases that differ only in white space
    // can be told apart.
    SCOPED_TRACE(testing::PrintToString(c.source));
    std::vector<std::string> list = addRecent(before, c.source);
    std::ostringstream errors;
    saveRecent(path, list, errors);
    std::vector<std::string> back = loadRecent(path, errors);
    EXPECT_EQ(back, list) << "the list reads back as it was stored";
    // A source that does not fit leaves the earlier list as it was, rather than being stored in a
    // changed form.
    const std::vector<std::string> want =
        c.kept ? std::vector<std::string>{NativePath(c.source), NativePath("/w/A")} : before;
    EXPECT_EQ(back, want);
    EXPECT_EQ(errors.str(), "");
  }
}

TEST(RecentFile, SameWorkIgnoresLetterCaseEverywhere) {
  struct sameCase {
    std::string a, b;
    bool same;
  };
  // Letters beyond ASCII are folded too, as Ä and ä show. "/w/./a/../Quest" is cleaned to
  // "/w/Quest" before the comparison, and a path that only begins like the other is a different
  // work.
  const sameCase cases[] = {
      {"/w/Quest", "/W/QUEST/", true},
      {"/w/Ärger", "/w/ärger", true},
      {"/w/./a/../Quest", "/w/quest", true},
      {"/w/Quest", "/w/Quest2", false},
  };
  for (const auto& c : cases) EXPECT_EQ(sameWork(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
}  // namespace kelplay
