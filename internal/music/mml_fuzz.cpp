// Songs come from the works: any text must compile or fail cleanly, and whatever compiles must play
// without reading out of bounds or hanging a tick.
#include <cstddef>
#include <cstdint>

#include "internal/music/driver.h"
#include "internal/music/mml.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto s = music::compileMML(base::ByteView(data, size));
  if (!s) return 0;
  if (s->data.size() > music::maxSongData) __builtin_trap();
  music::opn chip;
  chip.extended = true;
  music::effectPlayer effects;
  music::driver sequencer;
  sequencer.init(chip, std::move(*s), &effects);
  // A few ticks only: one tick may run a thousand passes over the parts, and more ticks reach little
  // code that these do not.
  for (int t = 0; t < 8; ++t) {
    sequencer.tick();
    for (int i = 0; i < 4; ++i) chip.sample();
  }
  return 0;
}
