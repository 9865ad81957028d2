// Second-generation script dump: a work of 100 maps written to a sink that keeps nothing.

#include <benchmark/benchmark.h>

#include "internal/kelmo/script_dump.h"
#include "internal/testkit/dump_names.h"
#include "internal/testkit/kelmo_map.h"

namespace {

// Both the number of maps put into the work and the base of the maps/s counter, so the two can't
// drift apart.
constexpr int mapCount = 100;

// Twenty events of two pages each, with texts, choices, conditions and commands with names.
testkit::KelmoMap busyMap(int id) {
  using testkit::KelmoCommand;
  base::Bytes text = base::ToBytes(testkit::ShiftJIS("おはようございます。いい天気ですね。"));
  base::Bytes script = testkit::KelmoScript({
      KelmoCommand(0x01, text),
      KelmoCommand(0x65, text),
      KelmoCommand(0x08),
      KelmoCommand(0x66, {}, 1),
      KelmoCommand(0x14, {3}, 1),
      KelmoCommand(0x16, {0x10, 0x27, 0, 0}, 1),
      KelmoCommand(0x67, {}, 1),
      KelmoCommand(0x5A, {11, 12, 5, 0, 0}, 1),
      KelmoCommand(0x43, {2, 0xFF, 0xFF}, 2),
      KelmoCommand(0x73, {}, 1),
      KelmoCommand(0x68),
      KelmoCommand(0x10, {static_cast<std::uint8_t>(id), 0, 4, 5}),
      KelmoCommand(0x56, {255, 0, 7}),
      {0},
  });
  testkit::KelmoMap map;
  // Four pages are given to each event but only the first two carry the script, which makes 40
  // scripts a map and 4,000 in the work.
  for (int slot = 0; slot < 20; slot++) {
    testkit::KelmoEvent event{slot, static_cast<std::uint8_t>(slot), 3, {}, {}};
    event.pages = {testkit::KelmoPage{.script = script},
                   testkit::KelmoPage{.condition = 1, .flag = 7, .trigger = 4, .script = script},
                   testkit::KelmoPage{}, testkit::KelmoPage{}};
    map.events.push_back(event);
  }
  return map;
}

void BM_DumpSecondGeneration(benchmark::State& st) {
  testkit::KelmoWork work;
  std::vector<std::string> names(256, testkit::ShiftJIS("やくそう"));
  work.Add("DAT_RPG/ITEM.DAT", testkit::KelmoItemFile(names))
      .Add("DAT_RPG/MAGIC.DAT", testkit::KelmoMagicFile(names))
      .Add("DAT_RPG/ENEMY.DAT", testkit::KelmoEnemyFile(names));
  // The maps differ only by the id byte in the 0x10 command; ids 0 to 99 fit its eight bits.
  for (int id = 0; id < mapCount; id++) work.AddMap(id, busyMap(id));
  auto view = work.View();

  std::size_t written = 0;
  // The sink only adds up sizes and reports success, so no disk or buffer cost enters the timing.
  // The sum runs on across iterations, which is why SetBytesProcessed takes it as it is, without
  // multiplying by the iteration count.
  auto sink = [&written](base::ByteView bytes) {
    written += bytes.size();
    return base::Ok();
  };
  for (auto _ : st) {
    base::Status status = kelmo::WriteEventScripts(sink, *view, -1);
    if (!status.ok()) {
      st.SkipWithError(status.error().Message().c_str());
      break;
    }
  }
  // The library multiplies this value by the iterations and divides by the time: 100 maps, 10
  // iterations and 0.5 seconds give 2,000 maps/s.
  st.counters["maps/s"] =
      benchmark::Counter(static_cast<double>(mapCount), benchmark::Counter::kIsIterationInvariantRate);
  st.SetBytesProcessed(static_cast<std::int64_t>(written));
}
BENCHMARK(BM_DumpSecondGeneration)->Unit(benchmark::kMillisecond);

}  // namespace
