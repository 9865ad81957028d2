/*
 * Splits a script's first record into views of the same bytes: 14 01 00 05 gives operand 05 and an
 * empty rest.
 */
#include "internal/kelmo/script_command.h"

namespace kelmo {

base::Result<eventCommand> takeCommand(base::ByteView script) {
  if (script.size() < 3) return errTruncatedCommand;
  const size_t n = script[1];
  if (script.size() - 3 < n) return errTruncatedCommand;
  return eventCommand{script[0], script.subspan(3, n), script.subspan(3 + n)};
}

}  // namespace kelmo
