#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace base {

// Where a writer's bytes go; its first error ends the writing.
using ByteSink = std::function<Status(ByteView)>;

// Collects text in a buffer of 4096 bytes in front of a sink; once a write to the sink fails, that error
// sticks: nothing more is written and every later call reports it.
class BufferedSink {
 public:
  explicit BufferedSink(const ByteSink& sink) : sink_(sink) {}
  Status Write(std::string_view text);
  Status Flush();

 private:
  static constexpr size_t capacity = 4096;
  const ByteSink& sink_;
  std::string buffer_;
  Error err_;
};

}  // namespace base
