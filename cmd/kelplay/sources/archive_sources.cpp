#include "cmd/kelplay/sources/archive_sources.h"

#include <archive.h>
#include <archive_entry.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <locale.h>
#endif

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <fmt/format.h>

#include "internal/base/fold.h"
#include "internal/base/sjis.h"
#include "internal/base/utf8.h"
#include "internal/lzh/lzh.h"

namespace kelplay {

namespace {

struct ArchiveCloser {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveCloser>;

base::Error zipError(struct archive* a, std::string_view what) {
  const char* msg = archive_error_string(a);
  return base::Error::New(fmt::format("zip: {}{}{}", what, msg ? ": " : "", msg ? msg : ""));
}

// libarchive turns UTF-8-flagged names into the locale's charset and drops the name when it cannot (the
// C locale cannot hold any non-ASCII name). Under a UTF-8 character type the name comes through as it
// is stored; names without the flag are never converted, so Shift_JIS bytes stay raw either way.
class utf8Names {
 public:
  utf8Names() {
#ifndef _WIN32
    if (locale_t utf8 = utf8Locale()) previous_ = ::uselocale(utf8);
#endif
  }
  ~utf8Names() {
#ifndef _WIN32
    if (previous_) ::uselocale(previous_);
#endif
  }
  utf8Names(const utf8Names&) = delete;
  utf8Names& operator=(const utf8Names&) = delete;

