/*
 * Settles the console before anything else; when that reports error output as lost, start failures
 * go to showStartFailure instead of std::cerr.
 */
#include <iostream>

#include "cmd/kelplay/shell/args.h"
#include "cmd/kelplay/shell/console.h"
#include "cmd/kelplay/shell/entry.h"

int main(int argc, char** argv) {
  const bool errorsLost = kelplay::detachOwnConsole();
  const kelplay::consoleText text;
  const auto args = kelplay::commandLineArgs(argc, argv);
  if (errorsLost)
    return kelplay::entryMainShown(args, std::cout, kelplay::defaultEntryPoints(), kelplay::showStartFailure);
  return kelplay::entryMain(args, std::cout, std::cerr, kelplay::defaultEntryPoints());
}
