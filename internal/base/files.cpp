#include "internal/base/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "internal/base/files_lock.h"
#include "internal/base/native_path.h"
#include "internal/base/quote.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace base {

namespace {

// The system's own text, as its other tools print it ("file exists", "no such file or directory"),
// keeping the named identity where there is one.
Error errnoError(int e) {
  std::string text = std::strerror(e);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z' &&
      (text.size() < 2 || !(text[1] >= 'A' && text[1] <= 'Z')))
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  if (e == ENOENT) return WithMessage(ErrNotExist, text);
  if (e == EEXIST) return WithMessage(ErrExist, text);
  return Error::New(text);
}

#ifdef _WIN32
int openFile(const std::string& path, int flags, unsigned mode) {
  std::wstring w = PathFromUTF8(path).wstring();
  return ::_wopen(w.c_str(), flags | _O_BINARY, static_cast<int>(mode & 0600 ? _S_IREAD | _S_IWRITE : 0));
}
int writeFd(int fd, const void* p, size_t n) { return ::_write(fd, p, static_cast<unsigned>(n)); }
int syncFd(int fd) { return ::_commit(fd); }
int closeFd(int fd) { return ::_close(fd); }
#else
int openFile(const std::string& path, int flags, unsigned mode) {
  return ::open(path.c_str(), flags | O_CLOEXEC, static_cast<mode_t>(mode));
}
ssize_t writeFd(int fd, const void* p, size_t n) { return ::write(fd, p, n); }
int syncFd(int fd) { return ::fsync(fd); }
int closeFd(int fd) { return ::close(fd); }
#endif

std::string randomSuffix() {
  static thread_local std::mt19937_64 engine{std::random_device{}()};
  return fmt::format("{}", engine() % 10000000000ULL);
}

// The path each open descriptor was made for, so that write, flush and close failures name the file.
std::mutex g_pathsMu;
std::map<int, std::string> g_paths;

int remember(int fd, const std::string& path) {
  if (fd >= 0) {
    std::lock_guard<std::mutex> lock(g_pathsMu);
    g_paths[fd] = path;
  }
  return fd;
}

std::string pathOf(int fd) {
  std::lock_guard<std::mutex> lock(g_pathsMu);
  auto it = g_paths.find(fd);
  return it != g_paths.end() ? it->second : fmt::format("fd {}", fd);
}

void forget(int fd) {
  std::lock_guard<std::mutex> lock(g_pathsMu);
  g_paths.erase(fd);
}

FileOps& realOps() {
  static FileOps ops;
  return ops;
}
FileOps* g_ops = nullptr;

Error tooLarge(const std::string& path, std::int64_t maxSize) {
  return PathError("read", path, WithMessage(ErrTooLarge, fmt::format("file larger than {} bytes", maxSize)));
}

bool isBareName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find('\0') != std::string::npos) return false;
  if (name.find('/') != std::string::npos) return false;
#ifdef _WIN32
  if (name.find('\\') != std::string::npos || name.find(':') != std::string::npos) return false;
#endif
  return true;
}

}  // namespace

Result<int> FileOps::CreateExclusive(const std::string& path, unsigned mode) {
  int fd = openFile(path, O_WRONLY | O_CREAT | O_EXCL, mode);
  if (fd < 0) return PathError("open", path, errnoError(errno));
  return remember(fd, path);
}

Result<std::pair<int, std::string>> FileOps::CreateTemp(const std::string& dir, const std::string& prefix,
                                                        unsigned mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = JoinPath(dir, prefix + randomSuffix());
    int fd = openFile(path, O_RDWR | O_CREAT | O_EXCL, mode);
    if (fd >= 0) return std::make_pair(remember(fd, path), path);
    if (errno != EEXIST) return PathError("open", path, errnoError(errno));
  }
  return PathError("createtemp", JoinPath(dir, prefix + "*"), ErrExist);
}

