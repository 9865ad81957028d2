#include <iostream>

#include "cmd/kelplay/args.h"
#include "cmd/kelplay/console.h"
#include "cmd/kelplay/entry.h"

int main(int argc, char** argv) {
  kelplay::detachOwnConsole();
  return kelplay::entryMain(kelplay::commandLineArgs(argc, argv), std::cout, std::cerr,
                            kelplay::defaultEntryPoints());
}