 private:
#ifndef _WIN32
  static locale_t utf8Locale() {
    static const locale_t made = [] {
      for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8", "UTF-8"})
        if (locale_t l = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return l;
      return static_cast<locale_t>(nullptr);
    }();
    return made;
  }
  locale_t previous_ = nullptr;
#endif
};

// ARCHIVE_WARN is a header that was read with a complaint (a name the locale cannot show); the entry
// is there all the same.
bool headerRead(int rc) { return rc == ARCHIVE_OK || rc == ARCHIVE_WARN; }

#ifndef _WIN32
// The stored name, or its UTF-8 form where the reader could not give it in the locale's charset.
const char* entryName(struct archive_entry* entry) {
  if (const char* raw = archive_entry_pathname(entry)) return raw;
  return archive_entry_pathname_utf8(entry);
}
#endif

// charset: how names without the UTF-8 flag are read (empty: the reader's default).
base::Result<ArchivePtr> openReader(const base::Bytes& data, const char* charset = nullptr) {
  ArchivePtr a(archive_read_new());
  if (!a) return base::Error::New("zip: out of memory");
  archive_read_support_format_zip(a.get());
  if (charset != nullptr &&
      archive_read_set_format_option(a.get(), "zip", "hdrcharset", charset) != ARCHIVE_OK)
    return zipError(a.get(), "cannot read names");
  if (archive_read_open_memory(a.get(), data.data(), data.size()) != ARCHIVE_OK)
    return zipError(a.get(), "cannot open archive");
  return a;
}

#ifdef _WIN32
// On Windows libarchive holds every name as UTF-16, decoded from a code page, and never hands out the
// stored bytes. Read through code page 437, which maps each byte to a character of its own, a name
// without the UTF-8 flag gives its bytes back; read again through 1251, which shares no character with
// 437 above 0x7F, it differs exactly when it holds such bytes. A flagged name reads the same both ways
// and is UTF-8.
std::string wideToCodePage(const wchar_t* w, UINT page) {
  int n = WideCharToMultiByte(page, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(page, 0, w, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

base::Result<std::vector<std::wstring>> wideNames(const base::Bytes& data, const char* charset) {
  BASE_ASSIGN_OR_RETURN(ArchivePtr a, openReader(data, charset));
  std::vector<std::wstring> names;
  struct archive_entry* entry = nullptr;
  for (;;) {
    int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (!headerRead(rc)) return zipError(a.get(), "cannot read entry");
    const wchar_t* w = archive_entry_pathname_w(entry);
    names.push_back(w != nullptr ? w : L"");
  }
  return names;
}

// The stored names, by entry, as the bytes a POSIX reader gets.
base::Result<std::vector<std::string>> storedNames(const base::Bytes& data) {
  BASE_ASSIGN_OR_RETURN(std::vector<std::wstring> asBytes, wideNames(data, "CP437"));
  BASE_ASSIGN_OR_RETURN(std::vector<std::wstring> other, wideNames(data, "CP1251"));
  std::vector<std::string> names;
  for (size_t i = 0; i < asBytes.size(); ++i) {
    const bool flagged = i < other.size() && asBytes[i] == other[i];
    std::string name = wideToCodePage(asBytes[i].c_str(), flagged ? CP_UTF8 : 437);
    // A decoded DOS name has had its backslashes made slashes, a Shift_JIS trail byte 0x5C among them,
    // which a reader of the undecodable bytes keeps: zipName makes separators of them after decoding.
    if (!flagged) std::replace(name.begin(), name.end(), '/', '\\');
    names.push_back(std::move(name));
  }
  return names;
}
#endif

// A ZIP archive's members, read from the bytes each time they are asked for into a buffer of their
// declared size that the caller takes: nothing is held twice. A member that fails keeps its failure.
class ZipView final : public base::FileView {
 public:
  struct Member {
    size_t index;       // position among the reader's entries
    std::int64_t size;  // -1 when the archive does not say; refused when read, as one over the bound
  };

  ZipView(std::shared_ptr<const base::Bytes> data, std::vector<Member> members, base::MemberTree tree)
      : data_(std::move(data)), members_(std::move(members)), tree_(std::move(tree)) {}

  base::Result<base::Bytes> ReadFile(std::string_view name) const override {
    BASE_ASSIGN_OR_RETURN(std::size_t at, tree_.Open(name));
    const Member& member = members_[at];
    std::lock_guard<std::mutex> lock(mu_);
    if (auto failed = failed_.find(member.index); failed != failed_.end())
      return base::PathError("open", name, failed->second);
    auto bytes = extract(member);
    if (!bytes) {
      failed_.emplace(member.index, bytes.error());
      return base::PathError("open", name, bytes.error());
    }
    return bytes;
  }

  base::Result<base::FileInfo> Stat(std::string_view name) const override { return tree_.Stat(name); }

  base::Result<std::vector<base::DirEntry>> ReadDir(std::string_view name) const override {
    return tree_.ReadDir(name);
  }

 private:
  base::Result<base::Bytes> extract(const Member& m) const {
    if (m.size < 0 || m.size > base::MaxMemberSize)
      return base::Error::New(fmt::format("zip: unsupported size {}", m.size));
    utf8Names names;
    // One reader goes through the members in order; only a member before its place opens a new one.
    if (!reader_ || m.index < next_) {
      reader_.reset();
      BASE_ASSIGN_OR_RETURN(reader_, openReader(*data_));
      next_ = 0;
    }
    struct archive* a = reader_.get();
    struct archive_entry* entry = nullptr;
    for (;;) {
      int rc = archive_read_next_header(a, &entry);
      if (!headerRead(rc)) {
        base::Error err = zipError(a, "cannot read entry");
        reader_.reset();
        return err;
      }
      if (next_++ == m.index) break;
    }
    auto data = readData(a, static_cast<size_t>(m.size));
    if (!data) reader_.reset();
    return data;
  }

  static base::Result<base::Bytes> readData(struct archive* a, size_t size) {
    base::Bytes out(size);
    size_t got = 0;
    for (;;) {
      // One byte of room beyond the declared size tells a member that holds more than it says.
      std::uint8_t extra;
      void* dst = got < out.size() ? static_cast<void*>(out.data() + got) : &extra;
      size_t room = got < out.size() ? out.size() - got : 1;
      la_ssize_t n = archive_read_data(a, dst, room);
      if (n < 0) return zipError(a, "cannot read data");
      if (n == 0) break;
      if (got >= out.size()) return base::Error::New("zip: member is larger than its declared size");
      got += static_cast<size_t>(n);
    }
    if (got != out.size())
      return base::Error::New(fmt::format("zip: member holds {} bytes, want {}", got, out.size()));
    return out;
  }

  std::shared_ptr<const base::Bytes> data_;
  std::vector<Member> members_;  // by the tree's member number
  base::MemberTree tree_;
  mutable std::mutex mu_;
  mutable std::map<size_t, base::Error> failed_;
  // Over data_, just past the header of entry next_ - 1; none until a member is read or after a failure.
  mutable ArchivePtr reader_;
  mutable size_t next_ = 0;
};

bool isZipSignature(const base::Bytes& d) {
  return d.size() >= 4 && d[0] == 0x50 && d[1] == 0x4B &&
         ((d[2] == 0x03 && d[3] == 0x04) || (d[2] == 0x05 && d[3] == 0x06));
}

}  // namespace

std::string zipName(std::string_view name, bool notUTF8) {
  std::string out(name);
  if (notUTF8 && !base::ValidUTF8(name)) {
    if (auto decoded = base::DecodeShiftJISStrict(base::AsBytes(name))) out = *decoded;
  }
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

base::Result<base::ViewPtr> openZip(base::Bytes bytes) {
  return openZip(std::make_shared<const base::Bytes>(std::move(bytes)));
}

base::Result<base::ViewPtr> openZip(std::shared_ptr<const base::Bytes> data) {
  utf8Names names;
#ifdef _WIN32
  BASE_ASSIGN_OR_RETURN(std::vector<std::string> stored, storedNames(*data));
#endif
  BASE_ASSIGN_OR_RETURN(ArchivePtr a, openReader(*data));
  std::vector<ZipView::Member> members;
  base::MemberTree tree;
  struct archive_entry* entry = nullptr;
  for (size_t index = 0;; ++index) {
    int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (!headerRead(rc)) return zipError(a.get(), "cannot read entry");
    if (archive_entry_is_encrypted(entry)) return errEncryptedZip;
#ifdef _WIN32
    if (index >= stored.size()) continue;
    const char* raw = stored[index].c_str();
#else
    const char* raw = entryName(entry);
    if (raw == nullptr) continue;
#endif
    // The reader marks names that are not UTF-8 by leaving them undecoded; decide from the bytes.
    auto name = base::CleanMemberName(zipName(raw, !base::ValidUTF8(raw)));
    if (!name) continue;
    base::Time t{std::chrono::seconds(archive_entry_mtime(entry))};
    if (archive_entry_filetype(entry) == AE_IFDIR) {
      tree.AddDir(*name, t);
      continue;
    }
    std::int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    if (tree.AddFile(*name, std::max<std::int64_t>(size, 0), t, members.size()))
      members.push_back(ZipView::Member{index, size});
  }
  return base::ViewPtr(std::make_shared<ZipView>(std::move(data), std::move(members), std::move(tree)));
}

bool mayHoldArchive(base::ByteView head, base::ByteView tail) {
  auto starts = [&](std::string_view s) {
    return head.size() >= s.size() &&
           std::equal(s.begin(), s.end(), head.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
  };
  // Any "PK" record, as the ZIP reader's own look at the start takes them; "MZ" for a program.
  if (starts("PK") || starts("MZ")) return true;
  // Every LZH header level has its method id "-l??-" at bytes 2 to 6.
  if (head.size() >= 7 && head[2] == '-' && head[3] == 'l' && head[6] == '-') return true;
  static constexpr std::uint8_t endRecord[] = {0x50, 0x4B, 0x05, 0x06};
  return std::search(tail.begin(), tail.end(), std::begin(endRecord), std::end(endRecord)) != tail.end();
}

base::Result<base::ViewPtr> openArchive(base::Bytes bytes) {
  // Both readers hold the same bytes: a whole archive is in memory once, whichever format it is.
  auto data = std::make_shared<const base::Bytes>(std::move(bytes));
  if (isZipSignature(*data)) return openZip(std::move(data));
  auto archive = lzh::Open(data);
  if (archive) return (*archive)->FS();
  if (!base::Is(archive.error(), lzh::ErrFormat)) return archive.error();
  auto zip = openZip(std::move(data));
  if (zip) return zip;
  if (base::Is(zip.error(), errEncryptedZip)) return zip.error();
  return errNotArchive;
}

base::Result<std::string> gameRoot(const base::ViewPtr& view) {
  std::vector<std::string> found;
  // Depth first, a folder's contents right after it, entries in byte order. Archives can nest folders
  // thousands deep, so the walk keeps its own stack and one path that grows and shrinks with it.
  struct level {
    std::vector<base::DirEntry> entries;
    size_t next = 0;
    size_t pathLength = 0;  // of the folder's own name in path
  };
  std::string path;  // empty for the top
  auto here = [&] { return path.empty() ? std::string(".") : path; };
  std::vector<level> stack;
  auto open = [&]() -> base::Status {
    auto list = view->ReadDir(here());
    if (!list) return list.error();
    stack.push_back(level{std::move(*list), 0, path.size()});
    return base::Ok();
  };
  BASE_RETURN_IF_ERROR(open());
  while (!stack.empty()) {
    level& top = stack.back();
    path.resize(top.pathLength);
    if (top.next == top.entries.size()) {
      stack.pop_back();
      continue;
    }
    const base::DirEntry& e = top.entries[top.next++];
    if (e.IsDir()) {
      if (!path.empty()) path += '/';
      path += e.name;
      BASE_RETURN_IF_ERROR(open());
    } else if (base::EqualFold(e.name, "RPG.EXE")) {
      found.push_back(here());
    }
  }
  if (found.empty()) return errNoGame;
  auto depth = [](const std::string& d) {
    return d == "." ? 0 : 1 + static_cast<int>(std::count(d.begin(), d.end(), '/'));
  };
  std::stable_sort(found.begin(), found.end(),
                   [&](const std::string& a, const std::string& b) { return depth(a) < depth(b); });
  return found.front();
}

}  // namespace kelplay
