// "SOUND.DAT" comes from the works: any text must parse or fail cleanly, and whatever parses must play.
#include <cstddef>
#include <cstdint>

#include "internal/music/effects.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto e = music::parseEffects(base::ByteView(data, size));
  if (!e) return 0;
  music::effectPlayer player;
  player.sounds = std::move(*e);
  for (int n = 0; n < music::effectCount; ++n) {
    if (!player.request(n)) continue;
    for (int t = 0; t < 64; ++t) {
      player.tick();
      player.chip.sample();
    }
  }
  return 0;
}
