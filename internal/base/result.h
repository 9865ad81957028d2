#pragma once

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "internal/base/error.h"

namespace base {

// A value or an error, with the interface of std::expected (which clang 14 with libstdc++ 12 lacks).
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(const T& value) : v_(std::in_place_index<0>, value) {}        // NOLINT: implicit by design
  Result(T&& value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  template <typename U, typename = std::enable_if_t<
                            std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Result> &&
                            !std::is_same_v<std::decay_t<U>, Error> && !std::is_same_v<std::decay_t<U>, T>>>
  Result(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT
  Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {       // NOLINT
    assert(!std::get<1>(v_).ok() && "a Result holding an error needs a real error");
  }

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const { return std::get<1>(v_); }
  template <typename U>
  T value_or(U&& other) const& {
    return has_value() ? value() : static_cast<T>(std::forward<U>(other));
  }

 private:
  std::variant<T, Error> v_;
};

// Success or an error, for operations without a value.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : err_(std::move(error)) {}  // NOLINT: implicit by design

  bool has_value() const { return err_.ok(); }
  bool ok() const { return err_.ok(); }
  explicit operator bool() const { return err_.ok(); }
  const Error& error() const { return err_; }

 private:
  Error err_;
};

inline Status Ok() { return Status(); }

// True when the status failed with target or an error that wraps it.
inline bool Is(const Status& status, const Error& target) { return Is(status.error(), target); }

}  // namespace base

#define BASE_CONCAT_INNER(a, b) a##b
#define BASE_CONCAT(a, b) BASE_CONCAT_INNER(a, b)

// Returns the error of a Status or Result expression from the enclosing function.
#define BASE_RETURN_IF_ERROR(expr)                              \
  do {                                                          \
    auto&& base_status_ = (expr);                               \
    if (!base_status_.has_value()) return base_status_.error(); \
  } while (0)

// `BASE_ASSIGN_OR_RETURN(auto x, f());` declares x from a Result or returns its error.
#define BASE_ASSIGN_OR_RETURN(lhs, expr) \
  BASE_ASSIGN_OR_RETURN_IMPL(BASE_CONCAT(base_result_, __LINE__), lhs, expr)
#define BASE_ASSIGN_OR_RETURN_IMPL(tmp, lhs, expr) \
  auto tmp = (expr);                               \
  if (!tmp.has_value()) return tmp.error();        \
  lhs = std::move(tmp).value()
