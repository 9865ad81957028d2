#include "cmd/kelplay/sources/work_sources.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

std::shared_ptr<base::MemoryView> memory(std::initializer_list<const char*> names) {
  auto mem = std::make_shared<base::MemoryView>();
  for (const char* n : names) mem->Add(n, std::string("content of ") + n);
  return mem;
}

std::string read(const base::FileView& view, std::string_view name) {
  auto r = view.ReadFile(name);
  return r ? std::string(base::AsChars(*r)) : "error: " + r.error().Message();
}

TEST(DosFiles, FindsNamesRegardlessOfCase) {
  dosFiles dos(memory({"dat_rpg/Player.dat", "Map.dat", "MAP.DAT", "data/x", "DATA/y"}));
  EXPECT_EQ(read(dos, "DAT_RPG/PLAYER.DAT"), "content of dat_rpg/Player.dat");
  EXPECT_EQ(read(dos, "Map.dat"), "content of Map.dat");
  EXPECT_EQ(read(dos, "MAP.DAT"), "content of MAP.DAT");
  // Two case-insensitive matches: the exact attempt's error.
  EXPECT_EQ(read(dos, "map.dat"), "error: open map.dat: file does not exist");
  // The exact entry wins although a case-insensitive one was listed first.
  EXPECT_EQ(read(dos, "DATA/y"), "content of DATA/y");
  EXPECT_EQ(read(dos, "DATA/x"), "error: open DATA/x: file does not exist");
  EXPECT_EQ(read(dos, "nothing/here"), "error: open nothing/here: file does not exist");
  EXPECT_TRUE(dos.Stat("Dat_Rpg")->IsDir());
  auto list = dos.ReadDir("DAT_RPG");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->at(0).name, "Player.dat");
}

// Fails chosen operations with chosen errors, counting reads.
class ScriptedView : public base::FileView {
 public:
  std::shared_ptr<base::MemoryView> inner = memory({"A/b.txt"});
  base::Error readError, listError;
  mutable int listings = 0;
  base::Result<base::Bytes> ReadFile(std::string_view name) const override {
    if (!readError.ok()) return readError;
    return inner->ReadFile(name);
  }
  base::Result<base::FileInfo> Stat(std::string_view name) const override { return inner->Stat(name); }
  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override {
    ++listings;
    if (!listErr.ok()) return listErr;
    return inner->ReadDir(name);
  }
  base::Error listErr;
};

TEST(DosFiles, PassesOtherErrorsThrough) {
  auto view = std::make_shared<ScriptedView>();
  dosFiles dos(view);
  // An exact hit costs no listing.
  EXPECT_EQ(read(dos, "A/b.txt"), "content of A/b.txt");
  EXPECT_EQ(view->listings, 0);
  // Invalid names come back unchanged, without a listing.
  auto bad = dos.ReadFile("../A/b.txt");
  EXPECT_TRUE(base::Is(bad.error(), base::ErrInvalid));
  EXPECT_EQ(view->listings, 0);
  // A listing failure is returned unchanged.
  view->listErr = base::Error::New("listing broke");
  EXPECT_EQ(read(dos, "a/B.TXT"), "error: listing broke");
  // Errors other than not-found are not retried.
  view->listErr = base::Error();
  view->readError = base::Error::New("device error");
  view->listings = 0;
  EXPECT_EQ(read(dos, "a/B.TXT"), "error: device error");
  EXPECT_EQ(view->listings, 0);
}

// Counts the listings of each folder.
class CountingView : public base::FileView {
 public:
  explicit CountingView(base::ViewPtr inner) : inner_(std::move(inner)) {}
  mutable std::map<std::string, int> listings;
  base::Result<base::Bytes> ReadFile(std::string_view name) const override { return inner_->ReadFile(name); }
  base::Result<base::FileInfo> Stat(std::string_view name) const override { return inner_->Stat(name); }
  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override {
    ++listings[std::string(name)];
    return inner_->ReadDir(name);
  }

 private:
  base::ViewPtr inner_;
};

// A work folder of thousands of files: each folder is listed once for the life of the view, however many
// names are looked up in it, found or not.
TEST(DosFiles, EachFolderIsListedOnce) {
  auto mem = std::make_shared<base::MemoryView>();
  for (int i = 0; i < 2000; ++i) mem->Add(fmt::format("Dat_Map/Map{:03d}.dat", i), fmt::format("map {}", i));
  mem->Add("Dat_Rpg/Player.dat", "party");
  auto counting = std::make_shared<CountingView>(mem);
  dosFiles dos(counting);
  for (int i = 0; i < 2000; i += 7)
    EXPECT_EQ(read(dos, fmt::format("DAT_MAP/MAP{:03d}.DAT", i)), fmt::format("map {}", i));
  EXPECT_EQ(read(dos, "DAT_RPG/PLAYER.DAT"), "party");
  EXPECT_TRUE(dos.Stat("dat_rpg/player.dat").has_value());
  EXPECT_EQ(read(dos, "DAT_MAP/NONE.DAT"), "error: open DAT_MAP/NONE.DAT: file does not exist");
  EXPECT_EQ(counting->listings, (std::map<std::string, int>{{".", 1}, {"Dat_Map", 1}, {"Dat_Rpg", 1}}));
}

