/*
 * Checks the event-script dump twice over: by calling dumpEventScripts in this process and by
 * running the built program. Small works of both generations are written to a temporary folder,
 * dumped, and the text, messages and remaining files compared with what is expected. The rule
 * behind most checks is that the output appears complete under its own name or not at all. Disk
 * failures are brought about by file operations put in force through ScopedFileOps. The signal
 * tests start a child, wait until it has written some text, then signal it, and repeat the round
 * if the dump finished first.
 */
#ifndef _WIN32
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "cmd/kelplay/shell/entry.h"
#include "cmd/kelplay/sources/work_sources.h"
#include "cmd/kelplay/tools/tools.h"
#include "internal/base/files.h"
#include "internal/base/native_path.h"
#include "internal/kelmo/script_dump.h"
#include "internal/testkit/classic_work.h"
#include "internal/testkit/kelmo_map.h"
#include "internal/testkit/no_locks.h"
#include "internal/testkit/run_program.h"
#include "internal/testkit/testkit.h"
#include "internal/testkit/zip_writer.h"

namespace kelplay {
namespace {

std::string readText(const std::string& path) {
  base::Bytes b = testkit::ReadFile(path);
  return std::string(b.begin(), b.end());
}

// A second-generation work whose map 3 has one event, its files in lower case.
testkit::KelmoWork kelmoWork() {
  testkit::KelmoMap map;
  // The leading numbers come back in kelmoDump as EVENT 004 at (2, 3). Of the four pages only the
  // first has a script, and only that one is expected in the dump.
  map.events = {testkit::KelmoEvent{
      4,
      2,
      3,
      {},
      {testkit::KelmoPage{.script = testkit::KelmoScript({testkit::KelmoCommand(0x08), {0}})}, {}, {}, {}}}};
  testkit::KelmoWork work;
  // Map 5 has no events, so its part of the dump is a heading and a blank line. Map 4 is left out
  // on purpose: RefusesAndRemoves asks for it as the missing map.
  work.Add("dat_map/map003.dat", map.Bytes()).Add("dat_map/map005.dat", testkit::KelmoMap{}.Bytes());
  return work;
}

// The whole text expected for kelmoWork with map number -1, which dumps every map. Changing the
// work means changing this text as well, since the tests compare it exactly.
const char* const kelmoDump =
    "MAP 003\n"
    "  EVENT 004  座標 (2, 3)\n"
    "    PAGE 0  出現条件 なし  イベント開始 決定キーが押された時\n"
    "      0000  08  はい/いいえの選択\n"
    "      0003  00  ページ末尾\n"
    "\n"
    "MAP 005\n"
    "\n";

// How a dump's temporary for the output name begins: a hidden file where a leading dot hides one.
std::string partialOf(const std::string& output) {
#ifdef _WIN32
  return output + ".partial-";
#else
  return "." + output + ".partial-";
#endif
}

// The real file operations, with chosen steps failing.
struct FailingOps : base::FileOps {
  bool failWrite = false, failClose = false, failRemove = false;
  // Paths given to Remove, in order, including those whose removal was made to fail. The tests
  // learn the temporary's name from here.
  std::vector<std::string> removed;

