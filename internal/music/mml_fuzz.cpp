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
  // A few ticks only, and fewer for songs whose ticks run many commands: one tick may run thousands, and
  // further ticks of such songs reach little code that the first did not.
  int spent = 0;
  for (int t = 0; t < 4 && spent < 2048; ++t) {
    sequencer.tick();
    spent += music::partCount * 4096 - sequencer.budget;
    for (int i = 0; i < 4; ++i) chip.sample();
  }
  return 0;
}
