#include "cmd/kelplay/classic/classic_saves.h"

#include <chrono>

#include <fmt/format.h>

#include "internal/base/files.h"
#include "internal/base/fold.h"
#include "internal/base/local_zone.h"
#include "internal/classic/work_files.h"

namespace kelplay {

classicSaves::classicSaves(std::string folder)
    : folder_(std::move(folder)), view_(base::NewDirView(folder_)) {}

base::Result<std::string> classicSaves::fileFor(std::string_view name) const {
  std::string target(name);
  // Listed afresh each time: saves appear in the folder while the work plays, which a case-insensitive
  // view's listing, kept for its life, would not see.
  auto list = view_->ReadDir(".");
  if (!list) {
    if (!base::Is(list.error(), base::ErrNotExist)) return list.error();
    return target;
  }
  // The name itself when it is there, else the first that matches ignoring letter case in name order:
  // reads and writes agree even when several files differ only in case, and an existing save keeps its
  // letter case, so the work's own runtime finds it again.
  const base::DirEntry* folded = nullptr;
  for (const auto& e : *list) {
    if (e.name == name) return target;
    if (!folded && base::EqualFold(e.name, name)) folded = &e;
  }
  if (folded) target = folded->name;
  return target;
}

base::Result<base::Bytes> classicSaves::ReadSave(std::string_view name) {
  BASE_ASSIGN_OR_RETURN(std::string file, fileFor(name));
  // Every listing of the slots reads each save: a file larger than any save is refused unread.
  if (auto info = view_->Stat(file); info && info->IsRegular() && info->size > classic::SaveSize)
    return base::Error::New(
        fmt::format("{}: invalid save length {}, want {}", file, info->size, classic::SaveSize));
  return view_->ReadFile(file);
}

base::Result<classic::ZonedTime> classicSaves::SaveTime(std::string_view name) {
  BASE_ASSIGN_OR_RETURN(std::string file, fileFor(name));
  auto info = view_->Stat(file);
  if (!info) return info.error();
  auto seconds = std::chrono::floor<std::chrono::seconds>(info->modTime).time_since_epoch().count();
  return classic::ZonedTime{info->modTime, base::LocalZoneOffset(seconds)};
}

base::Status classicSaves::WriteSave(std::string_view name, base::ByteView bytes) {
  if (folder_.empty()) return errNoSaveFolder;
  BASE_ASSIGN_OR_RETURN(std::string target, fileFor(name));
  return base::ReplaceFile(folder_, target, bytes, "save");
}

}  // namespace kelplay
