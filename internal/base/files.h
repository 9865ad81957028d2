#pragma once

#include <memory>
#include <string>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace base {

// The file operations that writers use, behind a seam: tests run as root, where permissions cannot make
// a step fail, so they install a FileOps that fails the step they want.
class FileOps {
 public:
  virtual ~FileOps() = default;
  // Creates path exclusively for writing with the given permission bits (less the umask).
  virtual Result<int> CreateExclusive(const std::string& path, unsigned mode);
  // Creates a new file dir/<prefix><random> with mode 0600; returns its descriptor and path.
  virtual Result<std::pair<int, std::string>> CreateTemp(const std::string& dir, const std::string& prefix);
  // Opens path for writing, truncating it or creating it with the given mode.
  virtual Result<int> CreateTruncate(const std::string& path, unsigned mode);
  virtual Status Write(int fd, ByteView data);
  virtual Status Sync(int fd);
  virtual Status Close(int fd);
  virtual Status Rename(const std::string& from, const std::string& to);
  virtual Status Remove(const std::string& path);
  // Creates path and its parents with mode 0755 (less the umask); an existing folder is success.
  virtual Status MkdirAll(const std::string& path);
  // Makes the folder's entries (a rename into it) durable.
  virtual Status SyncDir(const std::string& dir);
};

// The operations in force (the real ones unless a test installed others).
FileOps& CurrentFileOps();

// Installs ops for the lifetime of this object (tests only; not thread-safe).
class ScopedFileOps {
 public:
  explicit ScopedFileOps(FileOps* ops);
  ~ScopedFileOps();
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  FileOps* previous_;
};

// Joins native path elements with the platform's separator.
std::string JoinPath(const std::string& dir, const std::string& name);

// Reads a whole regular file from disk, refusing one larger than maxSize; anything else (a FIFO, a
// device) is refused with ErrNotRegular, without waiting on it.
Result<Bytes> ReadWholeFile(const std::string& path, std::int64_t maxSize = MaxMemberSize);

// Creates path only if it does not exist (ErrExist, wrapped, if it does) and writes data to it; a file
// begun by a failed write is removed.
Status WriteNewFile(const std::string& path, ByteView data, unsigned mode);

// Writes data to dir/name without ever leaving a half-written file under that name: a hidden temporary
// file ".<tag>-…" (mode 0600) in dir is written, flushed, closed and renamed over name, and the folder is
// synced; the temporary file is removed on every failure. dir is created (0755) when missing. name must be a
// bare file name
// ("invalid file name %q").
Status ReplaceFile(const std::string& dir, const std::string& name, ByteView data,
                   const std::string& tag = "save");

// Rewrites path in place (truncate, write, close); a new file gets the mode.
Status RewriteFile(const std::string& path, ByteView data, unsigned mode);

}  // namespace base
