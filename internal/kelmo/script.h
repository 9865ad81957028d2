#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace kelmo {

// The rest of a running event script: a position in bytes shared with the whole script and its marks, so
// moving on by a command copies nothing.
class scriptBytes {
 public:
  scriptBytes() = default;
  scriptBytes(base::Bytes bytes)  // NOLINT: implicit by design
      : buf_(std::make_shared<const base::Bytes>(std::move(bytes))) {}
  scriptBytes(std::initializer_list<std::uint8_t> bytes) : scriptBytes(base::Bytes(bytes)) {}

  bool empty() const { return size() == 0; }
  size_t size() const { return buf_ ? buf_->size() - pos_ : 0; }
  std::uint8_t operator[](size_t i) const { return (*buf_)[pos_ + i]; }
  base::ByteView view() const { return buf_ ? base::ByteView(*buf_).subspan(pos_) : base::ByteView(); }
  void advance(size_t n) { pos_ += n < size() ? n : size(); }
  void clear() {
    buf_.reset();
    pos_ = 0;
  }
  friend bool operator==(const scriptBytes& a, const base::Bytes& b) {
    base::ByteView v = a.view();
    return v.size() == b.size() && std::equal(v.begin(), v.end(), b.begin());
  }

 private:
  std::shared_ptr<const base::Bytes> buf_;
  size_t pos_ = 0;
};

inline const base::Error errTruncatedCommand = base::Error::New("truncated event command");

struct command {
  std::uint8_t op = 0;
  std::uint8_t group = 0;
  base::Bytes operands{};
  size_t length = 0;      // of the whole record
  base::ByteView rest{};  // the bytes after the record, in the script split
};

// Splits the first command record off a script: opcode, operand length N, branch group, N operands.
base::Result<command> takeCommand(base::ByteView script);

}  // namespace kelmo