Result<int> FileOps::CreateTruncate(const std::string& path, unsigned mode) {
  int fd = openFile(path, O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (fd < 0) return PathError("open", path, errnoError(errno));
  return remember(fd, path);
}

Status FileOps::Write(int fd, ByteView data) {
  size_t done = 0;
  while (done < data.size()) {
    auto n = writeFd(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return PathError("write", pathOf(fd), errnoError(errno));
    }
    done += static_cast<size_t>(n);
  }
  return Ok();
}

Status FileOps::Sync(int fd) {
  if (syncFd(fd) != 0) return PathError("sync", pathOf(fd), errnoError(errno));
  return Ok();
}

Status FileOps::Close(int fd) {
  std::string path = pathOf(fd);
  forget(fd);
  if (closeFd(fd) != 0) return PathError("close", path, errnoError(errno));
  return Ok();
}

Status FileOps::Rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::rename(PathFromUTF8(from), PathFromUTF8(to), ec);
  if (!ec) return Ok();
  Error cause = ec == std::errc::no_such_file_or_directory ? WithMessage(ErrNotExist, ec.message())
                                                           : Error::New(ec.message());
  return Wrap(cause, fmt::format("rename {} {}", from, to));
}

Status FileOps::RenameNew(const std::string& from, const std::string& to) {
#ifdef _WIN32
  // MoveFileW's rule: an existing target is an error, never replaced.
  if (::_wrename(PathFromUTF8(from).c_str(), PathFromUTF8(to).c_str()) == 0) return Ok();
  int e = errno;
  if (e == EACCES && std::filesystem::exists(std::filesystem::symlink_status(PathFromUTF8(to)))) e = EEXIST;
#else
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Ok();
  int e = errno;
  if (e == EINVAL || e == ENOSYS) {
#else
  int e = 0;
  {
#endif
    // A second name never replaces one that exists; the temporary name goes after it.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return Ok();
    }
    e = errno;
  }
#endif
  return Wrap(errnoError(e), fmt::format("rename {} {}", from, to));
}

Status FileOps::Remove(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::remove(PathFromUTF8(path), ec) && !ec) return PathError("remove", path, ErrNotExist);
  if (ec) return PathError("remove", path, Error::New(ec.message()));
  return Ok();
}

Status FileOps::MkdirAll(const std::string& path) {
  std::error_code ec;
  auto p = PathFromUTF8(path);
  if (std::filesystem::is_directory(p, ec)) return Ok();
#ifdef _WIN32
  std::filesystem::create_directories(p, ec);
  if (ec) return PathError("mkdir", path, Error::New(ec.message()));
#else
  // One folder at a time with mode 0755 under the umask, which stays as it is: another thread may be
  // creating a file at this moment.
  std::filesystem::path made;
  for (const auto& part : p) {
    made /= part;
    if (::mkdir(made.c_str(), 0755) == 0) continue;
    int e = errno;
    if (e == EEXIST && std::filesystem::is_directory(made, ec)) continue;
    return PathError("mkdir", path, errnoError(e == EEXIST ? ENOTDIR : e));
  }
#endif
  return Ok();
}

Status FileOps::SyncDir(const std::string& dir) {
#ifndef _WIN32
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return PathError("open", dir, errnoError(errno));
  // EINVAL: a file system that cannot sync a folder; there is nothing more to do for it.
  int rc = ::fsync(fd);
  int e = errno;
  ::close(fd);
  if (rc != 0 && e != EINVAL) return PathError("sync", dir, errnoError(e));
#else
  (void)dir;  // NTFS makes the rename itself durable
#endif
  return Ok();
}

namespace {

Result<std::intptr_t> lockAnswer(const std::string& path, const fileLock& l) {
  switch (l.status) {
    case fileLock::locked:
      return l.handle;
    case fileLock::busy:
      return PathError("lock", path, ErrLocked);
    case fileLock::gone:
      return PathError("lock", path, ErrNotExist);
    case fileLock::unsupported:
      return PathError("lock", path, WithMessage(ErrNoLocks, l.reason));
    case fileLock::failed:
      break;
  }
  return PathError("lock", path, Error::New(l.reason));
}

}  // namespace

Result<std::intptr_t> FileOps::Lock(const std::string& path) { return lockAnswer(path, LockFile(path)); }

Result<std::intptr_t> LockRefusal(const std::string& path, unsigned long code) {
  return lockAnswer(path, refusedLock(code));
}

void FileOps::Unlock(std::intptr_t lock) { UnlockFile(lock); }

Result<Bytes> FileOps::Read(const std::string& path, std::int64_t maxSize) {
  return ReadWholeFile(path, maxSize);
}

FileOps& CurrentFileOps() { return g_ops ? *g_ops : realOps(); }

ScopedFileOps::ScopedFileOps(FileOps* ops) : previous_(g_ops) { g_ops = ops; }
ScopedFileOps::~ScopedFileOps() { g_ops = previous_; }

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
#ifdef _WIN32
  const char sep = '\\';
  if (dir.back() == '\\' || dir.back() == '/') return dir + name;
