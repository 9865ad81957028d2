#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/kelmo/script.h"

namespace kelmo {

extern const std::array<std::string_view, 5> scriptEquipment;
extern const std::array<std::string_view, 12> scriptColors;

// The work's names that the wordings use; an empty entry falls back to the number.
struct scriptNames {
  std::vector<std::string> items;    // 256
  std::vector<std::string> magic;    // 256
  std::vector<std::string> members;  // 12
  std::vector<std::string> groups;   // 256

  std::string item(long n) const;
  std::string spell(long n) const;
  std::string member(long n) const;
  std::string group(long n) const;
  // A member selector: 12 any party member, 13 the whole party.
  std::string person(long n) const;
};

// "name(n)", or "n番" when the list has no name for n.
std::string named(const std::vector<std::string>& list, long n);
// An event selector: 255 is the event whose script runs.
std::string scriptActor(long n);
std::string scriptFacing(long code);
std::string scriptMotion(long code);
std::string scriptCoordinate(long kind, long value);
// The condition of opcode 5Ah from its five operand bytes.
std::string scriptCondition(base::ByteView operands, const scriptNames& names);

// Words of a page heading, from the page's 19-byte header and its trigger byte.
std::string scriptPageCondition(base::ByteView header, const scriptNames& names);
std::string scriptTrigger(std::uint8_t trigger);

// The wording of one command.
std::string scriptCommandText(std::uint8_t op, base::ByteView operands, const scriptNames& names);

}  // namespace kelmo
