#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/error.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"

namespace lzh {

// Makes room without clearing it: the decoders write every byte of a member before anyone reads it.
template <class T>
struct uncleared : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = uncleared<U>;
  };
  uncleared() = default;
  template <class U>
  uncleared(const uncleared<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// A member's decoded bytes.
using Decoded = std::vector<std::uint8_t, uncleared<std::uint8_t>>;

inline const base::Error ErrFormat = base::Error::New("lzh: not an LHA archive");
inline const base::Error ErrCorrupt = base::Error::New("lzh: corrupt archive");
inline const base::Error ErrChecksum = base::Error::New("lzh: CRC mismatch");

// "lzh: method %s is not supported"; find it with base::As(err, UnsupportedError).
inline const base::ErrorKind UnsupportedError{"lzh.UnsupportedError"};
base::Error NewUnsupportedError(std::string_view method);
// The method id carried by an UnsupportedError anywhere in err; none when err holds no such error.
std::optional<std::string> UnsupportedMethod(const base::Error& err);

// Decoded members are kept for the archive's life; together they may hold this many bytes.
inline constexpr std::int64_t MaxHeldBytes = std::int64_t{256} << 20;

struct header;
class Archive;

// One member of an archive.
class Entry {
 public:
  std::string Name;  // cleaned, "/"-separated, never empty
  std::int64_t Size = 0;
  base::Time ModTime{};  // the zero time when the header has no valid time
  std::string Method;    // such as "-lh5-"
  bool Dir = false;
  int Level = 0;
  std::uint8_t OS = 0;

 private:
  friend struct header;
  friend class Archive;

  struct decoded {
    std::mutex mu;
    std::atomic<bool> done{false};
    std::shared_ptr<const Decoded> data;
    base::Error err;
  };

  std::uint64_t offset = 0;
  std::uint64_t packed = 0;
  std::uint16_t crc = 0;
  bool hasCRC = false;
  std::unique_ptr<decoded> state = std::make_unique<decoded>();
};

// An LHA archive held in memory, plain or carried by a self-extracting program. Members are decoded
// when first read, at most once each, and kept.
class Archive : public std::enable_shared_from_this<Archive> {
 public:
  // Where the first header was found in the data.
  std::int64_t Offset = 0;

  const std::vector<Entry>& Entries() const { return entries; }
  // The read-only file view over the members; it keeps the archive alive.
  base::ViewPtr FS() const;
  // The member's decoded bytes (checked against its size and CRC-16), or the failure; the same answer on
  // every call, from any thread. A member that would take the decoded bytes held past MaxHeldBytes is
  // refused as corrupt.
  base::Result<std::shared_ptr<const Decoded>> read(const Entry& e) const;

 private:
  friend base::Result<std::shared_ptr<const Archive>> Open(std::shared_ptr<const base::Bytes> data);
  Archive(std::shared_ptr<const base::Bytes> d, std::vector<Entry> list, std::int64_t offset)
      : Offset(offset), data(std::move(d)), entries(std::move(list)) {}

  base::Result<Decoded> decode(const Entry& e) const;
  bool reserve(std::int64_t size) const;

  std::shared_ptr<const base::Bytes> data;
  std::vector<Entry> entries;
  mutable std::atomic<std::int64_t> held{0};
};

// Finds and lists the archive in data (ErrFormat when there is none; ErrCorrupt for a damaged header or
// a member that runs past the end).
base::Result<std::shared_ptr<const Archive>> Open(base::Bytes data);
// The same over bytes that others share: a caller that tries other formats after this one keeps them.
base::Result<std::shared_ptr<const Archive>> Open(std::shared_ptr<const base::Bytes> data);

}  // namespace lzh
