#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
// folding). No match or several give the not-found error of the exact attempt. A folder's listing is kept
// with the folder's modification time: a folder of thousands of files listed again for every name made
// opening a work take seconds. A name the listing misses lists the folder again when its modification or
// change time has changed since, so that a file put back into the work is found, also where the folder's
// modification time was put back with it (as cp -a and tar x do), which only the change time shows.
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
    std::optional<base::Time> modTime;     // the folder's, read before the listing
    std::optional<base::Time> changeTime;  // also moves when modTime is put back
    bool settled = false;                  // listed well after modTime: while the time stays, so do the names
    std::unordered_map<std::string, std::vector<std::string>> byKey;
  };

  // The name as stored, or empty when it cannot be resolved (or the listing error).
  base::Result<std::string> resolve(std::string_view name) const;
  // The kept listing of the folder, or a new one (made set). With missed, the kept one that missed a
  // name: a new listing unless the folder is known not to have changed since.
  std::shared_ptr<const folderNames> listed(const std::string& folder,
                                            std::shared_ptr<const folderNames> missed, bool* made) const;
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
