#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "internal/base/error.h"
#include "internal/base/result.h"

namespace kelplay {

// What the entry hands a run to; tests replace them.
struct EntryPoints {
  std::function<base::Status(const std::string& source, const std::string& saveDir, std::int64_t mapID)> run;
  std::function<base::Status(std::ostream& out, const std::string& source)> printWorkHash;
  std::function<base::Status(const std::string& source, const std::string& output, std::int64_t mapID)>
      dumpEventScripts;
  std::function<std::string()> version;
};

// The program's own entry points.
EntryPoints defaultEntryPoints();

// Parses args (without the program name), runs one of the build line, the hash tool, the dump tool or the
// player, and returns the exit status.
int entryMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const EntryPoints& entry);

// entryMain where standard error reaches no one (the console was freed): the text of a failure that ends
// the start is handed to show once the run is over, and the status stays.
int entryMainShown(const std::vector<std::string>& args, std::ostream& out, const EntryPoints& entry,
                   const std::function<void(const std::string&)>& show);

}  // namespace kelplay
