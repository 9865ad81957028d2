// The player's own small readers on any bytes. The first byte picks one, the rest is its input, split
// into lines where it takes several texts: the recent-works list, path cleaning and joining in both
// platforms' rules, dropped items, names found regardless of letter case, the first-generation save
// store's names and writes, the command line and DualSense reports.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "cmd/kelplay/classic/classic_saves.h"
#include "cmd/kelplay/launcher/recent.h"
#include "cmd/kelplay/settings/settings_folders.h"
#include "cmd/kelplay/shell/flags.h"
#include "cmd/kelplay/sources/dropped_files.h"
#include "cmd/kelplay/sources/paths.h"
#include "cmd/kelplay/sources/work_sources.h"
#include "internal/base/file_view.h"
#include "internal/base/files.h"
#include "internal/base/fold.h"
#include "internal/classic/work_files.h"
#include "internal/controls/dualsense.h"

namespace {

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  for (;;) {
    const size_t end = text.find('\n');
    out.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    text.remove_prefix(end + 1);
  }
}

// A folder made once per run: a recent list, a work folder, an archive and saves whose names differ in
// letter case. Its name is the process's own, so that runs at the same time (CI beside a long run) do not
// empty each other's; the fuzzer may leave without running destructors, so it goes at exit.
std::string scratchRoot() {
  return (std::filesystem::temp_directory_path() /
          fmt::format("kelplay-readers-fuzz-{}-{}", getuid(), getpid()))
      .string();
}

