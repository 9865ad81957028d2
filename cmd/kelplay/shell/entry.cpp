/*
 * Turns the command line into one action and an exit status: 0 for success, 1 when the action
 * fails, 2 when the arguments cannot be used. entryMain parses the flags into locals, settles the
 * source, then takes the first action that applies, in the order version, hash, dump, play. The
 * actions are called through EntryPoints, so the choice can be tested without running them.
 * entryMainShown wraps the same path and collects the error text for a callback.
 */
#include "cmd/kelplay/shell/entry.h"

#include <sstream>

#include "cmd/kelplay/shell/flags.h"
#include "cmd/kelplay/shell/loop.h"
#include "cmd/kelplay/shell/shell.h"
#include "cmd/kelplay/shell/version.h"
#include "cmd/kelplay/sources/paths.h"
#include "cmd/kelplay/tools/tools.h"

namespace kelplay {

namespace {

void printUsage(const FlagSet& flags, std::ostream& out) {
  out << "Usage: Kelplay [options] [game directory or archive]\n";
  flags.PrintDefaults(out);
}

}  // namespace

EntryPoints defaultEntryPoints() {
  EntryPoints e;
  e.run = run;
  e.printWorkHash = printWorkHash;
  e.dumpEventScripts = dumpEventScripts;
  e.version = version;
  return e;
}

int entryMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const EntryPoints& entry) {
  std::string source, saveDir, dumpScript;
  // Stays -1 when no map is given, and is handed on like that.
  std::int64_t mapID = -1;
  bool hash = false, showVersion = false;

  FlagSet flags;
  flags.String("source", &source, "game data directory, or an LZH or ZIP or self-extracting archive");
  flags.String(
      "save-dir", &saveDir,
      "directory for game save files (defaults to the game data directory, or for an archive a folder "
      "of its name beside it)");
  flags.Int("map", &mapID, "inspect a map background, or limit --dump-script to one map");
  flags.String("dump-script", &dumpScript, "write the work's event scripts to a new UTF-8 file");
  flags.Bool("hash", &hash, "print the hash that names the work, from its pictures of characters, and quit");
  flags.Bool("v", &showVersion, "print the commit this program was built from");
  flags.SetUsage(printUsage);

  switch (flags.Parse(args, err)) {
    case FlagSet::Outcome::Failed:
      return 2;
    case FlagSet::Outcome::Help:
      return 0;
    case FlagSet::Outcome::Parsed:
      break;
  }

  // Comes before the free arguments are checked, so surplus ones do not stop it.
  if (showVersion) {
    out << entry.version() << '\n';
    return 0;
  }
  const auto& rest = flags.Args();
  // The source comes from the flag or from one free argument; giving both is a usage error, even
  // when they are equal.
  if (rest.size() >= 2 || (rest.size() == 1 && !source.empty())) {
    printUsage(flags, err);
    return 2;
  }
  if (rest.size() == 1) source = rest[0];
  // An empty source is not cleaned, so the checks and calls below still see it as empty. The hash
  // refuses it, while the dump and the run receive it as it is.
  if (!source.empty()) source = cleanPath(source);

  if (hash) {
    if (source.empty()) {
      printUsage(flags, err);
      return 2;
    }
    if (base::Status st = entry.printWorkHash(out, source); !st.ok()) {
      err << st.error().Message() << '\n';
      return 1;
    }
    return 0;
  }
  // Reached only without the hash flag: when both are given, the hash is printed and no script is
  // dumped.
  if (!dumpScript.empty()) {
    if (base::Status st = entry.dumpEventScripts(source, dumpScript, mapID); !st.ok()) {
      err << st.error().Message() << '\n';
      return 1;
    }
    return 0;
  }
  base::Status st = entry.run(source, saveDir, mapID);
  // A run that ends with errTerminated counts as a success and prints nothing.
  if (st.ok() || base::Is(st, errTerminated)) return 0;
  err << st.error().Message() << '\n';
  return 1;
}

int entryMainShown(const std::vector<std::string>& args, std::ostream& out, const EntryPoints& entry,
                   const std::function<void(const std::string&)>& show) {
  std::ostringstream err;
  const int status = entryMain(args, out, err, entry);
  // Text written during a run that returns 0 is dropped, and a failure without text calls nothing.
  if (status != 0 && !err.str().empty()) show(err.str());
  return status;
}

}  // namespace kelplay
