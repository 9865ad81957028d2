/*
 * Shows a list of separate paths as one folder whose entries are the paths' last components.
 * locate matches the first part of a name to a path and leaves the rest relative to it; the other
 * methods answer "." themselves where they allow it and pass the remainder to a directory view
 * made for that call.
 */
#include "cmd/kelplay/sources/dropped_files.h"

#include <algorithm>

#include "cmd/kelplay/sources/paths.h"

namespace kelplay {

base::Result<std::pair<std::string, std::string>> droppedFiles::locate(std::string_view op,
                                                                       std::string_view name) const {
  if (!base::ValidViewName(name)) return base::PathError(op, name, base::ErrInvalid);
  auto slash = name.find('/');
  std::string_view top = name.substr(0, slash);
  // "a/b/c" gives top "a" and rest "b/c"; a bare "a" gives ".", meaning the item itself.
  std::string rest = slash == std::string_view::npos ? "." : std::string(name.substr(slash + 1));
  // If two paths end in the same name, the first one in the list answers.
  for (const auto& p : paths_)
    if (baseName(p) == top) return std::pair{p, rest};
  return base::PathError(op, name, base::ErrNotExist);
}

base::Result<base::Bytes> droppedFiles::ReadFile(std::string_view name) const {
  if (name == ".") return base::PathError("read", name, base::ErrIsDir);
  BASE_ASSIGN_OR_RETURN(auto at, locate("open", name));
  // The item may be a plain file, which cannot be the root of a directory view, so it is read
  // through its parent.
  if (at.second == ".") return base::NewDirView(dirName(at.first))->ReadFile(baseName(at.first));
  return base::NewDirView(at.first)->ReadFile(at.second);
}

base::Result<base::FileInfo> droppedFiles::Stat(std::string_view name) const {
  if (name == ".") {
    base::FileInfo top;
    top.name = ".";
    top.type = base::FileType::Dir;
    top.perm = 0555;
    return top;
  }
  BASE_ASSIGN_OR_RETURN(auto at, locate("stat", name));
  if (at.second == ".") return base::NewDirView(dirName(at.first))->Stat(baseName(at.first));
  return base::NewDirView(at.first)->Stat(at.second);
}

base::Result<std::vector<base::DirEntry>> droppedFiles::ReadDir(std::string_view name) const {
  if (name != ".") {
    BASE_ASSIGN_OR_RETURN(auto at, locate("open", name));
    return base::NewDirView(at.first)->ReadDir(at.second);
  }
  std::vector<base::DirEntry> entries;
  for (const auto& p : paths_) {
    std::string item = baseName(p);
    // One path that cannot be examined fails the whole listing.
    BASE_ASSIGN_OR_RETURN(auto info, base::NewDirView(dirName(p))->Stat(item));
    entries.push_back(base::DirEntry{item, std::move(info)});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const base::DirEntry& a, const base::DirEntry& b) { return a.name < b.name; });
  return entries;
}

base::Result<std::string> droppedFiles::AbsolutePath(std::string_view name) const {
  BASE_ASSIGN_OR_RETURN(auto at, locate("abs", name));
  // Just the items themselves have an answer here; a name below one is invalid.
  if (at.second != ".") return base::PathError("abs", name, base::ErrInvalid);
  return at.first;
}

}  // namespace kelplay
