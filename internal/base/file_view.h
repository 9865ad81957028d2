#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace base {

using Time = std::chrono::time_point<std::chrono::system_clock, std::chrono::nanoseconds>;

enum class FileType { Regular, Dir, Other };

struct FileInfo {
  std::string name;  // last element of the name; "." for the top
  std::int64_t size = 0;
  std::uint32_t perm = 0;  // permission bits, such as 0444
  FileType type = FileType::Regular;
  Time modTime{};
  // Of a folder on disk: when its entries or its own times last changed, which nobody sets back (none
  // for files, and where the view keeps no such time).
  std::optional<Time> changeTime;

  bool IsDir() const { return type == FileType::Dir; }
  bool IsRegular() const { return type == FileType::Regular; }
};

struct DirEntry {
  std::string name;
  FileInfo info;
  bool IsDir() const { return info.IsDir(); }
};

// The one interface through which engines read a work: a read-only tree with slash-separated, relative
// names. Every operation refuses an invalid name (ValidViewName) with ErrInvalid before any lookup, and
// reports a missing name with ErrNotExist, both wrapped in a PathError.
class FileView {
 public:
  virtual ~FileView() = default;
  virtual Result<Bytes> ReadFile(std::string_view name) const = 0;
  virtual Result<FileInfo> Stat(std::string_view name) const = 0;
  // The folder's entries sorted by name (byte order).
  virtual Result<std::vector<DirEntry>> ReadDir(std::string_view name) const = 0;
};

using ViewPtr = std::shared_ptr<const FileView>;

// Valid UTF-8, elements separated by "/", no empty, "." or ".." element, no leading or trailing "/";
// "." alone names the top. Also refused: backslashes, NUL and a leading drive letter ("C:"), so that no
// name reaches outside its view on any platform.
bool ValidViewName(std::string_view name);
// An archive member's stored name as a view name: backslashes become slashes, a leading drive letter,
// empty and "." elements are dropped; none when a ".." element remains or the result is no valid name.
std::optional<std::string> CleanMemberName(std::string_view stored);
// "a" + "b" → "a/b"; "." + "b" → "b".
std::string JoinViewName(std::string_view dir, std::string_view name);
// "a/b/c" → "a/b"; "c" → ".".
std::string ViewDir(std::string_view name);
// "a/b/c" → "c".
std::string ViewBase(std::string_view name);

// A folder on disk. The folder need not exist: its first read fails then.
ViewPtr NewDirView(std::string root);

// The folders and files of a view whose members are held in memory (MemoryView, the archive views), by
// name element, so that every such view finds, lists and fails alike. Folders that member names only
// imply exist as if stored. A deep name costs time and memory in proportion to its length.
class MemberTree {
 public:
  MemberTree();

  // The folder and its missing ancestors, made with time t. The first member that makes a folder exist
  // gives it its time; where a file has the name, nothing happens. Below a file (a file A, then a folder
  // A/B) a folder exists that only its full name reaches: no listing shows it.
  void AddDir(std::string_view name, Time t);
  // A file whose bytes the view keeps as member; a later file of the same name replaces it. Left out
  // (false) where a folder has the name or a file has its parent's.
  bool AddFile(std::string_view name, std::int64_t size, Time t, std::size_t member);

  // The member of a regular file. Fails with "open NAME: invalid argument", "open NAME: file does not
  // exist" or, for a folder, "read LAST: is a directory" (LAST the name's last element).
  Result<std::size_t> Open(std::string_view name) const;
  // Fails as Open does for an invalid or missing name.
  Result<FileInfo> Stat(std::string_view name) const;
  // Sorted by name in byte order. A file fails with "readdir NAME: not a directory", otherwise as Open.
  Result<std::vector<DirEntry>> ReadDir(std::string_view name) const;

 private:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);
  struct node {
    bool dir = false;
    std::int64_t size = 0;
    Time modTime{};
    std::size_t member = none;  // of a file
    // Children by name element, as indices into nodes_, so that dropping a deep tree needs no recursion.
    std::map<std::string, std::size_t, std::less<>> sub;
  };

  FileInfo infoOf(const node& n, std::string name) const;
  // The node at a valid name, or none.
  std::size_t find(std::string_view name) const;
  std::size_t child(std::size_t parent, std::string_view elem, bool dir, Time t);

  std::vector<node> nodes_;  // [0] is the top folder "."
};

// A tree held in memory, for tests and generated works; folders are implied by file names.
class MemoryView final : public FileView {
 public:
  MemoryView() = default;
  // Adds or replaces a file; its folders are made as needed. As in an archive, a file is left out where
  // a folder has its name or a file its folder's.
  void Add(std::string name, Bytes data, Time modTime = {});
  void Add(std::string name, std::string_view data, Time modTime = {});
  void AddDir(std::string name, Time modTime = {});

  Result<Bytes> ReadFile(std::string_view name) const override;
  Result<FileInfo> Stat(std::string_view name) const override;
  Result<std::vector<DirEntry>> ReadDir(std::string_view name) const override;

 private:
  MemberTree tree_;
  std::vector<Bytes> files_;  // by the tree's member number
};

// The inner view restricted to one of its folders: names are taken relative to dir ("." keeps the view
// whole). The folder must exist.
Result<ViewPtr> SubView(ViewPtr inner, std::string_view dir);

}  // namespace base
