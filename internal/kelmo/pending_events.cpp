// Placeholders for choices, shops, inns and transfers of scripts, until they land.
#include "internal/kelmo/scenario.h"

namespace kelmo {

base::Result<bool> Scenario::eventChoice(std::uint8_t, std::uint8_t) { return false; }
base::Result<bool> Scenario::eventShop(std::uint8_t) { return false; }
base::Result<bool> Scenario::eventInn(std::uint8_t, base::ByteView) { return false; }
base::Result<bool> Scenario::eventTransfer(std::uint8_t, base::ByteView) { return false; }
base::Result<bool> Scenario::eventPlayerCommand(std::uint8_t, std::uint8_t) { return false; }
base::Result<bool> Scenario::eventActorCommand(base::ByteView) { return false; }

}  // namespace kelmo
