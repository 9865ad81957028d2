// Second-generation field frames: the field's update and what its drawing asks for, on a busy map.

#include <benchmark/benchmark.h>

#include <memory>

#include "internal/base/file_view.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/testkit/kelmo_map.h"
#include "internal/testkit/kelmo_party.h"

namespace {

// Times one field frame on a crowded map: a single UpdateField call, then the actor, part and
// player queries that drawing would make. busyField builds map, tile properties and save in
// memory, loads the scenario from that save and enters the map, so no disk is touched.
// BM_FieldFrame then installs its own random source and switches encounters off before the timed
// loop, and carries one scenario through the iterations, so each frame starts from the state the
// last one left.
struct Field {
  std::unique_ptr<kelmo::Scenario> s;
  kelmo::Map map;
};

// A 64 x 64 map with bridges and covering tiles and 200 figures of every movement.
Field busyField() {
  testkit::KelmoMap map;
  map.size = 64;
  // The test for 7 comes first: tile 77 becomes 2 although 11 divides it too, tile 11 becomes 3
  // and tile 1 stays 1.
  for (int i = 0; i < 64 * 64; i++)
    map.tiles.push_back(static_cast<std::uint8_t>(i % 7 == 0 ? 2 : i % 11 == 0 ? 3 : 1));
  for (int slot = 0; slot < 200; slot++) {
    // Positions repeat after 64 slots, so slots 0, 64, 128 and 192 share cell 0,0 and the figures
    // crowd onto 64 cells.
    map.events.push_back(
        testkit::KelmoEvent{.slot = slot,
                            .x = static_cast<std::uint8_t>((slot * 13) % 64),
                            .y = static_cast<std::uint8_t>((slot * 7) % 64),
                            .pages = {testkit::KelmoPage{.sprite = static_cast<std::uint16_t>(1 + slot % 200),
                                                         .movement = static_cast<std::uint8_t>(1 + slot % 6),
                                                         .animation = static_cast<std::uint8_t>(slot % 3)}}});
  }
  testkit::KelmoTileProperties props;
  props.attributes[1] = kelmo::attrGround;
  props.attributes[2] = kelmo::attrGround | kelmo::attrOverlay;
  props.attributes[3] = kelmo::attrBridge;
  testkit::KelmoWork work;
  work.AddMap(1, map).AddProperties(0, props);
  testkit::KelmoSave save;
  save.place.map = 1;
  save.place.x = 30;
  save.place.y = 30;
  base::MemoryView saves;
  saves.Add("SAVE1.DAT", save.Bytes());
  Field f;
  f.s = std::move(kelmo::LoadScenario(saves, "SAVE1.DAT")).value();
  auto view = work.View();
  f.s->SetAssets(view);
  f.map = *kelmo::LoadMap(*view, 1);
  (void)f.s->EnterMap(f.map);
  return f;
}

void BM_FieldFrame(benchmark::State& state) {
  Field f = busyField();
  std::uint32_t seed = 1;
  auto next = [&seed](int n) {
    // Unsigned arithmetic wraps, and the fixed first seed gives the same sequence in each run. The
    // upper half is used because the low bits of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
  };
  f.s->SetRand(next);
  kelmo::inside(*f.s).Encounters = false;
  int frame = 0;
  for (auto _ : state) {
    // The direction changes after 40 frames: frames 0-39 give 1, 40-79 give 2, and frame 160 is
    // back at 1.
    kelmo::FieldInput in{static_cast<kelmo::Direction>(1 + (frame / 40) % 4), false, false};
    auto r = f.s->UpdateField(in);
    benchmark::DoNotOptimize(r);
    if (f.s->Busy()) f.s->Abort();
    auto actors = f.s->Actors({});
    size_t parts = 0;
    for (const auto& a : actors) parts += f.s->Parts(a, {}).size();
    auto player = f.s->PlayerActor();
    benchmark::DoNotOptimize(parts);
    benchmark::DoNotOptimize(player);
    frame++;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldFrame);

}  // namespace
