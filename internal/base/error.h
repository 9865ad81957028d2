#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Tags a family of errors that carry the same shape of message (an "error kind"), so callers can
// recognise them through wrapping without comparing texts.
struct ErrorKind {
  const char* name;
};

// An error value: a message, the causes it wraps, and an identity. Copies share identity, so a named
// error defined once is recognised by Is() wherever it travels. The empty Error means "no error".
class [[nodiscard]] Error {
 public:
  Error() = default;

  // A fresh error with its own identity.
  static Error New(std::string message);
  // A fresh error of a kind, recognisable with As().
  static Error OfKind(const ErrorKind& kind, std::string message);

  bool ok() const { return node_ == nullptr; }

  // The full text, causes included: "prefix: cause".
  const std::string& Message() const;
  const std::vector<Error>& Causes() const;
  const ErrorKind* Kind() const;

  bool SameIdentity(const Error& other) const { return node_ != nullptr && node_ == other.node_; }

 private:
  struct Node {
    std::string message;
    std::vector<Error> causes;
    const ErrorKind* kind = nullptr;
  };
  explicit Error(std::shared_ptr<const Node> node) : node_(std::move(node)) {}
  friend Error Wrap(const Error& cause, std::string_view prefix);
  friend Error WrapAs(const ErrorKind& kind, const Error& cause, std::string_view prefix);
  friend Error WithMessage(const Error& cause, std::string message);
  friend Error WithDetail(const Error& named, std::string_view detail);
  friend Error Join(std::vector<Error> errors);

  std::shared_ptr<const Node> node_;
};

// "prefix: cause", keeping the cause recognisable. Wrapping no error gives no error.
Error Wrap(const Error& cause, std::string_view prefix);
// Like Wrap, and the result is of the given kind.
Error WrapAs(const ErrorKind& kind, const Error& cause, std::string_view prefix);
// An error with its own full text that still wraps cause (for messages where the cause is not last).
Error WithMessage(const Error& cause, std::string message);
// "named: detail": the named error's text with a detail after it, still recognised as the named error.
Error WithDetail(const Error& named, std::string_view detail);
// Several errors as one; its message has one line per part. No parts (or only empty ones) is no error.
Error Join(std::vector<Error> errors);

// True when err or anything it wraps is target (same identity).
bool Is(const Error& err, const Error& target);
// The first error in err's tree (err first, depth first) of the given kind; empty when none.
Error As(const Error& err, const ErrorKind& kind);

// The file view's named errors, as users see them inside longer messages.
inline const Error ErrNotExist = Error::New("file does not exist");
inline const Error ErrInvalid = Error::New("invalid argument");
inline const Error ErrExist = Error::New("file already exists");
inline const Error ErrIsDir = Error::New("is a directory");
inline const Error ErrNotDir = Error::New("not a directory");
inline const Error ErrNotRegular = Error::New("not a regular file");

// "op name: cause", the shape of every file view failure.
Error PathError(std::string_view op, std::string_view name, const Error& cause);

}  // namespace base