#else
  const char sep = '/';
  if (dir.back() == '/') return dir + name;
#endif
  return dir + sep + name;
}

namespace {

// A regular file opened for reading, and its size; anything else is refused without blocking.
Result<std::pair<int, std::int64_t>> openRegular(const std::string& path) {
#ifdef _WIN32
  int fd = openFile(path, O_RDONLY, 0);
#else
  // Without blocking: opening a FIFO for reading would wait for a writer that never comes.
  int fd = openFile(path, O_RDONLY | O_NONBLOCK, 0);
#endif
  if (fd < 0) return PathError("open", path, errnoError(errno));
#ifdef _WIN32
  struct _stat64 st {};
  bool regular = ::_fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
#else
  struct stat st {};
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
  if (!regular) {
    closeFd(fd);
    return PathError("open", path, ErrNotRegular);
  }
  return std::pair{fd, static_cast<std::int64_t>(st.st_size)};
}

}  // namespace

Result<Bytes> ReadWholeFile(const std::string& path, std::int64_t maxSize) {
  BASE_ASSIGN_OR_RETURN(auto opened, openRegular(path));
  const int fd = opened.first;
  const std::int64_t size = opened.second;
  // The size is known before anything is read: a file over the bound costs nothing, and the bytes go
  // into one buffer of that size.
  if (size > maxSize) {
    closeFd(fd);
    return tooLarge(path, maxSize);
  }
  Bytes out(static_cast<size_t>(size));
  size_t got = 0;
  for (;;) {
    std::uint8_t probe[4096];
    // Past the stated size (a file that grows while it is read) the rest comes in small pieces.
    const bool past = got >= out.size();
    std::uint8_t* at = past ? probe : out.data() + got;
    const size_t room = past ? sizeof probe : std::min<size_t>(out.size() - got, size_t{1} << 30);
#ifdef _WIN32
    int n = ::_read(fd, at, static_cast<unsigned>(room));
#else
    ssize_t n = ::read(fd, at, room);
#endif
    if (n < 0) {
      if (errno == EINTR) continue;
      Error e = PathError("read", path, errnoError(errno));
      closeFd(fd);
      return e;
    }
    if (n == 0) break;
    if (past) {
      if (static_cast<std::int64_t>(out.size()) + n > maxSize) {
        closeFd(fd);
        return tooLarge(path, maxSize);
      }
      out.insert(out.end(), probe, probe + n);
    }
    got += static_cast<size_t>(n);
  }
  closeFd(fd);
  out.resize(got);
  return out;
}

