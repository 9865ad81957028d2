#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

#ifdef _WIN32
// <windows.h> makes ReplaceFile a macro for ReplaceFileA/W, which would rename base::ReplaceFile in every
// file that also sees it: it is taken in here first, so that its macro is undone for good.
#include <windows.h>
#undef ReplaceFile
#endif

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
  // Takes an exclusive advisory lock on path without waiting, through a handle of its own that outlives
  // the writer's descriptor: ErrLocked (wrapped) while another writer holds it, ErrNotExist (wrapped) when
  // path no longer names the file that was locked, ErrNoLocks (wrapped) where the file system has none.
  virtual Result<std::intptr_t> Lock(const std::string& path);
  virtual void Unlock(std::intptr_t lock);
  // Reads a whole regular file (ReadWholeFile), so that tests can fail a read too.
  virtual Result<Bytes> Read(const std::string& path, std::int64_t maxSize);
};

inline const Error ErrLocked = Error::New("locked by another writer");
// The file system has no locks to give (a network mount without its lock service): writers go on without.
inline const Error ErrNoLocks = Error::New("file locks not supported");
// A file refused unread for its size.
inline const Error ErrTooLarge = Error::New("file too large");

// What FileOps::Lock answers when the system refuses the lock on path with code (errno; GetLastError on
// Windows), for tests that make a lock fail as a file system would.
Result<std::intptr_t> LockRefusal(const std::string& path, unsigned long code);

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

// The first and the last bytes of a regular file, refused as ReadWholeFile refuses; for a file shorter
// than headSize or tailSize they are the whole file.
struct FileEnds {
  Bytes head, tail;
  std::int64_t size = 0;
};
Result<FileEnds> ReadFileEnds(const std::string& path, std::size_t headSize, std::size_t tailSize);

struct WriteOptions {
  std::string tag = "save";  // the temporary is ".<tag>-<digits>"
  unsigned mode = 0600;      // less the umask
  bool replace = true;       // false: an existing name is never replaced (ErrExist, wrapped)
  bool makeFolder = true;    // false: a missing folder fails (ErrNotExist, wrapped)
  // false in a folder the user named: a file there that looks like a leftover may be anyone's.
  bool sweep = true;
  // The temporary is named after the file instead, "<name>.partial-<digits>", hidden by a leading dot
  // where that hides a file: a leftover of a killed write in a folder the user named says what it is.
  bool partialName = false;
};

// A file written by way of a hidden temporary ".<tag>-<digits>" in its folder, which takes the name only
// when Commit succeeds. The writer keeps a lock on its temporary until the rename, so that another
// writer's sweep of leftovers in the folder passes it by; where the file system has no locks it writes
// without one, and sweeps there remove only leftovers older than any write lasts, by the file system's
// own clock. A writer destroyed before Commit removes its temporary. Every failure names dir/name and its
// reason, never the temporary.
class FileWriter {
 public:
  // Checks the name ("invalid file name %q"), makes the folder, refuses a name that is no regular file
  // (ErrNotRegular) or, without replace, any existing name, and creates and locks the temporary.
  static Result<std::unique_ptr<FileWriter>> Begin(const std::string& dir, const std::string& name,
                                                   const WriteOptions& options);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  Status Write(ByteView data);
  // Flushes and closes the temporary, gives it the name, removes the leftovers of killed writes of the
  // same tag (unless told not to sweep) and syncs the folder. A failure before the rename removes the
  // temporary (that failure joined behind).
  Status Commit();
  // Closes and removes the temporary; the failures of both, joined.
  Status Abort();

  const std::string& Target() const { return target_; }
  // For a signal handler that has to remove it.
  const std::string& TempPath() const { return temp_; }

 private:
  FileWriter(std::string folder, std::string target, std::string temp, std::string prefix, int fd,
             std::optional<std::intptr_t> lock, const WriteOptions& options);
  Error about(std::string_view op, const Error& e) const;
  Status discard();

  std::string folder_, target_, temp_, prefix_;
  int fd_;
  std::optional<std::intptr_t> lock_;  // none where the file system has no locks
  bool replace_, sweep_;
  bool done_ = false;
};

// Writes data to dir/name through a FileWriter: a failed write leaves the old file as it was, and a write
// whose temporary another program removed before the rename is made again.
Status ReplaceFile(const std::string& dir, const std::string& name, ByteView data,
                   const std::string& tag = "save", unsigned mode = 0600);

// As ReplaceFile, but an existing name is never replaced: a regular file there fails with ErrExist
// (wrapped), also when it appears while the data is being written.
Status WriteNewFile(const std::string& dir, const std::string& name, ByteView data, const std::string& tag,
                    unsigned mode);

}  // namespace base
