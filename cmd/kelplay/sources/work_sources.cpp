#include "cmd/kelplay/sources/work_sources.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "cmd/kelplay/sources/archive_sources.h"
#include "cmd/kelplay/sources/work_names.h"
#include "internal/base/files.h"
#include "internal/base/fold.h"
#include "internal/base/native_path.h"
#include "internal/base/utf8.h"

namespace kelplay {

namespace {

// Archives of whole works are small; this only keeps a wrong file from exhausting memory.
constexpr std::int64_t kMaxArchiveSize = std::int64_t{1} << 30;

// A folder's time moves in steps as coarse as 2 seconds (FAT): a listing made sooner after the time may
// lack a name added within the same step, without the time changing.
constexpr auto kCoarsestFolderTime = std::chrono::seconds(3);

}  // namespace

namespace {

// Equal for two names exactly when they are equal under simple case folding.
std::string foldKey(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  base::ForEachRune(name, [&](char32_t r, size_t, size_t) { base::AppendRune(key, base::SimpleFoldKey(r)); });
  return key;
}

}  // namespace

std::shared_ptr<const dosFiles::folderNames> dosFiles::listed(const std::string& folder,
                                                              std::shared_ptr<const folderNames> missed,
                                                              bool* made) const {
  *made = false;
  if (!missed) {
    std::lock_guard<std::mutex> lock(mu_);
    if (auto it = folders_.find(folder); it != folders_.end()) return it->second;
  }
  // The time before the names: a change while they are read shows at the next miss.
  auto info = FS->Stat(folder);
  if (missed && missed->settled && info && missed->modTime == info->modTime &&
      missed->changeTime == info->changeTime)
    return missed;
  *made = true;
  auto names = std::make_shared<folderNames>();
  if (info) {
    names->modTime = info->modTime;
    names->changeTime = info->changeTime;
    names->settled = info->modTime + kCoarsestFolderTime <= std::chrono::system_clock::now();
  }
  auto list = FS->ReadDir(folder);
  // A failure is not kept: the folder may come back.
  if (!list) {
    names->failed = list.error();
    return names;
  }
  for (auto& e : *list) names->byKey[foldKey(e.name)].push_back(std::move(e.name));
  std::lock_guard<std::mutex> lock(mu_);
  folders_[folder] = names;
  return names;
}

base::Result<std::string> dosFiles::resolve(std::string_view name) const {
  std::string current = ".";
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string_view elem =
        name.substr(start, slash == std::string_view::npos ? name.size() - start : slash - start);
    // The exact entry wins over any number of others equal under folding.
    auto match = [elem](const folderNames& names) -> std::optional<std::string> {
      auto it = names.byKey.find(foldKey(elem));
      if (it == names.byKey.end()) return std::nullopt;
      const std::vector<std::string>& matches = it->second;
      if (std::find(matches.begin(), matches.end(), elem) != matches.end()) return std::string(elem);
      if (matches.size() != 1) return std::nullopt;
      return matches.front();
    };
    bool made = false;
    std::shared_ptr<const folderNames> folder = listed(current, nullptr, &made);
    if (!folder->failed.ok()) return folder->failed.error();
    std::optional<std::string> found = match(*folder);
    if (!found && !made) {
      folder = listed(current, folder, &made);
      if (!folder->failed.ok()) return folder->failed.error();
      found = match(*folder);
    }
    if (!found) return std::string();
    current = base::JoinViewName(current, *found);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return current;
}

template <typename T, typename Op>
base::Result<T> dosFiles::find(std::string_view name, Op op) const {
  base::Result<T> exact = op(name);
  if (exact.has_value() || !base::Is(exact.error(), base::ErrNotExist) || !base::ValidViewName(name))
    return exact;
  auto resolved = resolve(name);
  if (!resolved) return resolved.error();
  if (resolved->empty()) return exact;
  return op(*resolved);
}

base::Result<base::Bytes> dosFiles::ReadFile(std::string_view name) const {
  return find<base::Bytes>(name, [this](std::string_view n) { return FS->ReadFile(n); });
}

base::Result<base::FileInfo> dosFiles::Stat(std::string_view name) const {
  return find<base::FileInfo>(name, [this](std::string_view n) { return FS->Stat(n); });
}

base::Result<std::vector<base::DirEntry>> dosFiles::ReadDir(std::string_view name) const {
  return find<std::vector<base::DirEntry>>(name, [this](std::string_view n) { return FS->ReadDir(n); });
}

base::Result<GameFiles> openGameFiles(const std::string& source) {
  std::error_code ec;
  const auto type = std::filesystem::status(base::PathFromUTF8(source), ec).type();
  // A missing path is taken as a folder, to fail at its first read; a FIFO or a device is no work at all.
  if (!ec && type != std::filesystem::file_type::regular && type != std::filesystem::file_type::directory &&
      type != std::filesystem::file_type::not_found)
    return errNotWorkSource;
  if (ec || type != std::filesystem::file_type::regular)
    return GameFiles{NewDosFiles(base::NewDirView(source)), source};
  // A large file that is no archive would cost its size in memory and its reading time before the refusal.
  auto ends = base::ReadFileEnds(source, archiveHeadSize, archiveTailSize);
  if (!ends) return ends.error();
  if (!mayHoldArchive(ends->head, ends->tail)) return errNotArchive;
  auto bytes = base::ReadWholeFile(source, kMaxArchiveSize);
  if (!bytes) return bytes.error();
  auto archive = openArchive(std::move(*bytes));
  if (!archive) return archive.error();
  auto root = gameRoot(*archive);
  if (!root) return root.error();
  auto restricted = base::SubView(*archive, *root);
  if (!restricted) return restricted.error();
  return GameFiles{NewDosFiles(*restricted), archiveHome(source)};
}

}  // namespace kelplay
