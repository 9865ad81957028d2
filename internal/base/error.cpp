/*
 * Builds and searches trees of errors. Each new error gets a node of its own, whose address is its
 * identity and which copies share. Wrapping keeps the cause as a child and also writes its text
 * into the new message, so reading a message needs no walk. Is and As go down the children,
 * comparing addresses, not texts.
 */
#include "internal/base/error.h"

namespace base {

namespace {
// Message() and Causes() return references, so the empty Error needs objects that outlive the
// call.
const std::string kEmpty;
const std::vector<Error> kNoCauses;
}  // namespace

Error Error::New(std::string message) {
  auto node = std::make_shared<Node>();
  node->message = std::move(message);
  return Error(std::move(node));
}

Error Error::OfKind(const ErrorKind& kind, std::string message) {
  auto node = std::make_shared<Node>();
  node->message = std::move(message);
  // Only the address is kept: the kind must outlive the errors carrying it, and As() matches that
  // same object, not an equal name.
  node->kind = &kind;
  return Error(std::move(node));
}

const std::string& Error::Message() const { return node_ ? node_->message : kEmpty; }
const std::vector<Error>& Error::Causes() const { return node_ ? node_->causes : kNoCauses; }
const ErrorKind* Error::Kind() const { return node_ ? node_->kind : nullptr; }

Error Wrap(const Error& cause, std::string_view prefix) {
  if (cause.ok()) return cause;
  auto node = std::make_shared<Error::Node>();
  node->message.reserve(prefix.size() + 2 + cause.Message().size());
  node->message.append(prefix).append(": ").append(cause.Message());
  node->causes.push_back(cause);
  return Error(std::move(node));
}

Error WrapAs(const ErrorKind& kind, const Error& cause, std::string_view prefix) {
  if (cause.ok()) return cause;
  auto node = std::make_shared<Error::Node>();
  node->message.append(prefix).append(": ").append(cause.Message());
  node->causes.push_back(cause);
  node->kind = &kind;
  return Error(std::move(node));
}

Error WithMessage(const Error& cause, std::string message) {
  auto node = std::make_shared<Error::Node>();
  node->message = std::move(message);
  // Unlike Wrap, an empty cause still gives an error here, just one without children.
  if (!cause.ok()) node->causes.push_back(cause);
  return Error(std::move(node));
}

Error WithDetail(const Error& named, std::string_view detail) {
  auto node = std::make_shared<Error::Node>();
  node->message.reserve(named.Message().size() + 2 + detail.size());
  node->message.append(named.Message()).append(": ").append(detail);
  if (!named.ok()) node->causes.push_back(named);
  return Error(std::move(node));
}

Error Join(std::vector<Error> errors) {
  std::vector<Error> parts;
  for (auto& e : errors)
    if (!e.ok()) parts.push_back(std::move(e));
  // Empty parts are dropped first, so they add no blank line; a single remaining part still gets a
  // new node around it.
  if (parts.empty()) return Error();
  auto node = std::make_shared<Error::Node>();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) node->message += '\n';
    node->message += parts[i].Message();
  }
  // Moved only after the loop above has read the messages.
  node->causes = std::move(parts);
  return Error(std::move(node));
}

bool Is(const Error& err, const Error& target) {
  if (err.ok() || target.ok()) return false;
  if (err.SameIdentity(target)) return true;
  for (const auto& c : err.Causes())
    if (Is(c, target)) return true;
  return false;
}

Error As(const Error& err, const ErrorKind& kind) {
  if (err.ok()) return Error();
  if (err.Kind() == &kind) return err;
  for (const auto& c : err.Causes()) {
    Error found = As(c, kind);
    if (!found.ok()) return found;
  }
  return Error();
}

Error PathError(std::string_view op, std::string_view name, const Error& cause) {
  std::string prefix;
  prefix.append(op).append(" ").append(name);
  return Wrap(cause, prefix);
}

}  // namespace base