  base::Status Write(int fd, base::ByteView data) override {
    if (failWrite) return base::Error::New("write: disk full");
    return FileOps::Write(fd, data);
  }
  base::Status Close(int fd) override {
    // The descriptor is really closed before the failure is reported, so a failing case does not
    // leak it and the temporary can still be removed.
    base::Status st = FileOps::Close(fd);
    if (failClose) return base::Error::New("close: input/output error");
    return st;
  }
  base::Status Remove(const std::string& path) override {
    // Recorded before the failure is returned, so that the path is known even when the file stays
    // behind.
    removed.push_back(path);
    if (failRemove) return base::Error::New("remove: device busy");
    return FileOps::Remove(path);
  }
};

// Map numbers must be checked at full width, before any narrowing to int. Cut to 32 bits,
// -4294967297 would become -1, which dumps every map, and 4294967301 (2^32 + 5) would become 5, a
// map inside 0..15. The messages must therefore show the number as it was typed.
TEST(DumpTool, RefusesAMapNumberBeyondIntAsThePlayerDoes) {
  testkit::TempDir dir;
  kelmoWork().WriteTo(dir.Path("second"));
  testkit::ClassicWork classicWork;
  classicWork.WriteTo(dir.Path("first"));
  struct mapCase {
    const char* work;
    const char* map;
    std::string line;
  } cases[] = {
      {"second", "2147483648", "invalid map number 2147483648\n"},
      {"second", "-4294967297", "invalid map number -4294967297\n"},
      {"first", "4294967301", "map 4294967301 is outside 0..15\n"},
  };
  for (const auto& c : cases) {
    const std::string output = dir.Path("out.txt");
    std::ostringstream out, err;
    int status = entryMain({"--dump-script", output, "--map", c.map, dir.Path(c.work)}, out, err,
                           defaultEntryPoints());
    EXPECT_EQ(status, 1) << c.map;
    EXPECT_EQ(err.str(), c.line);
    EXPECT_FALSE(std::filesystem::exists(output)) << c.map;
  }
}

// Covers both formats through the same call: -1 takes all maps, a number from zero up takes that
// map alone. The headings differ by generation, with three digits for the second (MAP 005) and two
// for the first (MAP 02).
TEST(DumpTool, WritesANewFileForEitherGeneration) {
  testkit::TempDir dir;
  kelmoWork().WriteTo(dir.Path("second"));
  testkit::ClassicWork classicWork;
  classicWork.WriteTo(dir.Path("first"));

  // The file takes the mode 0666 less the file-creation mask.
  mode_t old = ::umask(022);
  base::Error e = dumpEventScripts(dir.Path("second"), dir.Path("second.txt"), -1).error();
  ::umask(old);
  ASSERT_TRUE(e.ok()) << e.Message();
  EXPECT_EQ(readText(dir.Path("second.txt")), kelmoDump);
  struct stat st {};
  ASSERT_EQ(::stat(dir.Path("second.txt").c_str(), &st), 0);
  // 0666 without the bits of the mask 022 is 0644. The mask was set just for the call, so the
  // result does not depend on the environment the tests run in.
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  ASSERT_TRUE(dumpEventScripts(dir.Path("second"), dir.Path("five.txt"), 5).ok());
  EXPECT_EQ(readText(dir.Path("five.txt")), "MAP 005\n\n");

  ASSERT_TRUE(dumpEventScripts(dir.Path("first"), dir.Path("first.txt"), 2).ok());
  EXPECT_EQ(readText(dir.Path("first.txt")), "MAP 02\n\n");
}

// The temporary is named after the output, yet an output name as long as file systems allow is written.
TEST(DumpTool, WritesAnOutputNameAsLongAsAllowed) {
  testkit::TempDir dir;
  kelmoWork().WriteTo(dir.Path("second"));
  std::string japanese;
  // Each of these characters takes three bytes in UTF-8, so 83 of them with ".txt" make 249 + 4 =
  // 253 bytes; one more would make 256, past the usual limit of 255.
  for (int i = 0; i < 83; ++i) japanese += "ダ";
  // The first name is exactly 251 + 4 = 255 bytes. With ".partial-" and digits added, a temporary
  // holding the whole name would pass that limit, so its name has to be shortened, in the second
  // case within text of multi-byte characters.
  for (const std::string& name : {std::string(251, 'a') + ".txt", japanese + ".txt"}) {
    SCOPED_TRACE(name.size());
    // Each name gets an empty folder, so that the count below sees only what this dump made.
    std::filesystem::remove_all(dir.Path("out"));
    std::filesystem::create_directory(base::PathFromUTF8(dir.Path("out")));
    const std::string out = dir.Path("out/" + name);
    base::Error e = dumpEventScripts(dir.Path("second"), out, -1).error();
    ASSERT_TRUE(e.ok()) << e.Message();
    EXPECT_EQ(readText(out), kelmoDump);
    size_t files = 0;
    for ([[maybe_unused]] auto& f : std::filesystem::directory_iterator(base::PathFromUTF8(dir.Path("out"))))
      ++files;
    EXPECT_EQ(files, 1u) << "no temporary left";
  }
}

// Runs the dump once for each way a file system may answer that it has no locks. The dump must go
// on without the lock and still write the full text.
TEST(DumpTool, WritesWhereTheFileSystemHasNoLocks) {
  testkit::TempDir dir;
  kelmoWork().WriteTo(dir.Path("second"));
  for (const testkit::LockAnswer& answer : testkit::NoLockAnswers()) {
    SCOPED_TRACE(answer.name);
    const std::string out = dir.Path(std::string(answer.name) + ".txt");
    testkit::NoLocksOps ops(answer.code);
    // Puts ops in force until the end of this pass. It is declared after ops so that it is
    // destroyed first, while ops still exists.
    base::ScopedFileOps scoped(&ops);
    base::Error e = dumpEventScripts(dir.Path("second"), out, -1).error();
    ASSERT_TRUE(e.ok()) << e.Message();
    EXPECT_EQ(readText(out), kelmoDump);
    // Shows that a lock was really asked for; otherwise the test would pass without ever meeting
    // the refusal.
    EXPECT_GE(ops.locks, 1);
  }
}

// Covers refusals before anything is written (no source, a taken name, a missing folder) and
// failures of the dump itself, which come after the temporary has been opened. In neither case may
// the output name appear or an existing file change.
TEST(DumpTool, RefusesAndRemoves) {
  testkit::TempDir dir;
  kelmoWork().WriteTo(dir.Path("second"));
  testkit::ClassicWork classicWork;
  classicWork.WriteTo(dir.Path("first"));
  testkit::WriteFile(dir.path(), "quest.zip", testkit::MakeZip({{"quest/RPG.EXE", base::ToBytes("MZ")}}));
  testkit::WriteFile(dir.path(), "old.txt", "keep me");

  EXPECT_EQ(dumpEventScripts("", dir.Path("out.txt"), -1).error().Message(),
            "--dump-script requires a game directory");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.txt")));

  base::Error e = dumpEventScripts(dir.Path("second"), dir.Path("old.txt"), -1).error();
  EXPECT_TRUE(base::Is(e, base::ErrExist)) << e.Message();
  EXPECT_EQ(readText(dir.Path("old.txt")), "keep me");

  // The output's folder is not made on demand, so a mistyped path fails instead of creating
  // folders.
  e = dumpEventScripts(dir.Path("second"), dir.Path("missing/out.txt"), -1).error();
  EXPECT_TRUE(base::Is(e, base::ErrNotExist)) << e.Message();

  struct Case {
    const char* name;
    std::string source;
    int map;
    std::string want;
  } cases[] = {
      {"bank out of range", dir.Path("first"), 20, "map 20 is outside 0..15"},
      {"missing map", dir.Path("second"), 4, "DAT_MAP/MAP004.DAT"},
      {"archive", dir.Path("quest.zip"), -1, "file does not exist"},  // taken as a folder: nothing in it
  };
  for (const Case& c : cases) {
    std::string out = dir.Path("out.txt");
    e = dumpEventScripts(c.source, out, c.map).error();
    // Looks for a part of the message only, since the error may carry more around it, such as the
    // path of the source.
    EXPECT_NE(e.Message().find(c.want), std::string::npos) << c.name << ": " << e.Message();
    EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
  }
}

// Each failure names the output (OUT below), never the temporary it is written to.
TEST(DumpTool, JoinsTheErrorsOfDumpCloseAndRemoval) {
  // A failed write makes dumpEventScripts abort the writer, and the errors of that abort are
  // joined to the write's, one to a line. When only the close fails, the dump itself was fine and
  // the error comes from committing.
  testkit::TempDir dir;
  kelmoWork().WriteTo(dir.Path("second"));
  const std::string out = dir.Path("out.txt");

  struct Case {
    const char* name;
    bool write, close, remove;
    std::string want;
    bool left;  // the temporary stays
  } cases[] = {
      {"write", true, false, false, "write OUT: write: disk full", false},
      {"close", false, true, false, "close OUT: close: input/output error", false},
      {"write and close", true, true, false,
       "write OUT: write: disk full\nclose OUT: close: input/output error", false},
      {"all three", true, true, true,
       "write OUT: write: disk full\nclose OUT: close: input/output error\n"
       "remove the temporary file of OUT: remove: device busy",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case keeps a temporary left by one from being mistaken for
    // another's.
    std::filesystem::remove_all(dir.Path("in"));
    std::filesystem::create_directory(dir.Path("in"));
    const std::string out = dir.Path("in/out.txt");
    FailingOps ops;
    ops.failWrite = c.write;
    ops.failClose = c.close;
    ops.failRemove = c.remove;
    base::Error e;
    {
      // The failing operations are in force for the dump alone; the block ends them before the
      // results are checked.
      base::ScopedFileOps scoped(&ops);
      e = dumpEventScripts(dir.Path("second"), out, -1).error();
    }
    std::string want = c.want;
    // Puts the real path in place of each OUT, two of them in the "write and close" case. The path
    // must not contain OUT itself, because every search starts again from the beginning.
    for (size_t at; (at = want.find("OUT")) != std::string::npos;) want.replace(at, 3, out);
    EXPECT_EQ(e.Message(), want);
    // One attempt at removal is expected in every case, even when it fails: it is not tried again.
    ASSERT_EQ(ops.removed.size(), 1u);
    const std::filesystem::path temp = ops.removed[0];
    EXPECT_EQ(temp.parent_path(), dir.Path("in"));
    // A result of 0 from rfind with position 0 means that the name starts with the prefix.
    EXPECT_EQ(temp.filename().string().rfind(partialOf("out.txt"), 0), 0u) << temp;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(std::filesystem::exists(temp), c.left);
  }

  // Nothing fails: nothing is removed.
  FailingOps ops;
  base::ScopedFileOps scoped(&ops);
  EXPECT_TRUE(dumpEventScripts(dir.Path("second"), out, -1).ok());
  EXPECT_TRUE(ops.removed.empty());
}

// Runs the real program with a home of its own, as a user would.
testkit::ProgramRun runKelplay(const testkit::TempDir& dir, const std::vector<std::string>& args) {
  testkit::TempHome home;
  return testkit::RunProgram(KELPLAY_BINARY, args, dir.Path("stdout.txt"), dir.Path("stderr.txt"));
}

// The folder of the output is the user's: files there named as the dump's temporaries, of today or of
// older versions, are not its own.
TEST(DumpTool, TheUsersFilesBesideTheOutputStay) {
  testkit::TempDir dir;
  kelmoWork().WriteTo(dir.Path("second"));
  // The last two fit the pattern of the temporaries for the two outputs below, digits included. A
  // dump that swept its folder by name would delete them.
  const std::vector<std::string> theirs = {".dump-12345", ".dump-777", ".dump-1",
                                           partialOf("inside.txt") + "42",
                                           partialOf("outside.txt") + "1234567890"};
  for (const std::string& name : theirs) testkit::WriteFile(dir.Path("out"), name, "keep " + name);
  // One dump runs in this process and one in the real program, so that anything the program does
  // around the dump is covered too.
  ASSERT_TRUE(dumpEventScripts(dir.Path("second"), dir.Path("out/inside.txt"), -1).ok());
  testkit::ProgramRun p = runKelplay(dir, {"--dump-script", dir.Path("out/outside.txt"), dir.Path("second")});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(readText(dir.Path("out/inside.txt")), kelmoDump);
  EXPECT_EQ(readText(dir.Path("out/outside.txt")), kelmoDump);
  for (const std::string& name : theirs) {
    ASSERT_TRUE(std::filesystem::exists(dir.Path("out/" + name))) << name;
    EXPECT_EQ(readText(dir.Path("out/" + name)), "keep " + name);
  }
}

// Signals and the spawn calls that set them up are POSIX's.
#ifndef _WIN32
// A second-generation work whose dump runs for a while: many maps of many events with long scripts.
testkit::KelmoWork longWork() {
  // The size has to keep the dump busy long enough for a signal to reach it: 300 commands in each
  // of 60 events on 40 maps make 720,000 commands. The {0} added after them ends the script, as in
  // kelmoWork.
  std::vector<base::Bytes> commands(300, testkit::KelmoCommand(0x08));
  commands.push_back({0});
  const base::Bytes script = testkit::KelmoScript(commands);
  testkit::KelmoMap map;
  for (int slot = 0; slot < 60; ++slot)
    map.events.push_back(testkit::KelmoEvent{slot, 1, 1, {}, {testkit::KelmoPage{.script = script}}});
  testkit::KelmoWork work;
  for (int id = 0; id < 40; ++id) work.AddMap(id, map);
  return work;
}

extern "C" char** environ;

// The real program dumping work into out, started with SIGINT and SIGTERM at their defaults.
struct runningDump {
  pid_t pid = 0;
  bool ended = false;  // before any of the text was written
  int status = 0;      // when ended
};

// Starts the dump and returns once part of its text has been written somewhere in out's folder (in a
// file not named in theirs), or once it has ended.
runningDump startDump(const std::string& work, const std::string& out,
                      const std::vector<std::string>& theirs) {
  // The child must not inherit an ignored signal from the test runner, as under nohup. The dump
  // leaves an ignored signal ignored, so the signal sent by the test would then do nothing.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  // posix_spawn takes pointers to writable characters, so the arguments are kept in local strings
  // that outlive the call.
  std::string binary = KELPLAY_BINARY, flag = "--dump-script", workArg = work, outArg = out;
  char* argv[] = {binary.data(), flag.data(), outArg.data(), workArg.data(), nullptr};
  runningDump d;
  const int spawned = ::posix_spawn(&d.pid, binary.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (spawned != 0) {
    ADD_FAILURE() << "posix_spawn: " << ::strerror(spawned);
    // Marked as ended so that no caller signals or waits for a child that does not exist; kill
    // with a pid of 0 would reach the test's own process group. The status stays 0, which callers
    // take as a round to repeat.
    d.ended = true;
    return d;
  }
  const std::filesystem::path folder = std::filesystem::path(out).parent_path();
  for (;;) {
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      std::error_code ec;
      const std::string name = e.path().filename();
      // Text in the file, not just the file's presence, is the sign to go on: the dump tells its
      // signal handler the temporary's name before the first write, so a signal sent from here on
      // finds it known.
      if (std::find(theirs.begin(), theirs.end(), name) == theirs.end() && e.file_size(ec) > 0) return d;
    }
    // This also reaps the child, so a caller must not wait for it again once ended is set.
    if (::waitpid(d.pid, &d.status, WNOHANG) == d.pid) {
      d.ended = true;
      return d;
    }
    std::this_thread::yield();
  }
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  // Directory order is unspecified; sorting makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// SIGTERM and SIGINT must end the program as a signal would, after the handler has removed the
// temporary.
TEST(DumpTool, ASignalMidDumpLeavesNothing) {
  testkit::TempDir dir;
  longWork().WriteTo(dir.Path("long"));
  testkit::TempHome home;
  const std::string folder = dir.Path("out"), out = dir.Path("out/dump.txt");
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(::strsignal(sig));
    bool caught = false;
    // A round in which the dump ended before the signal came shows nothing, and is run again.
    for (int round = 0; round < 5 && !caught; ++round) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directory(folder);
      runningDump d = startDump(dir.Path("long"), out, {});
      if (!d.ended) {
        ::kill(d.pid, sig);
        // Waits for the child to be gone before the folder is read, since the handler removes the
        // file while the child is still ending.
        ASSERT_EQ(::waitpid(d.pid, &d.status, 0), d.pid);
      }
      // Also covers a dump that finished between startDump's look at the folder and the signal:
      // the child, not yet reaped, still reports its clean exit here.
      if (WIFEXITED(d.status) && WEXITSTATUS(d.status) == 0) continue;
      // Set before the checks, so that a wrong outcome is reported and not hidden by another
      // round.
      caught = true;
      // Dying by the signal itself, not by an exit status, shows that the handler raised it again
      // after cleaning up.
      EXPECT_TRUE(WIFSIGNALED(d.status) && WTERMSIG(d.status) == sig) << "status " << d.status;
      EXPECT_EQ(namesIn(folder), std::vector<std::string>{}) << "no output, no temporary";
    }
    EXPECT_TRUE(caught) << "every dump ended before its signal";
  }
}

// A dump killed outright cannot remove its temporary: what it leaves is named after its output, beside
// the user's own files, which stay as they were.
TEST(DumpTool, AKilledDumpLeavesATemporaryNamedAfterItsOutput) {
  testkit::TempDir dir;
  longWork().WriteTo(dir.Path("long"));
  testkit::TempHome home;
  const std::string folder = dir.Path("out"), out = dir.Path("out/dump.txt");
  const std::vector<std::string> theirs = {".dump-123", partialOf("dump.txt") + "7", "dump.txt.bak"};
  bool caught = false;
  for (int round = 0; round < 5 && !caught; ++round) {
    std::filesystem::remove_all(folder);
    for (const std::string& name : theirs) testkit::WriteFile(folder, name, "keep " + name);
    // The user's files already have text in them; unless they are named here, startDump would take
    // them for the dump's and return at once.
    runningDump d = startDump(dir.Path("long"), out, theirs);
    if (!d.ended) {
      ::kill(d.pid, SIGKILL);
      ASSERT_EQ(::waitpid(d.pid, &d.status, 0), d.pid);
    }
    if (WIFEXITED(d.status) && WEXITSTATUS(d.status) == 0) continue;
    caught = true;
    ASSERT_TRUE(WIFSIGNALED(d.status) && WTERMSIG(d.status) == SIGKILL) << "status " << d.status;
    std::vector<std::string> left;
    for (const std::string& name : namesIn(folder))
      if (std::find(theirs.begin(), theirs.end(), name) == theirs.end()) left.push_back(name);
    ASSERT_EQ(left.size(), 1u) << "one temporary, no output";
    const std::string prefix = partialOf("dump.txt");
    EXPECT_EQ(left[0].rfind(prefix, 0), 0u) << left[0];
    // At least one digit must follow the prefix. Without this check an empty ending would pass the
    // next one, which only looks for characters other than digits.
    EXPECT_GT(left[0].size(), prefix.size()) << left[0];
    EXPECT_EQ(left[0].find_first_not_of("0123456789", prefix.size()), std::string::npos) << left[0];
    for (const std::string& name : theirs) EXPECT_EQ(readText(folder + "/" + name), "keep " + name);
  }
  EXPECT_TRUE(caught) << "every dump ended before its signal";
}

#endif

// Checks what a user of the command line sees: exit status, both output streams and the files.
// Here the output follows the option and the source stands alone, while dumpEventScripts takes the
// source first.
TEST(DumpTool, AsAProcess) {
  testkit::TempDir dir;
  kelmoWork().WriteTo(dir.Path("second"));
  testkit::ClassicWork classicWork;
  classicWork.extra["CHR-A.DAT"] = base::ToBytes("sheet A");
  classicWork.WriteTo(dir.Path("first"));
  testkit::WriteFile(dir.path(), "old.txt", "keep me");
  const std::string out = dir.Path("out.txt");

  testkit::ProgramRun p = runKelplay(dir, {"--dump-script", out, dir.Path("second")});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(p.err, "");
  EXPECT_EQ(readText(out), kelmoDump);

  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
    // A path that must not exist afterwards; empty where the file was there before the run.
    std::string file;
  } cases[] = {
      {"no source",
       {"--dump-script", dir.Path("new.txt")},
       "--dump-script requires a game directory\n",
       dir.Path("new.txt")},
      {"existing file",
       {"--dump-script", dir.Path("old.txt"), dir.Path("second")},
       "open " + dir.Path("old.txt") + ": file exists\n",
       ""},
      {"bank 20",
       {"--map", "20", "--dump-script", dir.Path("new.txt"), dir.Path("first")},
       "map 20 is outside 0..15\n",
       dir.Path("new.txt")},
  };
  for (const Case& c : cases) {
    p = runKelplay(dir, c.args);
    EXPECT_EQ(p.status, 1) << c.name;
    EXPECT_EQ(p.out, "") << c.name;
    EXPECT_EQ(p.err, c.err) << c.name;
    if (!c.file.empty()) {
      EXPECT_FALSE(std::filesystem::exists(c.file)) << c.name;
    }
  }
  EXPECT_EQ(readText(dir.Path("old.txt")), "keep me");

  // The hash tool wins; no dump file is made.
  p = runKelplay(dir, {"--dump-script", dir.Path("new.txt"), "--hash", dir.Path("first")});
  EXPECT_EQ(p.status, 0) << p.err;
  // Skips the 16 characters of the hash, whose value is not checked here, and compares the two
  // spaces and the folder's name after it.
  EXPECT_EQ(p.out.substr(16), "  first\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("new.txt")));
}

}  // namespace
}  // namespace kelplay
