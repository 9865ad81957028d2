#include "internal/classic/script_length.h"

namespace classic {

int Length(base::ByteView commands) {
  const std::uint8_t code = commands.empty() ? 0 : commands[0];
  switch (code) {
    case '*':
      return commands.size() < 2 ? 2 : 2 + commands[1];
    case 'b':
    case 'e':
    case 'v':
    case 'w':
    case 'y':
      return 2;
    case ':':
    case '?':
    case 'd':
    case 'p':
    case 'q':
      return 1;
    case 'j':
    case 't':
      return 4;
    case 's':
      return 5;
    default:
      return 3;
  }
}

}  // namespace classic
