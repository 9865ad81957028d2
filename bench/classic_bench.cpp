// First-generation work opening: the tiles and pictures decoded, and a whole play made and closed.

#include <benchmark/benchmark.h>

#include "internal/classic/game.h"
#include "internal/classic/level.h"
#include "internal/testkit/classic_work.h"

namespace {

// The work, its view and the 16-entry palette are made once outside the loop, so only LoadTiles is
// timed.
void BM_LoadTiles(benchmark::State& st) {
  testkit::ClassicWork work;
  auto view = work.View();
  std::vector<base::Color> palette(16);
  for (auto _ : st) benchmark::DoNotOptimize(classic::LoadTiles(*view, palette));
  st.SetBytesProcessed(st.iterations() * (65536 + 2368));
}
BENCHMARK(BM_LoadTiles);

// An iteration is a New and a Close on one shared view. If New fails, the error is reported and
// the loop is left before the result is dereferenced.
void BM_OpenWork(benchmark::State& st) {
  testkit::ClassicWork work;
  auto view = work.View();
  for (auto _ : st) {
    auto game = classic::New(view, nullptr);
    if (!game) {
      st.SkipWithError(game.error().Message().c_str());
      break;
    }
    (*game)->Close();
  }
}
BENCHMARK(BM_OpenWork);

void BM_LoadLevel(benchmark::State& st) {
  testkit::ClassicWork work;
  // The pair i % 20 and i % 12 repeats after 60 events, so event 60 gets the same (0, 0) as event
  // 0.
  for (int i = 0; i < 200; ++i) {
    auto e = testkit::ClassicEvent::At(i, i % 20, i % 12, 1, 0, 1);
    for (auto& p : e.pages) p.script.assign(40, 0x41);
    work.events[0].push_back(e);
  }
  auto view = work.View();
  for (auto _ : st) benchmark::DoNotOptimize(classic::loadLevel(*view, 0));
}
BENCHMARK(BM_LoadLevel);

}  // namespace
