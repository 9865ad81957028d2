#pragma once

#include <memory>
#include <string>

namespace kelplay {

// Frees the console when it was made for this program alone (started from the desktop); elsewhere, and
// on failure, nothing happens. True when standard error was that console, so that what it would print
// is lost.
bool detachOwnConsole();

// What the system tells of the console window, apart from the system calls.
struct consoleFacts {
  bool window = false;         // the process has a console with a window
  bool ownerKnown = false;     // the process owning that window could be asked
  unsigned long owner = 0;     // that process
  unsigned long self = 0;      // this process
  unsigned long attached = 0;  // processes attached to the console, 0 when they could not be counted
};

// Detach when the console window belongs to this very process, or, where it belongs to a console host
// (wine's, Windows Terminal's), when this is the only process attached: no shell shares it.
inline bool shouldDetachConsole(const consoleFacts& c) {
  return c.window && c.ownerKnown && (c.owner == c.self || c.attached == 1);
}

// While it lives, what the program writes to a console through its standard streams reaches it as
// characters, whatever the console's code page; output to a file or a pipe stays UTF-8 bytes. Nothing
// changes elsewhere.
class consoleText {
 public:
  consoleText();
  ~consoleText();
  consoleText(const consoleText&) = delete;
  consoleText& operator=(const consoleText&) = delete;

 private:
  struct streams;
  std::unique_ptr<streams> streams_;
};

// Shows a failure that ends the start, where no console shows it, and returns once the user has seen it.
void showStartFailure(const std::string& text);

}  // namespace kelplay
