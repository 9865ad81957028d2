/*
 * Leaves console and streams alone; false tells the caller that no console was freed.
 */
#include "cmd/kelplay/shell/console.h"

namespace kelplay {

bool detachOwnConsole() { return false; }

// Complete, though empty, before the destructor, where unique_ptr deletes it.
struct consoleText::streams {};
consoleText::consoleText() = default;
consoleText::~consoleText() = default;

void showStartFailure(const std::string&) {}

}  // namespace kelplay
