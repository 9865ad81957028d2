/*
 * Keeps named members as a tree of nodes stored in one vector and linked by index, with node 0 as
 * the root directory. AddDir and AddFile build it, creating missing parents; Open, Stat and
 * ReadDir check the name, walk it with find and turn a failed lookup into a path error. Open
 * yields the member number given to AddFile, not any contents.
 */
#include "internal/base/file_view.h"

#include <utility>

#include "internal/base/error.h"

namespace base {

namespace {

// The name "." has no elements, so a walk stays at the root; "a/b" calls f with "a", then "b".
template <typename F>
void eachElement(std::string_view name, F&& f) {
  if (name == ".") return;
  size_t start = 0;
  for (;;) {
    size_t slash = name.find('/', start);
    f(name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return;
    start = slash + 1;
  }
}

}  // namespace

MemberTree::MemberTree() {
  nodes_.emplace_back();
  nodes_[0].dir = true;
}

// An existing child is returned unchanged, whatever dir and t say, so a directory keeps the time
// it was first added with.
std::size_t MemberTree::child(std::size_t parent, std::string_view elem, bool dir, Time t) {
  auto& sub = nodes_[parent].sub;
  if (auto it = sub.find(elem); it != sub.end()) return it->second;
  const std::size_t at = nodes_.size();
  sub.emplace(std::string(elem), at);
  // sub may move with nodes_: it is not used after this.
  node& made = nodes_.emplace_back();
  made.dir = dir;
  made.modTime = t;
  return at;
}

void MemberTree::AddDir(std::string_view name, Time t) {
  std::size_t n = 0;
  eachElement(name, [&](std::string_view elem) { n = child(n, elem, true, t); });
}

bool MemberTree::AddFile(std::string_view name, std::int64_t size, Time t, std::size_t member) {
  // A directory is never replaced by a file, which also refuses "."; a file added twice keeps the
  // last size, time and member.
  if (std::size_t existing = find(name); existing != none && nodes_[existing].dir) return false;
  const std::string parentName = ViewDir(name);
  AddDir(parentName, t);
  const std::size_t parent = find(parentName);
  // With a file "a" present, adding "a/b" ends here, because AddDir found the file and left it as
  // it was.
  if (!nodes_[parent].dir) return false;
  const std::size_t at = child(parent, ViewBase(name), false, t);
  node& file = nodes_[at];
  file.size = size;
  file.modTime = t;
  file.member = member;
  return true;
}

std::size_t MemberTree::find(std::string_view name) const {
  std::size_t n = 0;
  eachElement(name, [&](std::string_view elem) {
    // eachElement cannot be stopped early, so after a missing element the remaining ones are
    // passed over; none must not be used to index nodes_.
    if (n == none) return;
    const auto& sub = nodes_[n].sub;
    auto it = sub.find(elem);
    n = it == sub.end() ? none : it->second;
  });
  return n;
}

FileInfo MemberTree::infoOf(const node& n, std::string name) const {
  if (n.dir) return FileInfo{std::move(name), 0, 0555, FileType::Dir, n.modTime, std::nullopt};
  return FileInfo{std::move(name), n.size, 0444, FileType::Regular, n.modTime, std::nullopt};
}

Result<std::size_t> MemberTree::Open(std::string_view name) const {
  if (!ValidViewName(name)) return PathError("open", name, ErrInvalid);
  const std::size_t n = find(name);
  if (n == none) return PathError("open", name, ErrNotExist);
  if (nodes_[n].dir) return PathError("read", ViewBase(name), ErrIsDir);
  return nodes_[n].member;
}

Result<FileInfo> MemberTree::Stat(std::string_view name) const {
  if (!ValidViewName(name)) return PathError("open", name, ErrInvalid);
  const std::size_t n = find(name);
  if (n == none) return PathError("open", name, ErrNotExist);
  return infoOf(nodes_[n], ViewBase(name));
}

Result<std::vector<DirEntry>> MemberTree::ReadDir(std::string_view name) const {
  if (!ValidViewName(name)) return PathError("open", name, ErrInvalid);
  const std::size_t n = find(name);
  if (n == none) return PathError("open", name, ErrNotExist);
  if (!nodes_[n].dir) return PathError("readdir", name, ErrNotDir);
  std::vector<DirEntry> out;
  out.reserve(nodes_[n].sub.size());
  for (const auto& [elem, at] : nodes_[n].sub) out.push_back(DirEntry{elem, infoOf(nodes_[at], elem)});
  return out;
}

}  // namespace base
