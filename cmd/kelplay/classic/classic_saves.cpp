#include "cmd/kelplay/classic/classic_saves.h"

#include "cmd/kelplay/sources/work_sources.h"
#include "internal/base/files.h"
#include "internal/base/fold.h"

namespace kelplay {

classicSaves::classicSaves(std::string folder)
    : folder_(std::move(folder)), view_(NewDosFiles(base::NewDirView(folder_))) {}

base::Result<base::Bytes> classicSaves::ReadSave(std::string_view name) { return view_->ReadFile(name); }

base::Result<base::Time> classicSaves::SaveTime(std::string_view name) {
  auto info = view_->Stat(name);
  if (!info) return info.error();
  return info->modTime;
}

base::Status classicSaves::WriteSave(std::string_view name, base::ByteView bytes) {
  if (folder_.empty()) return errNoSaveFolder;
  std::string target(name);
  auto list = static_cast<const dosFiles&>(*view_).FS->ReadDir(".");
  if (!list) {
    if (!base::Is(list.error(), base::ErrNotExist)) return list.error();
  } else {
    // An existing save keeps its letter case, so the work's own runtime finds it again.
    for (const auto& e : *list) {
      if (base::EqualFold(e.name, name)) {
        target = e.name;
        break;
      }
    }
  }
  return base::ReplaceFile(folder_, target, bytes, "save");
}

}  // namespace kelplay