// A work stored in lower case, whose map is away when it is first looked for and put back while the work
// is open: the next look-up finds it, whether the folder was written a moment or an hour before, and also
// when the folders' times are put back with it (as cp -a, rsync -a and tar x do).
TEST(DosFiles, AFilePutBackIsFoundAtTheNextLookUp) {
  struct {
    const char* what;
    bool folderAway;  // the whole dat_map folder, not only the file
    bool settled;     // the work's folders written long before it is opened
    bool timeKept;    // the folders' times as they were before the file came back
  } cases[] = {
      {"file, folder just written", false, false, false},
      {"file, folder written long ago", false, true, false},
      {"file, folder's time kept", false, true, true},
      {"folder, just written", true, false, false},
      {"folder, written long ago", true, true, false},
      {"folder, times kept", true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir dir;
    testkit::WriteFile(dir.path(), "rpg.exe", "MZ");
    if (!c.folderAway) testkit::WriteFile(dir.path(), "dat_map/map001.dat", "map 1");
    const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    if (c.settled) {
      std::filesystem::last_write_time(dir.path(), before);
      if (!c.folderAway) std::filesystem::last_write_time(dir.Path("dat_map"), before);
    }
    auto counting = std::make_shared<CountingView>(base::NewDirView(dir.path()));
    dosFiles dos(counting);
    EXPECT_EQ(read(dos, "DAT_MAP/MAP000.DAT"), "error: open DAT_MAP/MAP000.DAT: file does not exist");
    if (!c.folderAway) {
      EXPECT_EQ(read(dos, "DAT_MAP/MAP001.DAT"), "map 1");
    }
    testkit::WriteFile(dir.path(), "dat_map/map000.dat", "map 0");
    if (c.timeKept) {
      std::filesystem::last_write_time(dir.Path("dat_map"), before);
      std::filesystem::last_write_time(dir.path(), before);
    }
    EXPECT_EQ(read(dos, "DAT_MAP/MAP000.DAT"), "map 0");
    const auto listings = counting->listings;
    EXPECT_EQ(read(dos, "DAT_MAP/MAP000.DAT"), "map 0");
    EXPECT_EQ(counting->listings, listings) << "found in the kept listing";
  }
}

// Once the folder's time has settled, a name that is not there costs no listing, however often it is
// asked for.
TEST(DosFiles, AMissInASettledFolderListsNothingAgain) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "dat_map/map001.dat", "map 1");
  const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(dir.path(), before);
  std::filesystem::last_write_time(dir.Path("dat_map"), before);
  auto counting = std::make_shared<CountingView>(base::NewDirView(dir.path()));
  dosFiles dos(counting);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(read(dos, "DAT_MAP/MAP001.DAT"), "map 1");
    EXPECT_EQ(read(dos, "DAT_MAP/NONE.DAT"), "error: open DAT_MAP/NONE.DAT: file does not exist");
    EXPECT_EQ(read(dos, "NONE/MAP001.DAT"), "error: open NONE/MAP001.DAT: file does not exist");
  }
  EXPECT_EQ(counting->listings, (std::map<std::string, int>{{".", 1}, {"dat_map", 1}}));
}

TEST(WorkSources, NamesAndHomesOverRealFiles) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "Quest.lzh", "x");
  testkit::WriteFile(dir.path(), ".lzh", "x");
  testkit::WriteFile(dir.path(), "Quest.Ex.lzh", "x");
  testkit::MakeDir(dir.path(), "Quest.Ex");
  struct Case {
    std::string source, name, home;
  } cases[] = {
      {dir.Path("Quest.lzh"), "Quest", dir.Path("Quest")},
      {dir.Path("Quest.Ex.lzh"), "Quest.Ex", dir.Path("Quest.Ex")},
      {dir.Path("Quest.Ex"), "Quest.Ex", ""},
      {dir.Path(".lzh"), "", dir.path()},
      {dir.Path("missing.lzh"), "missing.lzh", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(workName(c.source), c.name) << c.source;
    if (!c.home.empty()) {
      EXPECT_EQ(archiveHome(c.source), c.home) << c.source;
    }
  }
}

