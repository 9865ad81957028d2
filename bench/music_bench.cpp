#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "internal/music/opn.h"
#include "internal/music/synth.h"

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

// The chip as a work's synthesiser leaves it between songs: every voice keyed off or at volume 0.
void BM_IdleChipTenSeconds(benchmark::State& state) {
  const int samples = static_cast<int>(10 * music::chipRate);
  double sink = 0;
  for (auto _ : state) {
    music::opn chip;
    chip.extended = true;
    chip.write(7, 0xBF);
    chip.write(0x27, 0x7A);
    for (int i = 0; i < samples; ++i) sink += chip.sample();
    benchmark::DoNotOptimize(sink);
  }
  state.counters["realtime"] = benchmark::Counter(
      static_cast<double>(samples) * state.iterations() / music::chipRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdleChipTenSeconds)->Unit(benchmark::kMillisecond);

// Seven busy parts: three FM voices with LFO, vibrato and portamento, rhythm notes that start effects, and
// three SSG voices with software and hardware envelopes.
constexpr std::string_view busySong =
    "SOUND: @0\nLFO: 1 40 3 4 5\n"
    "OP1: 31 8 2 6 3 20 1 2 3 0\nOP3: 28 6 2 6 2 30 1 1 0 1\nOP2: 31 5 1 7 2 0 1 1 5 2\n"
    "OP4: 31 4 1 7 1 0 1 1 0 3\n"
    "SOUND: @1\nLFO: 0 0 0 7 0\n"
    "OP1: 31 3 0 8 1 0 0 1 0 0\nOP3: 31 3 0 8 1 10 0 2 0 0\nOP2: 31 3 0 8 1 20 0 3 0 0\n"
    "OP4: 31 3 0 8 1 30 0 4 0 0\n"
    "STR: arp c16 e16 g16 > c16 <\n"
    "SSGENV: @1 2 15 14 13 12 11 10 9 8\n"
    "1: @0 v15 o4 {0 $arp$ $arp$ d8 f8 a8 > c8 < }\n"
    "2: @1 v14 o3 i20 4 3 {0 c4 e4 g4 b4 }\n"
    "3: @0 v13 o5 p6 {0 c8 g8 e8 > c8 < }\n"
    "D: {0 c8 d8 c8 e8 }\n"
    "4: @1 v15 o5 {0 c16 d16 e16 f16 g16 a16 b16 > c16 < }\n"
    "5: v14 o3 s10 m400 {0 c4 g4 }\n"
    "6: @1 v12 o4 y7,55 q6 {0 e8 g8 }\n";
constexpr std::string_view busyEffects =
    "SOUND: @2 20\nTONE1: 300 -50 5 0\nVOL1: 15 -15 15 1\n"
    "SOUND: @3 12\nNOISE: 1 10 20 6 0\nVOL1: 14 -14 12 1\n"
    "SOUND: @4 30\nTONE1: 150 100 10 0\nTONE2: 400 -80 8 0\nVOL1: 12 0 1 1\nVOL2: 12 -12 30 1\n";

void BM_SynthSixtySeconds(benchmark::State& state) {
  constexpr int rate = 44100, seconds = 60;
  std::vector<std::uint8_t> buffer(14112);
  for (auto _ : state) {
    auto synth = music::NewSynth(rate);
    if (!synth->LoadEffects(base::AsBytes(busyEffects)).ok() || !synth->Play(base::AsBytes(busySong)).ok()) {
      state.SkipWithError("the benchmark song does not compile");
      return;
    }
    for (std::size_t done = 0; done < std::size_t{rate} * seconds * 8;) {
      auto n = synth->Read(buffer);
      done += n.value_or(buffer.size());
      if (done % (buffer.size() * 64) == 0) synth->Effect(4);
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  // Seconds of audio per CPU second.
  state.counters["audio"] =
      benchmark::Counter(static_cast<double>(seconds) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SynthSixtySeconds)->Unit(benchmark::kMillisecond);

}  // namespace