Result<FileEnds> ReadFileEnds(const std::string& path, std::size_t headSize, std::size_t tailSize) {
  BASE_ASSIGN_OR_RETURN(auto opened, openRegular(path));
  const int fd = opened.first;
  FileEnds ends;
  ends.size = opened.second;
  auto readAt = [&](std::int64_t at, std::size_t n, Bytes& out) -> Status {
    out.resize(n);
    std::size_t got = 0;
    while (got < n) {
#ifdef _WIN32
      if (::_lseeki64(fd, at + static_cast<std::int64_t>(got), SEEK_SET) < 0)
        return PathError("read", path, errnoError(errno));
      int r = ::_read(fd, out.data() + got, static_cast<unsigned>(n - got));
#else
      ssize_t r =
          ::pread(fd, out.data() + got, n - got, static_cast<off_t>(at + static_cast<std::int64_t>(got)));
#endif
      if (r < 0) {
        if (errno == EINTR) continue;
        return PathError("read", path, errnoError(errno));
      }
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    out.resize(got);
    return Ok();
  };
  const std::size_t size = static_cast<std::size_t>(std::max<std::int64_t>(ends.size, 0));
  const std::size_t tail = std::min(tailSize, size);
  Status st1 = readAt(0, std::min(headSize, size), ends.head);
  if (st1.ok()) st1 = readAt(static_cast<std::int64_t>(size - tail), tail, ends.tail);
  closeFd(fd);
  if (!st1.ok()) return st1.error();
  return ends;
}

namespace {

// A name that exists and is no regular file is never written over: it may be a link that leads elsewhere,
// a FIFO whose reader never comes, or someone's folder.
Status checkTarget(const std::string& target, bool replace) {
  std::error_code ec;
  auto st = std::filesystem::symlink_status(PathFromUTF8(target), ec);
  if (ec || st.type() == std::filesystem::file_type::not_found) return Ok();
  if (st.type() != std::filesystem::file_type::regular) return PathError("write", target, ErrNotRegular);
  if (!replace) return PathError("open", target, errnoError(EEXIST));
  return Ok();
}

bool leftoverOf(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Where the file system has no locks, a temporary older than this is no live writer's: a write takes
// seconds at most.
constexpr auto kUnlockedLeftoverAge = std::chrono::hours(24 * 7);

// Temporaries of a write that was killed before its rename; nobody else names files so in the program's
// own folders. A temporary that a live writer holds is its own, whatever its age. Without locks, ages are
// taken on the file system's own clock, from the time of the file just written: a file server's or a FUSE
// file system's times may lie any distance from this machine's clock.
void removeLeftovers(FileOps& ops, const std::string& dir, const std::string& prefix,
                     const std::string& written) {
  std::error_code ec;
  struct leftover {
    std::string path;
    std::optional<std::filesystem::file_time_type> written;
  };
  std::vector<leftover> found;
  for (std::filesystem::directory_iterator it(PathFromUTF8(dir), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc) || it->is_symlink(typeEc)) continue;
    std::string name = PathToUTF8(it->path().filename());
    if (!leftoverOf(name, prefix)) continue;
    auto time = it->last_write_time(typeEc);
    found.push_back({JoinPath(dir, name), typeEc ? std::nullopt : std::optional(time)});
  }
  if (found.empty()) return;
  std::error_code nowEc;
  const auto now = std::filesystem::last_write_time(PathFromUTF8(written), nowEc);
  auto old = [&](const leftover& l) {
    if (nowEc || !l.written) return false;
    // In seconds, which no file time can overflow.
    using std::chrono::duration_cast, std::chrono::seconds;
    return duration_cast<seconds>(now.time_since_epoch()) -
               duration_cast<seconds>(l.written->time_since_epoch()) >
           kUnlockedLeftoverAge;
  };
  for (const leftover& l : found) {
    auto lock = ops.Lock(l.path);
    if (lock) {
      (void)ops.Remove(l.path);
      ops.Unlock(*lock);
    } else if (Is(lock.error(), ErrNoLocks) && old(l)) {
      (void)ops.Remove(l.path);
    }
  }
}

// Also a not-found error, as the rename reported it.
const Error errTempRemoved = WithMessage(ErrNotExist, "its temporary file was removed by another program");

// How often a writer makes a new temporary when another program took its last one away.
constexpr int kTempAttempts = 3;

// The reason alone, without the layers that name the temporary.
Error reasonOf(Error e, const std::string& temp) {
  while (e.Message().find(temp) != std::string::npos && !e.Causes().empty()) e = e.Causes().front();
  return e;
}

// A temporary's name before its digits.
std::string tempPrefix(const std::string& name, const WriteOptions& options) {
  if (!options.partialName) return "." + options.tag + "-";
#ifdef _WIN32
  const std::string hidden;  // Windows hides by attribute, not by name
#else
  const std::string hidden = ".";
#endif
  // A name as long as file systems allow (255 bytes) is cut between characters, so that the temporary's,
  // with its dot, ".partial-" and ten digits, still fits.
  constexpr size_t kLongestStem = 255 - 20;
  size_t stem = std::min(name.size(), kLongestStem);
  while (stem > 0 && stem < name.size() && (static_cast<unsigned char>(name[stem]) & 0xC0) == 0x80) --stem;
  return hidden + name.substr(0, stem) + ".partial-";
}

}  // namespace

FileWriter::FileWriter(std::string folder, std::string target, std::string temp, std::string prefix, int fd,
                       std::optional<std::intptr_t> lock, const WriteOptions& options)
    : folder_(std::move(folder)),
      target_(std::move(target)),
      temp_(std::move(temp)),
      prefix_(std::move(prefix)),
      fd_(fd),
      lock_(lock),
      replace_(options.replace),
      sweep_(options.sweep) {}

Result<std::unique_ptr<FileWriter>> FileWriter::Begin(const std::string& dir, const std::string& name,
                                                      const WriteOptions& options) {
  if (!isBareName(name)) return Error::New(fmt::format("invalid file name {}", Quote(name)));
  FileOps& ops = CurrentFileOps();
  const std::string folder = dir.empty() ? "." : dir;
  const std::string target = JoinPath(folder, name);
  if (options.makeFolder) {
    if (Status st = ops.MkdirAll(folder); !st.ok()) return Wrap(st.error(), "write " + target);
  }
  BASE_RETURN_IF_ERROR(checkTarget(target, options.replace));
  const std::string prefix = tempPrefix(name, options);
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    auto temp = ops.CreateTemp(folder, prefix, options.mode);
    if (!temp) return PathError("open", target, reasonOf(temp.error(), JoinPath(folder, prefix)));
    auto [fd, tempPath] = *temp;
    auto lock = ops.Lock(tempPath);
    if (lock || Is(lock.error(), ErrNoLocks)) {
      const auto held = lock ? std::optional<std::intptr_t>(*lock) : std::nullopt;
      return std::unique_ptr<FileWriter>(new FileWriter(folder, target, tempPath, prefix, fd, held, options));
    }
    (void)ops.Close(fd);
    // Locked or gone: another writer's sweep took the temporary before its lock; it removes it too.
    if (Is(lock.error(), ErrLocked) || Is(lock.error(), ErrNotExist)) continue;
    (void)ops.Remove(tempPath);
    return PathError("open", target, reasonOf(lock.error(), tempPath));
  }
  return PathError("open", target, errTempRemoved);
}