TEST(WorkSources, FoldersOpenAsCaseInsensitiveViews) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "work/dat_rpg/Player.dat", "party");
  auto files = openGameFiles(dir.Path("work"));
  ASSERT_TRUE(files.has_value());
  EXPECT_EQ(files->home, dir.Path("work"));
  EXPECT_EQ(read(*files->files, "DAT_RPG/PLAYER.DAT"), "party");

  // A path that does not exist still gives a view; its first read fails.
  auto missing = openGameFiles(dir.Path("absent"));
  ASSERT_TRUE(missing.has_value());
  EXPECT_TRUE(base::Is(missing->files->ReadFile("RPG.EXE").error(), base::ErrNotExist));
}

// FIFOs, devices and a child's measured memory are POSIX's.
#ifndef _WIN32
TEST(OpenGameFiles, AFifoOrADeviceIsNoWork) {
  testkit::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.Path("dropped").c_str(), 0644), 0);
  for (const std::string& source : {dir.Path("dropped"), std::string("/dev/null")}) {
    auto opened = openGameFiles(source);
    ASSERT_FALSE(opened.has_value()) << source;
    EXPECT_EQ(opened.error().Message(), "not a work folder or archive") << source;
  }
}

struct cost {
  long peakKiB = 0;  // above the resident size when the work began
  double cpuSeconds = 0;
  std::string error;
};

// Opens source in a child process, whose peak resident size starts from its parent's present one, so that
// the figure is this opening's alone, whatever the tests before it held.
cost costOfOpening(const std::string& source) {
  int fds[2];
  if (::pipe(fds) != 0) return {.error = "pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    auto opened = openGameFiles(source);
    ::getrusage(RUSAGE_SELF, &after);
    auto seconds = [](const rusage& r) {
      return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
             double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    const std::string text =
        fmt::format("{} {} {}", after.ru_maxrss - before.ru_maxrss, seconds(after) - seconds(before),
                    opened ? std::string("opened") : opened.error().Message());
    (void)!::write(fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  cost c;
  std::istringstream in(text);
  in >> c.peakKiB >> c.cpuSeconds;
  std::getline(in >> std::ws, c.error);
  return c;
}

// Sparse files: they take no room on the disk and read back as zeros.
std::string sparseFile(const testkit::TempDir& dir, const std::string& name, std::uintmax_t size) {
  testkit::WriteFile(dir.path(), name, "");
  std::filesystem::resize_file(dir.Path(name), size);
  return dir.Path(name);
}

TEST(OpenGameFiles, ASourceOverTheBoundIsRefusedFromItsSize) {
  testkit::TempDir dir;
  // It begins as an LZH archive would.
  testkit::WriteFile(dir.path(), "huge.lzh", std::string("\x1f\x00-lh5-", 7));
  std::filesystem::resize_file(dir.Path("huge.lzh"), (std::uintmax_t{1} << 30) + 1);
  cost c = costOfOpening(dir.Path("huge.lzh"));
  EXPECT_EQ(c.error, "read " + dir.Path("huge.lzh") + ": file larger than 1073741824 bytes");
  EXPECT_LT(c.peakKiB, 64 * 1024);
  EXPECT_LT(c.cpuSeconds, 1.0);
}

// Neither its first bytes nor its last can belong to an archive: it is refused before it is read.
TEST(OpenGameFiles, ALargeFileThatIsNoArchiveIsRefusedFromItsEnds) {
  testkit::TempDir dir;
  cost c = costOfOpening(sparseFile(dir, "x.zip", (std::uintmax_t{1} << 30) - 1));
  EXPECT_EQ(c.error, "not an LZH or ZIP archive, or a self-extracting archive");
  EXPECT_LT(c.peakKiB, 16 * 1024);
  EXPECT_LT(c.cpuSeconds, 1.0);
}

TEST(OpenGameFiles, AnArchiveIsReadIntoOneBufferOfItsSize) {
  testkit::TempDir dir;
  // Large enough that a buffer grown by doubling shows, small enough to be cheap in a debug build.
  const std::uintmax_t size = 128u << 20;
  // Junk behind a ZIP signature, which the ZIP reader refuses from its first header.
  testkit::WriteFile(dir.path(), "junk.zip", "PK\x03\x04");
  std::filesystem::resize_file(dir.Path("junk.zip"), size);
  cost c = costOfOpening(dir.Path("junk.zip"));
  EXPECT_NE(c.error, "opened");
  EXPECT_LE(double(c.peakKiB) * 1024, 1.2 * double(size)) << c.peakKiB << " KiB";
}
#endif

}  // namespace
}  // namespace kelplay
