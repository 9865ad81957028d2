/*
 * Copies argv from index 1 on, so an argc of 0 or 1 gives an empty list.
 */
#include "cmd/kelplay/shell/args.h"

namespace kelplay {

std::vector<std::string> commandLineArgs(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace kelplay
