#pragma once

namespace kelmo {

// The engine's own switches, taken from the user's settings file.
struct Settings {
  // Keeps the runtime's item-possession quirk where the runtime build has it.
  bool ReproduceItemBug = false;
};

}  // namespace kelmo
