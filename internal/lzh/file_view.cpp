#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/file_view.h"
#include "internal/lzh/lzh.h"

namespace lzh {

namespace {

// Complete when built and only read afterwards, so any number of threads may share it.
class archiveFS final : public base::FileView {
 public:
  explicit archiveFS(std::shared_ptr<const Archive> a) : archive(std::move(a)) {
    const auto& entries = archive->Entries();
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      if (e.Dir)
        tree.AddDir(e.Name, e.ModTime);
      else
        tree.AddFile(e.Name, e.Size, e.ModTime, i);
    }
  }

  base::Result<base::Bytes> ReadFile(std::string_view name) const override {
    BASE_ASSIGN_OR_RETURN(std::size_t member, tree.Open(name));
    auto bytes = archive->read(archive->Entries()[member]);
    if (!bytes) return base::PathError("open", name, bytes.error());
    return base::Bytes((*bytes)->begin(), (*bytes)->end());
  }

  // Answered from the header: a member is decoded only when it is read.
  base::Result<base::FileInfo> Stat(std::string_view name) const override { return tree.Stat(name); }

  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override {
    return tree.ReadDir(name);
  }

 private:
  std::shared_ptr<const Archive> archive;
  base::MemberTree tree;
};

}  // namespace

base::ViewPtr Archive::FS() const { return std::make_shared<archiveFS>(shared_from_this()); }

}  // namespace lzh
