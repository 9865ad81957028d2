/*
 * Gathers small writes into larger blocks for a sink; the caller must end with Flush, since no
 * destructor sends the text still held.
 */
#include "internal/base/buffered_sink.h"

namespace base {

Status BufferedSink::Write(std::string_view text) {
  while (text.size() > capacity - buffer_.size() && err_.ok()) {
    if (buffer_.empty()) {
      // Larger than the whole buffer: straight to the sink.
      if (Status st = sink_(AsBytes(text)); !st.ok()) err_ = st.error();
      text = {};
    } else {
      // With 4000 bytes held and 200 arriving, 96 fill the buffer and go out, and 104 stay for the
      // append below.
      size_t room = capacity - buffer_.size();
      buffer_.append(text.substr(0, room));
      text.remove_prefix(room);
      (void)Flush();
    }
  }
  if (!err_.ok()) return err_;
  buffer_.append(text);
  return Ok();
}

Status BufferedSink::Flush() {
  if (!err_.ok()) return err_;
  if (buffer_.empty()) return Ok();
  if (Status st = sink_(AsBytes(buffer_)); !st.ok()) {
    err_ = st.error();
    return err_;
  }
  buffer_.clear();
  return Ok();
}

}  // namespace base