FileWriter::~FileWriter() {
  if (!done_) (void)Abort();
}

Error FileWriter::about(std::string_view op, const Error& e) const {
  if (Is(e, ErrNotExist) && !std::filesystem::exists(PathFromUTF8(temp_)))
    return PathError(op, target_, errTempRemoved);
  return PathError(op, target_, reasonOf(e, temp_));
}

Status FileWriter::Write(ByteView data) {
  if (done_) return PathError("write", target_, Error::New("file already closed"));
  if (Status st = CurrentFileOps().Write(fd_, data); !st.ok()) return about("write", st.error());
  return Ok();
}

Status FileWriter::discard() {
  FileOps& ops = CurrentFileOps();
  Status removed = ops.Remove(temp_);
  if (lock_) ops.Unlock(*lock_);
  done_ = true;
  if (removed.ok() || Is(removed.error(), ErrNotExist)) return Ok();
  return Wrap(reasonOf(removed.error(), temp_), "remove the temporary file of " + target_);
}

Status FileWriter::Abort() {
  if (done_) return Ok();
  Status closed = CurrentFileOps().Close(fd_);
  Error failed = closed.ok() ? Error() : about("close", closed.error());
  return Join({failed, discard().error()});
}

Status FileWriter::Commit() {
  if (done_) return PathError("write", target_, Error::New("file already closed"));
  FileOps& ops = CurrentFileOps();
  Error failed;
  if (Status st = ops.Sync(fd_); !st.ok()) failed = about("sync", st.error());
  if (Status st = ops.Close(fd_); !st.ok() && failed.ok()) failed = about("close", st.error());
  if (failed.ok()) {
    Status st = replace_ ? ops.Rename(temp_, target_) : ops.RenameNew(temp_, target_);
    if (!st.ok() && Is(st.error(), ErrExist))
      failed = PathError("open", target_, errnoError(EEXIST));
    else if (!st.ok())
      failed = about("rename", st.error());
  }
  if (!failed.ok()) return Join({failed, discard().error()});
  if (lock_) ops.Unlock(*lock_);
  done_ = true;
  if (sweep_) removeLeftovers(ops, folder_, prefix_, target_);
  // Until the folder is synced the rename may not survive a power loss.
  if (Status st = ops.SyncDir(folder_); !st.ok()) return Wrap(st.error(), "write " + target_);
  return Ok();
}

namespace {

Status placeFile(const std::string& dir, const std::string& name, ByteView data, const std::string& tag,
                 unsigned mode, bool replace) {
  const WriteOptions options{.tag = tag, .mode = mode, .replace = replace, .makeFolder = true};
  Status st;
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    BASE_ASSIGN_OR_RETURN(std::unique_ptr<FileWriter> writer, FileWriter::Begin(dir, name, options));
    st = writer->Write(data);
    if (st.ok()) st = writer->Commit();
    if (!st.ok()) (void)writer->Abort();
    // A temporary taken away by another program: the data is still here to write again.
    if (st.ok() || !Is(st.error(), errTempRemoved)) return st;
  }
  return st;
}

}  // namespace

Status ReplaceFile(const std::string& dir, const std::string& name, ByteView data, const std::string& tag,
                   unsigned mode) {
  return placeFile(dir, name, data, tag, mode, true);
}

Status WriteNewFile(const std::string& dir, const std::string& name, ByteView data, const std::string& tag,
                    unsigned mode) {
  return placeFile(dir, name, data, tag, mode, false);
}

}  // namespace base
