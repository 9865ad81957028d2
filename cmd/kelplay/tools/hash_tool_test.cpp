#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "cmd/kelplay/tools/tools.h"
#include "internal/base/file_view.h"
#include "internal/classic/work_hash.h"
#include "internal/lzh/lzh.h"
#include "internal/testkit/lzh_writer.h"
#include "internal/testkit/run_program.h"
#include "internal/testkit/testkit.h"
#include "internal/testkit/zip_writer.h"

namespace kelplay {
namespace {

// Runs the real program with a home of its own, as a user would.
testkit::ProgramRun runKelplay(const testkit::TempDir& dir, const std::vector<std::string>& args) {
  testkit::TempHome home;
  return testkit::RunProgram(KELPLAY_BINARY, args, dir.Path("stdout.txt"), dir.Path("stderr.txt"));
}

TEST(HashTool, PrintsTheSameHashForAFolderAndItsArchive) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "quest/CHR-A.DAT", "sheet A");
  testkit::WriteFile(dir.path(), "quest/RPG.EXE", "MZ");
  testkit::WriteFile(dir.path(), "quest.zip",
                     testkit::MakeZip({{"quest/RPG.EXE", base::ToBytes("MZ")},
                                       {"quest/chr-a.dat", base::ToBytes("sheet A")}}));
  testkit::WriteFile(
      dir.path(), "quest.lzh",
      testkit::PackLzh(
          {{"quest/RPG.EXE", base::ToBytes("MZ")}, {"quest/CHR-A.DAT", base::ToBytes("sheet A")}}, 1));
  for (const char* source : {"quest", "quest/", "quest.zip", "quest.lzh"}) {
    testkit::ProgramRun p = runKelplay(dir, {"--hash", dir.Path(source)});
    EXPECT_EQ(p.status, 0) << source << ": " << p.err;
    EXPECT_EQ(p.out, "eb509fe76a28c909  quest\n") << source;
    EXPECT_EQ(p.err, "");
  }
#ifndef _WIN32  // names are bytes only on POSIX systems
  // A folder named in Shift_JIS, as old archives unpack, is printed as the window title shows it.
  std::filesystem::rename(dir.Path("quest"), dir.Path("\x83\x51\x81\x5b\x83\x80"));
  testkit::ProgramRun p = runKelplay(dir, {"--hash", dir.Path("\x83\x51\x81\x5b\x83\x80")});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_EQ(p.out, "eb509fe76a28c909  ゲーム\n");
#endif
}

TEST(HashTool, FailuresGoToStandardErrorWithStatusOne) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "other/RPG.EXE", "MZ");
  testkit::ProgramRun p =
      runKelplay(dir, {"--hash", "--dump-script", dir.Path("dump.txt"), dir.Path("other")});
  EXPECT_EQ(p.status, 1);
  EXPECT_EQ(p.out, "");
  EXPECT_EQ(p.err, dir.Path("other") + ": no CHR-A.DAT (only the first Kelmora works have a hash)\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("dump.txt")));

#ifndef _WIN32  // names are bytes only on POSIX systems
  // A folder named in Shift_JIS is named as the window title shows it.
  std::filesystem::rename(dir.Path("other"), dir.Path("\x83\x51\x81\x5b\x83\x80"));
  std::ostringstream none;
  EXPECT_EQ(printWorkHash(none, dir.Path("\x83\x51\x81\x5b\x83\x80")).error().Message(),
            dir.Path("ゲーム") + ": no CHR-A.DAT (only the first Kelmora works have a hash)");
#endif

  // A source that cannot be opened reports the opening's own error, without the suffix.
  testkit::WriteFile(dir.path(), "notes.txt", "plain text");
  std::ostringstream out;
  base::Error e = printWorkHash(out, dir.Path("notes.txt")).error();
  EXPECT_EQ(e.Message(), "not an LZH or ZIP archive, or a self-extracting archive");
  EXPECT_EQ(out.str(), "");
}

TEST(HashTool, OnlyLinksWithinTheFolderAreFollowed) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "sheet.dat", "sheet A");
  testkit::WriteFile(dir.path(), "out/RPG.EXE", "MZ");
  std::filesystem::create_symlink(dir.Path("sheet.dat"), dir.Path("out/CHR-A.DAT"));
  testkit::WriteFile(dir.path(), "in/RPG.EXE", "MZ");
  testkit::WriteFile(dir.path(), "in/data/sheet.dat", "sheet A");
  std::filesystem::create_symlink("data/sheet.dat", dir.Path("in/CHR-A.DAT"));
  struct {
    const char* folder;
    std::string out;
    std::string err;
  } cases[] = {
      {"in", "eb509fe76a28c909  in\n", ""},
      {"out", "", dir.Path("out") + ": no CHR-A.DAT (only the first Kelmora works have a hash)"},
  };
  for (const auto& c : cases) {
    std::ostringstream out;
    base::Error e = printWorkHash(out, dir.Path(c.folder)).error();
    EXPECT_EQ(out.str(), c.out) << c.folder;
    EXPECT_EQ(e.Message(), c.err) << c.folder;
  }
}

