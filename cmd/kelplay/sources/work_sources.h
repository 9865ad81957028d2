#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cmd/kelplay/sources/work_names.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"

namespace kelplay {

// A view that finds names regardless of letter case: an exact name wins; otherwise each element is
// resolved in its folder's listing (the exact entry, else the single entry equal under simple case
// folding). No match or several give the not-found error of the exact attempt. Each folder is listed
// once for the life of the view: a work's folders do not change while it is open, and a folder of
// thousands of files listed again for every name made opening a work take seconds.
class dosFiles final : public base::FileView {
 public:
  explicit dosFiles(base::ViewPtr inner) : FS(std::move(inner)) {}

  base::Result<base::Bytes> ReadFile(std::string_view name) const override;
  base::Result<base::FileInfo> Stat(std::string_view name) const override;
  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override;

  base::ViewPtr FS;

 private:
  // A folder's listing as lookups need it: its names by their folding key, in listing order.
  struct folderNames {
    base::Status failed;
    std::unordered_map<std::string, std::vector<std::string>> byKey;
  };

  // The name as stored, or empty when it cannot be resolved (or the listing error).
  base::Result<std::string> resolve(std::string_view name) const;
  std::shared_ptr<const folderNames> listed(const std::string& folder) const;
  template <typename T, typename Op>
  base::Result<T> find(std::string_view name, Op op) const;

  mutable std::mutex mu_;
  mutable std::map<std::string, std::shared_ptr<const folderNames>> folders_;
};

inline base::ViewPtr NewDosFiles(base::ViewPtr inner) { return std::make_shared<dosFiles>(std::move(inner)); }

struct GameFiles {
  base::ViewPtr files;
  std::string home;
};

// A source that is there but is neither a folder nor a regular file (a FIFO, a device).
inline const base::Error errNotWorkSource = base::Error::New("not a work folder or archive");

// A work source (a folder, or an LZH or ZIP archive or self-extracting program) as its file view and its
// home folder.
base::Result<GameFiles> openGameFiles(const std::string& source);

}  // namespace kelplay
