#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/file_view.h"
#include "internal/lzh/lzh.h"

namespace lzh {

namespace {

std::string_view lastOf(std::string_view name) {
  size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

// The archive's folders, stored or only implied by member names, and its files, as a tree by name
// element, so that a deep name costs time and memory in proportion to its length. Complete when built
// and only read afterwards, so any number of threads may share it.
class archiveFS final : public base::FileView {
 public:
  explicit archiveFS(std::shared_ptr<const Archive> a) : archive(std::move(a)) {
    root.dir = true;
    root.info = dirInfo(".", {});
    for (const Entry& e : archive->Entries()) add(e);
  }

  base::Result<base::Bytes> ReadFile(std::string_view name) const override {
    if (!base::ValidViewName(name)) return base::PathError("open", name, base::ErrInvalid);
    const node* n = find(name);
    if (n && n->file) {
      auto bytes = archive->read(*n->file);
      if (!bytes) return base::PathError("open", name, bytes.error());
      return base::Bytes((*bytes)->begin(), (*bytes)->end());
    }
    if (n && n->dir) return base::PathError("read", lastOf(name), base::ErrIsDir);
    return base::PathError("open", name, base::ErrNotExist);
  }

  // Answered from the header: a member is decoded only when it is read.
  base::Result<base::FileInfo> Stat(std::string_view name) const override {
    if (!base::ValidViewName(name)) return base::PathError("open", name, base::ErrInvalid);
    const node* n = find(name);
    if (!n) return base::PathError("open", name, base::ErrNotExist);
    return n->infoNow();
  }

  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override {
    if (!base::ValidViewName(name)) return base::PathError("open", name, base::ErrInvalid);
    const node* n = find(name);
    if (!n) return base::PathError("open", name, base::ErrNotExist);
    if (!n->dir) return base::PathError("readdir", name, base::ErrNotDir);
    std::vector<base::DirEntry> out;
    out.reserve(n->sub.size());
    for (const auto& [elem, child] : n->sub) {
      base::FileInfo info = child->infoNow();
      out.push_back(base::DirEntry{info.name, std::move(info)});
    }
    return out;
  }

 private:
  // A folder or a file. Below a folder every node is listed; below a file (a file A, then a member
  // A/B/C) there can be folders that only their full names reach.
  struct node {
    bool dir = false;
    const Entry* file = nullptr;
    base::FileInfo info;  // of a folder
    // By name element, which points into an entry's name; std::map keeps byte order.
    std::map<std::string_view, node*> sub;

    base::FileInfo infoNow() const {
      if (dir) return info;
      return base::FileInfo{std::string(lastOf(file->Name)), file->Size, 0444, base::FileType::Regular,
                            file->ModTime};
    }
  };

  static base::FileInfo dirInfo(std::string_view name, base::Time t) {
    return base::FileInfo{std::string(name), 0, 0555, base::FileType::Dir, t};
  }

  template <typename F>
  static void eachElement(std::string_view name, F&& f) {
    if (name == ".") return;
    size_t start = 0;
    for (;;) {
      size_t slash = name.find('/', start);
      if (slash == std::string_view::npos) {
        f(name.substr(start));
        return;
      }
      f(name.substr(start, slash - start));
      start = slash + 1;
    }
  }

  const node* find(std::string_view name) const {
    const node* n = &root;
    eachElement(name, [&](std::string_view elem) {
      if (!n) return;
      auto it = n->sub.find(elem);
      n = it == n->sub.end() ? nullptr : it->second;
    });
    return n;
  }

  // The folder name with its missing ancestors, made with time t; the first member that makes a folder
  // exist gives it its time. Returns the node now at name (a file there stays a file).
  node* ensureDir(std::string_view name, base::Time t) {
    node* n = &root;
    eachElement(name, [&](std::string_view elem) {
      node*& slot = n->sub[elem];
      if (!slot) {
        slot = &nodes.emplace_back();
        slot->dir = true;
        slot->info = dirInfo(elem, t);
      }
      n = slot;
    });
    return n;
  }

  void add(const Entry& e) {
    if (e.Dir) {
      ensureDir(e.Name, e.ModTime);
      return;
    }
    if (const node* existing = find(e.Name); existing && existing->dir) return;
    size_t slash = e.Name.rfind('/');
    std::string_view name = e.Name;
    node* parent = ensureDir(slash == std::string::npos ? "." : name.substr(0, slash), e.ModTime);
    if (!parent->dir) return;
    node*& slot = parent->sub[lastOf(name)];
    if (!slot) slot = &nodes.emplace_back();
    slot->file = &e;
  }

  std::shared_ptr<const Archive> archive;
  node root;
  // Every other node; a deque keeps them in place, and dropping them needs no recursion however deep
  // the names go.
  std::deque<node> nodes;
};

}  // namespace

base::ViewPtr Archive::FS() const { return std::make_shared<archiveFS>(shared_from_this()); }

}  // namespace lzh
