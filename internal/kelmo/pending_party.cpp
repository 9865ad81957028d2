// Placeholders for the party rules that scripts reach, until those rules land; they change nothing.
#include "internal/kelmo/scenario.h"

namespace kelmo {

bool Scenario::changeItem(int, bool) { return false; }
base::Status Scenario::takeEventItem(int) { return base::Ok(); }
base::Status Scenario::equipmentCommand(std::uint8_t, base::ByteView) { return base::Ok(); }
base::Status Scenario::spellCommand(std::uint8_t, base::ByteView) { return base::Ok(); }
base::Status Scenario::memberCommand(std::uint8_t, base::ByteView) { return base::Ok(); }
void Scenario::restoreMembers(int) {}

}  // namespace kelmo
