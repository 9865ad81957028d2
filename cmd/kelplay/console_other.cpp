#include "cmd/kelplay/console.h"

namespace kelplay {

void detachOwnConsole() {}

}  // namespace kelplay
