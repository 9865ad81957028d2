#include <iostream>

#include "cmd/kelplay/shell/args.h"
#include "cmd/kelplay/shell/console.h"
#include "cmd/kelplay/shell/entry.h"

int main(int argc, char** argv) {
  kelplay::detachOwnConsole();
  return kelplay::entryMain(kelplay::commandLineArgs(argc, argv), std::cout, std::cerr,
                            kelplay::defaultEntryPoints());
}
