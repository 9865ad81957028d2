#include <benchmark/benchmark.h>

#include "internal/music/opn.h"

namespace {

// All six voices sounding: three FM channels on their own pitches with feedback, three SSG tones, with
// noise on one of them.
void setUpBusyChip(music::opn& chip) {
  chip.write(0x27, 0x00);
  for (int c = 0; c < 3; ++c) {
    chip.write(0xB0 + c, (c * 3) | 5 << 3);
    for (int slot = 0; slot < 4; ++slot) {
      int a = 4 * slot + c;
      chip.write(0x30 + a, 1 + slot);
      chip.write(0x40 + a, slot == 3 ? 0 : 20);
      chip.write(0x50 + a, 31);
      chip.write(0x60 + a, 5);
      chip.write(0x70 + a, 2);
      chip.write(0x80 + a, 0x24);
    }
    int fnumber = 617 + 150 * c;
    chip.write(0xA4 + c, 4 << 3 | fnumber >> 8);
    chip.write(0xA0 + c, fnumber & 255);
    chip.write(0x28, 0xF0 | c);
  }
  for (int c = 0; c < 3; ++c) {
    chip.write(2 * c, 100 + 50 * c);
    chip.write(2 * c + 1, 1);
    chip.write(8 + c, 12);
  }
  chip.write(6, 7);
  chip.write(7, 0x30);
}

void BM_ChipTenSeconds(benchmark::State& state) {
  const int samples = static_cast<int>(10 * music::chipRate);
  double sink = 0;
  for (auto _ : state) {
    music::opn chip;
    setUpBusyChip(chip);
    for (int i = 0; i < samples; ++i) sink += chip.sample();
    benchmark::DoNotOptimize(sink);
  }
  // Chip samples per CPU second over the chip's own rate: how many times faster than real time.
  state.counters["realtime"] = benchmark::Counter(
      static_cast<double>(samples) * state.iterations() / music::chipRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ChipTenSeconds)->Unit(benchmark::kMillisecond);

}  // namespace
