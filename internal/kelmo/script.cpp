#include "internal/kelmo/script.h"

namespace kelmo {

base::Result<command> takeCommand(base::ByteView script) {
  if (script.size() < 3 || script.size() < 3 + static_cast<size_t>(script[1])) {
    return errTruncatedCommand;
  }
  command c;
  c.op = script[0];
  c.group = script[2];
  c.operands.assign(script.begin() + 3, script.begin() + 3 + script[1]);
  c.length = 3 + static_cast<size_t>(script[1]);
  c.rest = script.subspan(c.length);
  return c;
}

}  // namespace kelmo
