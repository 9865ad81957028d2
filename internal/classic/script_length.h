#pragma once

#include "internal/base/bytes.h"

namespace classic {

// The length in bytes of the event command that starts commands, from its code byte (an empty run reads
// as code 0).
int Length(base::ByteView commands);

}  // namespace classic
