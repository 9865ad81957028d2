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
  // Creates a new file dir/<prefix><random> with the given permission bits (less the umask); returns its
  // descriptor and path.
  virtual Result<std::pair<int, std::string>> CreateTemp(const std::string& dir, const std::string& prefix,
                                                         unsigned mode);
  // Opens path for writing, truncating it or creating it with the given mode.
  virtual Result<int> CreateTruncate(const std::string& path, unsigned mode);
  virtual Status Write(int fd, ByteView data);
  virtual Status Sync(int fd);
  virtual Status Close(int fd);
  virtual Status Rename(const std::string& from, const std::string& to);
  // Renames from to to only while to does not exist (ErrExist, wrapped, when it does).
  virtual Status RenameNew(const std::string& from, const std::string& to);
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

// Reads a whole regular file from disk into one buffer of its size, refusing one larger than maxSize from
// its size alone; anything else (a FIFO, a device) is refused with ErrNotRegular, without waiting on it.
Result<Bytes> ReadWholeFile(const std::string& path, std::int64_t maxSize = MaxMemberSize);

// Writes data to dir/name without ever leaving a half-written file under that name and without ever
// opening that name: a hidden temporary file ".<tag>-<digits>" (the mode less the umask) in dir is written,
// flushed, closed and renamed over name, and the folder is synced; the temporary file is removed on every
// failure, and temporaries of the same tag that an earlier, killed write left in dir are removed after a
// success. dir is created (0755) when missing. name must be a bare file name ("invalid file name %q"); a
// name that exists and is not a regular file (a folder, a FIFO, a link) is refused (ErrNotRegular, wrapped).
Status ReplaceFile(const std::string& dir, const std::string& name, ByteView data,
                   const std::string& tag = "save", unsigned mode = 0600);

// As ReplaceFile, but an existing name is never replaced: a regular file there fails with ErrExist
// (wrapped), also when it appears while the data is being written.
Status WriteNewFile(const std::string& dir, const std::string& name, ByteView data, const std::string& tag,
                    unsigned mode);

}  // namespace base
