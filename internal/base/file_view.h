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

// A tree held in memory, for tests and generated works; folders are implied by file names.
class MemoryView final : public FileView {
 public:
  MemoryView() = default;
  // Adds or replaces a file; its folders are made as needed.
  void Add(std::string name, Bytes data, Time modTime = {});
  void Add(std::string name, std::string_view data, Time modTime = {});
  void AddDir(std::string name, Time modTime = {});

  Result<Bytes> ReadFile(std::string_view name) const override;
  Result<FileInfo> Stat(std::string_view name) const override;
  Result<std::vector<DirEntry>> ReadDir(std::string_view name) const override;

 private:
  struct File {
    Bytes data;
    Time modTime;
  };
  std::map<std::string, File, std::less<>> files_;
  std::map<std::string, Time, std::less<>> dirs_;
};

// The inner view restricted to one of its folders: names are taken relative to dir ("." keeps the view
// whole). The folder must exist.
Result<ViewPtr> SubView(ViewPtr inner, std::string_view dir);

}  // namespace base
