// Finding a work's files regardless of letter case in a work folder that holds many other files.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "cmd/kelplay/sources/work_sources.h"
#include "internal/testkit/testkit.h"

namespace {

// A folder of `extra` files beside the looked-up ones, written once per size.
const testkit::TempDir& bigFolder(int extra) {
  static std::map<int, std::unique_ptr<testkit::TempDir>> made;
  auto& dir = made[extra];
  if (!dir) {
    dir = std::make_unique<testkit::TempDir>();
    for (int i = 0; i < extra; ++i) testkit::WriteFile(dir->path(), fmt::format("extra{:05d}.bin", i), "");
    for (int i = 0; i < 100; ++i)
      testkit::WriteFile(dir->path(), fmt::format("Dat_Map/Map{:03d}.dat", i), "m");
    // A work is written long before it is played: a folder changed a moment ago is listed again at a miss.
    const auto before = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    std::filesystem::last_write_time(dir->path(), before);
    std::filesystem::last_write_time(dir->Path("Dat_Map"), before);
  }
  return *dir;
}

// One view opened, then 100 names looked up in other letter cases, as a work's loading does.
void lookupsInBigFolder(benchmark::State& st) {
  const testkit::TempDir& dir = bigFolder(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    kelplay::dosFiles view(base::NewDirView(dir.path()));
    for (int i = 0; i < 100; ++i) {
      auto info = view.Stat(fmt::format("DAT_MAP/MAP{:03d}.DAT", i));
      if (!info) {
        st.SkipWithError(info.error().Message().c_str());
        return;
      }
      benchmark::DoNotOptimize(info);
    }
    auto missing = view.Stat("NOTHERE.DAT");
    benchmark::DoNotOptimize(missing);
  }
  st.SetItemsProcessed(st.iterations() * 101);
}
BENCHMARK(lookupsInBigFolder)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