struct scratch {
  std::string root = scratchRoot();
  scratch() {
    std::filesystem::remove_all(root);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratchRoot(), ignored);
    });
    std::filesystem::create_directories(root + "/Work/DAT_RPG");
    std::filesystem::create_directories(root + "/saves");
    write("Work/RPG.EXE", "MZ");
    write("Work/DAT_RPG/PLAYER.DAT", "P");
    write("work.lzh", "-lh0-");
    write("saves/SAVEDATA.1", "one");
    write("saves/savedata.2", "two");
    write("saves/SaveData.2", "TWO");
    std::filesystem::create_directories(root + "/written");
    write("written/SaveData.1", "one");
  }
  void write(const std::string& name, std::string_view text) const {
    FILE* f = std::fopen((root + "/" + name).c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
};

void paths(std::string_view text) {
  for (kelplay::PathStyle style : {kelplay::PathStyle::Posix, kelplay::PathStyle::Windows}) {
    const std::string clean = kelplay::cleanPath(text, style);
    // Cleaning is lexical and complete: a clean path stays as it is.
    if (kelplay::cleanPath(clean, style) != clean) __builtin_trap();
    if (!text.empty() && kelplay::joinPath(text, "", style) != clean) __builtin_trap();
    if (kelplay::baseName(text, style).empty()) __builtin_trap();
    (void)kelplay::dirName(text, style);
    (void)kelplay::extName(text, style);
    if (kelplay::volumeNameLength(text, style) > text.size()) __builtin_trap();
    const size_t half = text.size() / 2;
    (void)kelplay::joinPath(text.substr(0, half), text.substr(half), style);
  }
}

void recent(const scratch& dir, std::string_view text) {
  const std::string path = dir.root + "/recent.txt";
  dir.write("recent.txt", text);
  std::ostringstream errors;
  const std::vector<std::string> list = kelplay::loadRecent(path, errors);
  auto check = [](const std::vector<std::string>& works) {
    if (works.size() > static_cast<size_t>(kelplay::maxRecentWorks)) __builtin_trap();
    for (size_t i = 0; i < works.size(); i++) {
      if (kelplay::cleanPath(works[i]) != works[i]) __builtin_trap();
      for (size_t j = 0; j < i; j++)
        if (kelplay::sameWork(works[i], works[j])) __builtin_trap();
    }
  };
  check(list);
  const std::vector<std::string> added =
      kelplay::addRecent(list, list.empty() ? std::string(text) : list.back());
  check(added);
}

void folding(std::string_view text) {
  const std::vector<std::string> names = lines(text);
  auto view = std::make_shared<base::MemoryView>();
  for (size_t i = 0; i + 1 < names.size(); i++) {
    if (base::ValidViewName(names[i])) view->Add(names[i], std::string_view(names[i]));
    if (base::EqualFold(names[i], names[i + 1]) != base::EqualFold(names[i + 1], names[i])) __builtin_trap();
  }
  const kelplay::dosFiles dos(view);
  const std::string& wanted = names.back();
  if (!base::EqualFold(wanted, wanted)) __builtin_trap();
  auto bytes = dos.ReadFile(wanted);
  // What a folded name finds is a file whose name folds equal.
  if (bytes && !base::EqualFold(std::string(bytes->begin(), bytes->end()), wanted)) __builtin_trap();
  (void)dos.Stat(wanted);
  (void)dos.ReadDir(wanted);
}

void dropped(const scratch& dir, std::string_view text) {
  std::vector<std::string> items = lines(text);
  const std::string wanted = items.back();
  items.pop_back();
  // Inside the scratch folder only: no dot, so no ".." leaves it.
  for (std::string& item : items) {
    for (char& c : item)
      if (c == '.') c = '_';
    item = dir.root + "/" + item;
  }
  items.push_back(dir.root + "/Work");
  items.push_back(dir.root + "/work.lzh");
  const kelplay::droppedFiles view(items);
  (void)view.ReadDir(".");
  (void)view.Stat(wanted);
  (void)view.ReadFile(wanted);
  (void)view.ReadDir(wanted);
  (void)view.AbsolutePath(wanted);
}

void saves(const scratch& dir, std::string_view text) {
  static kelplay::classicSaves store(dir.root + "/saves");
  const std::string name(text);
  auto bytes = store.ReadSave(name);
  if (bytes && !base::EqualFold(name, "SAVEDATA.1") && !base::EqualFold(name, "savedata.2")) __builtin_trap();
  (void)store.SaveTime(name);
}

// Durability is not what this checks, and a sync per input would cost more than the rest of it.
struct unsyncedFileOps final : base::FileOps {
  base::Status Sync(int) override { return base::Ok(); }
  base::Status SyncDir(const std::string&) override { return base::Ok(); }
};

// A save written under a slot's name, in any letter case, reads back as written: writes and reads pick
// the same file. The first line picks the slot and its letters' case, the rest is the save.
void written(const scratch& dir, std::string_view text) {
  static kelplay::classicSaves store(dir.root + "/written");
  const size_t end = text.find('\n');
  const std::string_view cases = text.substr(0, end);
  const std::string_view bytes = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  // The game's slot names, in the case the input picks.
  std::string name =
      fmt::format("SAVEDATA.{}", cases.empty() ? 1 : 1 + static_cast<std::uint8_t>(cases[0]) % 4);
  for (size_t i = 0; i < name.size(); i++) {
    if (i + 1 < cases.size() && (cases[i + 1] & 1) != 0) name[i] = static_cast<char>(std::tolower(name[i]));
  }
  unsyncedFileOps ops;
  const base::ScopedFileOps scoped(&ops);
  const base::ByteView save(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (!store.WriteSave(name, save).ok()) __builtin_trap();
  auto back = store.ReadSave(name);
  if (save.size() <= classic::SaveSize &&
      (!back || !std::equal(back->begin(), back->end(), save.begin(), save.end())))
    __builtin_trap();
}

void flags(std::string_view text) {
  std::vector<std::string> args = lines(text);
  std::string source, folder, dump;
  std::int64_t map = -1;
  bool hash = false, version = false;
  kelplay::FlagSet set;
  set.String("source", &source, "work");
  set.String("x", &folder, "folder");
  set.Int("map", &map, "map");
  set.String("dump-script", &dump, "file");
  set.Bool("hash", &hash, "hash");
  set.Bool("v", &version, "version");
  std::ostringstream err;
  (void)set.Parse(args, err);
  for (const std::string& arg : args) {
    std::int64_t n = 0;
    // Whatever parses reads back from its decimal form.
    if (kelplay::parseInt(arg, &n).empty()) {
      std::int64_t again = 0;
      if (!kelplay::parseInt(fmt::format("{}", n), &again).empty() || again != n) __builtin_trap();
    }
    bool b = false;
    (void)kelplay::parseBool(arg, &b);
  }
}

void pads(base::ByteView report) {
  (void)controls::decodeDualSense(report);
  std::wstring name;
  for (size_t i = 0; i + 1 < report.size(); i += 2)
    name.push_back(static_cast<wchar_t>(report[i] | report[i + 1] << 8));
  (void)controls::isDualSenseName(name);
}

}  // namespace

// The target is built from the readers' sources alone; the list it reads is named by the target, so the
// settings folder that names it for the player is never asked for.
std::string kelplay::userSettingsDir(std::ostream*) { return ""; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const scratch dir;
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 8) {
    case 0:
      recent(dir, text);
      break;
    case 1:
      paths(text);
      break;
    case 2:
      dropped(dir, text);
      break;
    case 3:
      folding(text);
      break;
    case 4:
      saves(dir, text);
      break;
    case 5:
      flags(text);
      break;
    case 7:
      written(dir, text);
      break;
    default:
      pads(base::ByteView(data + 1, size - 1));
      break;
  }
  return 0;
}
