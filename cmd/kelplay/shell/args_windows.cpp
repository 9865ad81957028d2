/*
 * Splits the process's own UTF-16 command line and converts each part after the first to UTF-8,
 * ignoring argc and argv.
 */
#include <windows.h>

// Needs the declarations of windows.h before it.
#include <shellapi.h>

#include "cmd/kelplay/settings/utf16.h"
#include "cmd/kelplay/shell/args.h"

namespace kelplay {

std::vector<std::string> commandLineArgs(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(utf16ToUTF8(wide[i]));
  // The list is one block, so one call frees it, after the last conversion.
  LocalFree(wide);
  return args;
}

}  // namespace kelplay