#ifndef _WIN32
// This thread's CPU time.
double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Watched {
  int status = -1;  // -1: killed after the wait ran out
  std::string out, err;
  long peakKB = 0;
  double cpuSeconds = 0;  // the program's own
};

extern "C" char** environ;

// The peak resident memory of a running process. Its own rusage would not do: a spawned child starts out
// with the high-water mark of the test process that spawned it.
long peakKB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Runs the real program with extra environment settings, killing it when it has not ended after minutes
// (a hang is a failure here, not a stuck test), and follows its peak resident memory.
Watched runWatched(const testkit::TempDir& dir, const std::vector<std::string>& args,
                   const std::vector<std::string>& env) {
  testkit::TempHome home;
  std::string out = dir.Path("stdout.txt"), err = dir.Path("stderr.txt");
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  for (const auto& e : env) {
    std::string key = e.substr(0, e.find('=') + 1);
    std::erase_if(envText, [&](const std::string& t) { return t.rfind(key, 0) == 0; });
    envText.push_back(e);
  }
  std::vector<std::string> argText = {KELPLAY_BINARY};
  argText.insert(argText.end(), args.begin(), args.end());
  auto pointers = [](std::vector<std::string>& v) {
    std::vector<char*> p;
    for (auto& s : v) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
  };
  auto argv = pointers(argText), envp = pointers(envText);
  pid_t pid = 0;
  Watched w;
  int rc = posix_spawn(&pid, KELPLAY_BINARY, &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return w;
  int status = 0;
  rusage usage{};
  // A guard against a hang only: the program's own CPU time is judged. The gigabyte of hostile members
  // takes a few CPU minutes under the sanitizers, and a machine busy nine times over its cores gave it
  // more than five minutes of wall time.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(30);
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    w.peakKB = std::max(w.peakKB, peakKB(pid));
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      status = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  w.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  auto text = [](const std::string& p) {
    base::Bytes b = testkit::ReadFile(p);
    return std::string(b.begin(), b.end());
  };
  w.status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  w.out = text(out);
  w.err = text(err);
  return w;
}

std::string hashLine(const base::FileView& files, const std::string& name) {
  auto hash = classic::WorkHash(&files);
  return hash ? *hash + "  " + name + "\n" : "error: " + hash.error().Message();
}

TEST(HashTool, HostileSourcesEndPromptlyWithinTheirBounds) {
  testkit::TempDir dir;
  const std::string game = "\u30b2\u30fc\u30e0";  // ゲーム
  const base::Bytes sheet = base::ToBytes("sheet A"), figure = base::ToBytes("figure 0");

  // A work in a folder, and the same work in a ZIP whose names carry the UTF-8 flag.
  testkit::WriteFile(dir.path(), "folder/" + game + "/RPG.EXE", "MZ");
  testkit::WriteFile(dir.path(), "folder/" + game + "/CHR-A.DAT", sheet);
  testkit::WriteFile(dir.path(), "folder/" + game + "/CHR00.DAT", figure);
  testkit::WriteFile(dir.path(), "folder/" + game + "/\u8aac\u660e.TXT", "read me");
  std::vector<testkit::ZipMember> members = {
      {game + "/RPG.EXE", base::ToBytes("MZ"), false, true},
      {game + "/CHR-A.DAT", sheet, false, true},
      {game + "/CHR00.DAT", figure, false, true},
      {game + "/\u8aac\u660e.TXT", base::ToBytes("read me"), false, true},
  };
  testkit::WriteFile(dir.path(), "utf8/" + game + ".zip", testkit::MakeZip(members));
  // The same with one member over the 64 MiB bound: it is refused only if read.
  members.push_back({game + "/EXTRA.DAT", base::Bytes(std::size_t{65} << 20, 'e'), false, true});
  testkit::WriteFile(dir.path(), "big/" + game + ".zip", testkit::MakeZip(members));
  members.clear();

  // 416 KB of a program stub and members that are all dropped (named ".."), no archive at all.
  base::Bytes program = {'M', 'Z', 0, 0, 0, 0};
  program.resize(300, 0x90);
  while (program.size() < 416 * 1024) {
    base::Bytes m = testkit::LzhMemberBytes(testkit::StoredMember("..", {}, 2));
    program.insert(program.end(), m.begin(), m.end());
  }
  program.resize(program.size() + 30, 0x90);
  testkit::WriteFile(dir.path(), "dropped.exe", program);

  // Sixteen figures of 64 MiB each from a few dozen bytes apiece: the decoded members held stay within
  // the archive's budget, so the figures past it count as missing.
  const testkit::LzhMember spaces = testkit::SpacesMember("", base::MaxMemberSize);
  base::Bytes lzh = testkit::LzhMemberBytes(testkit::StoredMember("quest/RPG.EXE", base::AsBytes("MZ"), 2));
  base::Bytes a = testkit::LzhMemberBytes(testkit::StoredMember("quest/CHR-A.DAT", sheet, 2));
  lzh.insert(lzh.end(), a.begin(), a.end());
  for (int n = 0; n < 16; ++n) {
    testkit::LzhMember m = spaces;
    m.dir = "quest\xFF";
    m.name = fmt::format("CHR{:02d}.DAT", n);
    base::Bytes b = testkit::LzhMemberBytes(m);
    lzh.insert(lzh.end(), b.begin(), b.end());
  }
  lzh.push_back(0);
  testkit::WriteFile(dir.path(), "quest.lzh", lzh);
  std::string withinBudget;
  {
    base::MemoryView held;
    held.Add("CHR-A.DAT", sheet);
    for (int n = 0; n < 3; ++n) held.Add(fmt::format("CHR{:02d}.DAT", n), base::Bytes(spaces.size, ' '));
    withinBudget = hashLine(held, "quest");
  }

  // A FIFO where the work's first file should be: nobody ever writes to it.
  testkit::WriteFile(dir.path(), "fifo/RPG.EXE", "MZ");
  ASSERT_EQ(::mkfifo(dir.Path("fifo/CHR-A.DAT").c_str(), 0644), 0);

  base::MemoryView same;
  same.Add("CHR-A.DAT", sheet);
  same.Add("CHR00.DAT", figure);
  const std::string sameWork = hashLine(same, game);
  // Freed blocks would otherwise stay in the sanitizer's quarantine and count as held.
  const std::string asan = "ASAN_OPTIONS=quarantine_size_mb=1";
  struct {
    std::string what, source;
    std::vector<std::string> env;
    int status;
    std::string out, err;
  } cases[] = {
      {"folder", "folder/" + game, {"LC_ALL=C"}, 0, sameWork, ""},
      {"UTF-8 ZIP, C locale", "utf8/" + game + ".zip", {"LC_ALL=C"}, 0, sameWork, ""},
      {"UTF-8 ZIP, UTF-8 locale", "utf8/" + game + ".zip", {"LC_ALL=C.UTF-8"}, 0, sameWork, ""},
      {"ZIP with a 65 MiB member", "big/" + game + ".zip", {"LC_ALL=C"}, 0, sameWork, ""},
      {"416 KB program of dropped members",
       "dropped.exe",
       {},
       1,
       "",
       "not an LZH or ZIP archive, or a self-extracting archive\n"},
      {"16 x 64 MiB LZH", "quest.lzh", {asan}, 0, withinBudget, ""},
      {"FIFO as CHR-A.DAT",
       "fifo",
       {},
       1,
       "",
       dir.Path("fifo") + ": no CHR-A.DAT (only the first Kelmora works have a hash)\n"},
  };
  // What decoding one of those figures costs this build on this machine: the streamed archive decodes
  // as many as the budget holds, and an unoptimised, sanitized decoder takes seconds for them.
  const double figureSeconds = [&] {
    testkit::LzhMember m = spaces;
    m.name = "CHR00.DAT";
    base::Bytes one = testkit::LzhMemberBytes(m);
    one.push_back(0);
    const double start = threadSeconds();
    auto archive = lzh::Open(std::move(one));
    EXPECT_TRUE(archive.has_value());
    if (archive) {
      for (const lzh::Entry& e : (*archive)->Entries()) EXPECT_TRUE((*archive)->read(e).has_value());
    }
    return threadSeconds() - start;
  }();
  const double figuresHeld = static_cast<double>(lzh::MaxHeldBytes / spaces.size);
  double calibration = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Watched w = runWatched(dir, {"--hash", dir.Path(c.source)}, c.env);
    EXPECT_EQ(w.status, c.status) << w.err;
    EXPECT_EQ(w.out, c.out);
    EXPECT_EQ(w.err, c.err);
    // Under ASan the streamed run peaks near 400 MiB; holding the 1 GiB of members would still not fit.
    EXPECT_LT(w.peakKB, 512 * 1024);
    // Promptly, in the program's own time: the plain folder's run measures what starting costs (a tenth
    // to a twentieth of the streamed archive's, the less the busier the machine's caches).
    if (calibration == 0) calibration = w.cpuSeconds;
    const double decoding = c.source == "quest.lzh" ? 2 * figuresHeld * figureSeconds : 0;
    EXPECT_LT(w.cpuSeconds, 40 * calibration + decoding)
        << w.cpuSeconds << " s of CPU, " << calibration << " s for the folder, " << figureSeconds
        << " s to decode a figure here";
  }
}

#endif

}  // namespace
}  // namespace kelplay
