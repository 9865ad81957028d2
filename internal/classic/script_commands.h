#pragma once

#include <cstdint>
#include <string_view>

namespace classic {

class logicTask;
struct eventRun;

// How the script dump words a command's operands after its word.
enum class scriptOperands : std::uint8_t {
  none,      // the word alone
  text,      // the quoted text
  sound,     // a song number below 100; else, with the other word, an effect number
  member,    // the member of the operand word
  effect,    // the screen effect of the operand byte
  numbered,  // the number of the operand word, as "N番"
  amount,    // the number of the operand word
  item,      // the item of the operand word
  place,     // the place of the operand word's screen and the next byte's cell
  stock,     // the items of the operand bytes
  way,       // the direction of the operand byte, turned to or moved in
  enemies,   // the enemy group of the operand byte
  raw,       // no wording: the code and the operand bytes
};

// One event command of the first generation.
struct scriptCommand {
  std::uint8_t code = 0;
  // The command's length in bytes; a text's adds the byte after the code, when there is one.
  int length = 3;
  bool text = false;
  // Runs the command on the logic task from the byte after its code; false ends the event.
  bool (logicTask::*run)(eventRun&) = nullptr;
  std::string_view word{};
  // The word when bit 15 of the operand word is set (a sound: when the number is an effect's).
  std::string_view otherWord{};
  scriptOperands operands = scriptOperands::raw;
};

// Every reader of event commands, the interpreter, Length and the script dump, takes them from here. A code
// that is not a command is one byte without effect when run, three bytes when skipped, and dumped raw.
const scriptCommand& scriptCommandOf(std::uint8_t code);

}  // namespace classic
