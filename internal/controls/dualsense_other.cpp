#include "internal/controls/dualsense.h"

namespace controls {

namespace {

// Off Windows, pads reach the player through the game library only.
class noPads final : public padFinder {
 public:
  std::unique_ptr<padDevice> Open() override { return nullptr; }
};

}  // namespace

std::unique_ptr<padFinder> platformPadFinder() { return std::make_unique<noPads>(); }

}  // namespace controls
