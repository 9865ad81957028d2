#include "cmd/kelplay/shell/console.h"

namespace kelplay {

void detachOwnConsole() {}

}  // namespace kelplay
