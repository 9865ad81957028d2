/*
 * Measures an event command by its table entry, adding the stored length byte for a text.
 */
#include "internal/classic/script_length.h"

#include "internal/classic/script_commands.h"

namespace classic {

int Length(base::ByteView commands) {
  const scriptCommand& c = scriptCommandOf(commands.empty() ? 0 : commands[0]);
  // A text cut off before its length byte counts as the table length alone.
  return c.text && commands.size() >= 2 ? c.length + commands[1] : c.length;
}

}  // namespace classic
