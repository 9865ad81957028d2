/*
 * Names the members of a work by slash-separated relative names and reads them from a folder on
 * disk, from memory, or from one folder of another view. The name helpers work on text alone; the
 * views rely on them to refuse a bad name before it is turned into a path or passed on. A disk
 * read checks the name, builds the path, tests where its links lead, and only then touches the
 * target, so that order must stay. A restricted view only prefixes names and forwards them, while
 * the memory view leaves lookups to its tree and keeps the bytes itself.
 */
#include "internal/base/file_view.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "internal/base/files.h"
#include "internal/base/native_path.h"
#include "internal/base/real_path.h"
#include "internal/base/utf8.h"

namespace base {

bool ValidViewName(std::string_view name) {
  if (name == ".") return true;
  if (name.empty() || !ValidUTF8(name)) return false;
  if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return false;
  // Walks the elements one by one. For "a//b" the second element starts and ends at index 2 and is
  // empty; for "a/" it starts at the end of the name and is empty too, so both are refused here.
  size_t start = 0;
  for (;;) {
    size_t slash = name.find('/', start);
    std::string_view elem =
        name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (elem.empty() || elem == "." || elem == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

std::optional<std::string> CleanMemberName(std::string_view stored) {
  std::string text(stored);
  std::replace(text.begin(), text.end(), '\\', '/');
  if (text.size() >= 2 && text[1] == ':' &&
      ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z')))
    text.erase(0, 2);
  std::string name;
  size_t start = 0;
  // The last element ends at text.size(), which sets start one past it and ends the loop. "C:\x\y"
  // has become "/x/y" by now: its empty first element is dropped and "x/y" remains.
  while (start <= text.size()) {
    size_t slash = text.find('/', start);
    if (slash == std::string::npos) slash = text.size();
    std::string_view elem = std::string_view(text).substr(start, slash - start);
    start = slash + 1;
    if (elem.empty() || elem == ".") continue;
    // Refused even where it would cancel out: "a/../b" gives none, not "b".
    if (elem == "..") return std::nullopt;
    if (!name.empty()) name += '/';
    name += elem;
  }
  // Cleaning can bring forward what it removed once: "C:D:/x" loses "C:" and leaves "D:/x", which
  // is refused here, as are NUL and bytes that are not UTF-8.
  if (name.empty() || !ValidViewName(name)) return std::nullopt;
  return name;
}

// "." and the empty string add nothing on either side, so "GAME" joined with "." is "GAME" itself.
// Neither part is validated.
std::string JoinViewName(std::string_view dir, std::string_view name) {
  if (dir == "." || dir.empty()) return std::string(name);
  if (name == "." || name.empty()) return std::string(dir);
  std::string out(dir);
  out += '/';
  out += name;
  return out;
}

std::string ViewDir(std::string_view name) {
  size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return std::string(name.substr(0, slash));
}

std::string ViewBase(std::string_view name) {
  size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return std::string(name);
  return std::string(name.substr(slash + 1));
}

namespace {

Error invalidName(std::string_view op, std::string_view name) { return PathError(op, name, ErrInvalid); }

// A path that runs through a file, such as "A.DAT/x", counts as missing too. Other failures keep
// the system's text.
Error fsError(std::string_view op, std::string_view name, const std::error_code& ec) {
  if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
    return PathError(op, name, ErrNotExist);
  return PathError(op, name, Error::New(ec.message()));
}

Time toTime(std::filesystem::file_time_type t) {
  auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(sys);
}

std::optional<Time> changeTimeOf(const std::filesystem::path& p) {
#ifdef _WIN32
  // None on Windows, whose file systems find names regardless of letter case themselves.
  (void)p;
  return std::nullopt;
#else
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  return Time(std::chrono::seconds(st.st_ctim.tv_sec) + std::chrono::nanoseconds(st.st_ctim.tv_nsec));
#endif
}

// The caller passes the status, and so decides whether a link or its target is described. On
// return ec is set only if a regular file's size could not be read.
FileInfo infoOf(const std::filesystem::path& p, std::string name, const std::filesystem::file_status& st,
                std::error_code& ec) {
  FileInfo info;
  info.name = std::move(name);
  // Drops the bits above the nine for owner, group and others: 04755 becomes 0755.
  info.perm = static_cast<std::uint32_t>(st.permissions()) & 0777;
  if (st.type() == std::filesystem::file_type::directory) {
    info.type = FileType::Dir;
    info.changeTime = changeTimeOf(p);
  } else if (st.type() == std::filesystem::file_type::regular) {
    info.type = FileType::Regular;
    info.size = static_cast<std::int64_t>(std::filesystem::file_size(p, ec));
    if (ec) return info;
  } else {
    info.type = FileType::Other;
  }
  auto t = std::filesystem::last_write_time(p, ec);
  if (!ec) info.modTime = toTime(t);
  // An unreadable time is no failure: modTime keeps its default and the caller sees no error.
  ec.clear();
  return info;
}

class DirView final : public FileView {
 public:
  explicit DirView(std::string root) : root_(std::move(root)) {}

  Result<Bytes> ReadFile(std::string_view name) const override {
    if (!ValidViewName(name)) return invalidName("open", name);
    std::error_code ec;
    auto p = path(name);
    // Must come before the status call, which follows links.
    if (Error e = outside("open", name, p); !e.ok()) return e;
    auto st = std::filesystem::status(p, ec);
    if (ec) return fsError("open", name, ec);
    // Asked first because ReadWholeFile would refuse a folder merely as not regular.
    if (st.type() == std::filesystem::file_type::directory) return PathError("read", name, ErrIsDir);
    auto bytes = ReadWholeFile(PathToUTF8(p), MaxMemberSize);
    // ReadWholeFile words its errors with the disk path; these two are worded again with the
    // view's name. The file may also have vanished since the status call.
    if (!bytes) {
      if (Is(bytes.error(), ErrNotExist)) return PathError("open", name, ErrNotExist);
      if (Is(bytes.error(), ErrNotRegular)) return PathError("open", name, ErrNotRegular);
      return bytes.error();
    }
    return bytes;
  }

  Result<FileInfo> Stat(std::string_view name) const override {
    if (!ValidViewName(name)) return invalidName("stat", name);
    std::error_code ec;
    auto p = path(name);
    if (Error e = outside("stat", name, p); !e.ok()) return e;
    auto st = std::filesystem::status(p, ec);
    if (ec) return fsError("stat", name, ec);
    FileInfo info = infoOf(p, name == "." ? "." : ViewBase(name), st, ec);
    if (ec) return fsError("stat", name, ec);
    return info;
  }

  Result<std::vector<DirEntry>> ReadDir(std::string_view name) const override {
    if (!ValidViewName(name)) return invalidName("open", name);
    std::error_code ec;
    auto p = path(name);
    if (Error e = outside("open", name, p); !e.ok()) return e;
    std::filesystem::directory_iterator it(p, ec);
    if (ec) return fsError("open", name, ec);
    std::vector<DirEntry> out;
    // A failed increment makes the iterator equal to the end, so the loop stops and the check
    // after it reports the error instead of returning a short list.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (ec) return fsError("readdir", name, ec);
      std::error_code ec2;
      // A link that leads outside lists as what it is, not as its target.
      const bool away = it->is_symlink(ec2) && !ResolvesInside(PathToUTF8(it->path()), top());
      auto st = away ? it->symlink_status(ec2) : it->status(ec2);
      // Where the target's status cannot be had, the link's own is used, so one bad entry does not
      // fail the whole listing.
      if (ec2) st = it->symlink_status(ec2);
      DirEntry e;
      e.name = PathToUTF8(it->path().filename());
      e.info = infoOf(it->path(), e.name, st, ec2);
      out.push_back(std::move(e));
    }
    if (ec) return fsError("readdir", name, ec);
    // The directory iterator gives no particular order, but ReadDir promises byte order.
    std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    return out;
  }

 private:
  std::string top() const { return root_.empty() ? std::string(".") : root_; }

  // A name that resolves (through links, junctions) to a place outside the folder is not followed: it
  // reads as missing, so that a work folder cannot reach files beside it. Links inside keep working.
  Error outside(std::string_view op, std::string_view name, const std::filesystem::path& p) const {
    // The top is the boundary itself and may be reached through a link.
    if (name == ".") return Error();
    auto real = RealPath(PathToUTF8(p));
    // Without a real path there is nothing to compare, so the caller's next step is left to report
    // the failure.
    if (!real || ResolvesInside(*real, top())) return Error();
    return PathError(op, name, WithMessage(ErrNotExist, "link leads outside the folder"));
  }

  std::filesystem::path path(std::string_view name) const {
    std::filesystem::path p = PathFromUTF8(root_.empty() ? std::string(".") : root_);
    // Appending an absolute path would replace the root. Valid names have no leading slash or
    // drive letter, so callers must run ValidViewName first.
    if (name != ".") p /= PathFromUTF8(std::string(name));
    return p;
  }

  std::string root_;
};

// Forwards each call with dir_ put before the name. It checks the name itself first, because an
// empty one would join to dir_ and pass in the inner view as the folder's own name.
class SubViewImpl final : public FileView {
 public:
  SubViewImpl(ViewPtr inner, std::string dir) : inner_(std::move(inner)), dir_(std::move(dir)) {}

  Result<Bytes> ReadFile(std::string_view name) const override {
    if (!ValidViewName(name)) return invalidName("open", name);
    return inner_->ReadFile(JoinViewName(dir_, name));
  }
  Result<FileInfo> Stat(std::string_view name) const override {
    if (!ValidViewName(name)) return invalidName("open", name);
    auto info = inner_->Stat(JoinViewName(dir_, name));
    // The inner view names the folder by its last element, such as "DATA" for "GAME/DATA", but
    // here it is the top.
    if (info && name == ".") info->name = ".";
    return info;
  }
  Result<std::vector<DirEntry>> ReadDir(std::string_view name) const override {
    if (!ValidViewName(name)) return invalidName("open", name);
    return inner_->ReadDir(JoinViewName(dir_, name));
  }

 private:
  ViewPtr inner_;
  std::string dir_;
};

}  // namespace

ViewPtr NewDirView(std::string root) { return std::make_shared<DirView>(std::move(root)); }

// The folder is looked up once, when the view is made; later calls go straight to the inner view.
// For "." the inner view comes back as it is, without a lookup.
Result<ViewPtr> SubView(ViewPtr inner, std::string_view dir) {
  if (dir == ".") return inner;
  if (!ValidViewName(dir)) return invalidName("sub", dir);
  auto info = inner->Stat(dir);
  if (!info) return info.error();
  if (!info->IsDir()) return PathError("sub", dir, ErrNotDir);
  return ViewPtr(std::make_shared<SubViewImpl>(std::move(inner), std::string(dir)));
}

void MemoryView::AddDir(std::string name, Time modTime) { tree_.AddDir(name, modTime); }

void MemoryView::Add(std::string name, Bytes data, Time modTime) {
  const auto size = static_cast<std::int64_t>(data.size());
  // A file that exists keeps its member number, so its bytes are replaced in place and the other
  // numbers stay valid.
  if (auto was = tree_.Open(name)) {
    files_[*was] = std::move(data);
    tree_.AddFile(name, size, modTime, *was);
    return;
  }
  // The new number is the index that push_back fills next. Bytes are stored only if the tree took
  // the name; otherwise they are dropped and the number stays free, which keeps tree and vector in
  // step.
  if (tree_.AddFile(name, size, modTime, files_.size())) files_.push_back(std::move(data));
}

void MemoryView::Add(std::string name, std::string_view data, Time modTime) {
  Add(std::move(name), ToBytes(data), modTime);
}

// Returns a copy of the stored bytes; the tree's error for an invalid name, a missing name or a
// folder passes through unchanged.
Result<Bytes> MemoryView::ReadFile(std::string_view name) const {
  BASE_ASSIGN_OR_RETURN(std::size_t member, tree_.Open(name));
  return files_[member];
}

Result<FileInfo> MemoryView::Stat(std::string_view name) const { return tree_.Stat(name); }

Result<std::vector<DirEntry>> MemoryView::ReadDir(std::string_view name) const { return tree_.ReadDir(name); }

}  // namespace base
