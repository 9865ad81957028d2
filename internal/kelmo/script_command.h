#pragma once

#include <cstdint>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace kelmo {

inline const base::Error errTruncatedCommand = base::Error::New("truncated event command");

// One command record split off a page script. The branch group (record byte 2) is left to the caller,
// which reads it from the script before the split.
struct eventCommand {
  std::uint8_t opcode = 0;
  base::ByteView operands;
  base::ByteView rest;
};

// Fails with errTruncatedCommand when the record's three fixed bytes or its operands run past the script.
base::Result<eventCommand> takeCommand(base::ByteView script);

}  // namespace kelmo
