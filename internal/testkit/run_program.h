#pragma once

// Test helper: the real program as a process, started directly (no shell), as a user's tool would.

#include <string>
#include <vector>

namespace testkit {

struct ProgramRun {
  int status = -1;  // the exit status; -1 when it could not be started or ended by a signal
  std::string out, err;
};

// Runs program with args, each handed over as one argument, its standard output and error going to the
// files out and err, and waits for it. On Windows a console program ends its lines with CR LF; they are
// read back as LF, as the Linux program writes them.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& out, const std::string& err);

}  // namespace testkit
