#pragma once

namespace kelplay {

// Frees the console when it was made for this program alone (started from the desktop); elsewhere, and
// on failure, nothing happens.
void detachOwnConsole();

// The decision, apart from the system calls: detach only when the console window exists and belongs to
// this very process.
inline bool shouldDetachConsole(bool haveWindow, bool ownerKnown, unsigned long ownerProcess,
                                unsigned long thisProcess) {
  return haveWindow && ownerKnown && ownerProcess == thisProcess;
}

}  // namespace kelplay
