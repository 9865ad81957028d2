// Frames of the second generation's field, updated and drawn: a 160-tile map with 60 walking figures,
// with and without smooth scrolling, at a brightness that takes the filter; and a 64-tile map with 200
// figures, covering tiles and a message window, at full brightness.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <ostream>

#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/play/play_works.h"
#include "cmd/kelplay/shell/frame.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace {

using namespace kelplay;

// A game on the field of a work, with a clock the benchmark moves.
struct fieldRig {
  explicit fieldRig(benchmark::State& st, const testkit::KelmoWork& work) {
    auto f = frameSurface::New();
    if (!f) {
      st.SkipWithError(f.error().Message().c_str());
      return;
    }
    frame = std::move(*f);
    g.frame = frame.get();
    g.errors = &discard;
    if (auto opened = g.openView(work.View(), std::make_shared<base::MemoryView>(), -1); !opened) {
      st.SkipWithError(opened.error().Message().c_str());
      return;
    }
    g.play->showMenu();
    if (base::Status started = g.updatePlay(controls::Confirm, controls::Confirm);
        !started.ok() || !g.play->walk) {
      st.SkipWithError("the field did not start");
      return;
    }
    ready = true;
  }

  // One update with these buttons and the frame drawn after it.
  void frameWith(controls::Buttons held, controls::Buttons pressed) {
    now += std::chrono::nanoseconds(16'666'666);
    benchmark::DoNotOptimize(g.updatePlay(held, pressed));
    g.Draw(*frame);
    benchmark::DoNotOptimize(frame->Pixels());
  }

  stillWindow window;
  devices input;
  gamepads pads;
  std::ostream discard{nullptr};
  moment now = moment{} + std::chrono::hours(1);
  game g{window, input, pads, [this] { return now; }};
  std::unique_ptr<frameSurface> frame;
  bool ready = false;
};

void fieldFrame(benchmark::State& st, bool smooth) {
  testkit::KelmoMap map;
  map.size = 160;
  map.tiles.assign(160 * 160, 1);
  for (int i = 0; i < 60; i++) {
    const auto at = static_cast<std::uint8_t>(2 + i % 15);
    map.events.push_back(testkit::KelmoEvent{.slot = i,
                                             .x = at,
                                             .y = static_cast<std::uint8_t>(2 + i / 15),
                                             .pages = {testkit::KelmoPage{.movement = 1}}});
  }
  fieldRig r(st, fieldWork(map));
  if (!r.ready) return;
  r.g.play->smoothScroll = r.g.play->smoothWalk = smooth;
  int n = 0;
  for (auto _ : st) {
    const controls::Buttons held = (n++ / 40) % 2 ? controls::Left : controls::Right;
    r.now += std::chrono::nanoseconds(16'666'666);
    benchmark::DoNotOptimize(r.g.updatePlay(held, {}));
    r.g.play->leaveTicks = 9;
    r.g.Draw(*r.frame);
    r.g.play->leaveTicks = 0;
    benchmark::DoNotOptimize(r.frame->Pixels());
  }
}

BENCHMARK_CAPTURE(fieldFrame, in_walk_phases, false);
BENCHMARK_CAPTURE(fieldFrame, smooth, true);

// 64×64 tiles in stripes with every fifth column covering, 200 wandering figures; with the message window
// the walk waits under it, else the player walks back and forth with smooth scrolling on.
void BM_FieldFrameDrawn(benchmark::State& st) {
  const bool message = st.range(0) != 0;
  testkit::KelmoMap map;
  map.size = 64;
  map.tiles.resize(64 * 64);
  for (int i = 0; i < 64 * 64; i++) map.tiles[static_cast<size_t>(i)] = i % 5 == 0 ? 3 : 1 + (i / 64) % 2;
  for (int i = 0; i < 200; i++)
    map.events.push_back(testkit::KelmoEvent{.slot = i + 1,
                                             .x = static_cast<std::uint8_t>(1 + i % 20),
                                             .y = static_cast<std::uint8_t>(7 + i / 20),
                                             .pages = {testkit::KelmoPage{.movement = 1}}});
  map.events.push_back(
      testkit::KelmoEvent{.slot = 0,
                          .x = 5,
                          .y = 6,
                          .pages = {testkit::KelmoPage{
                              .trigger = kelmo::eventConfirm,
                              .script = testkit::KelmoScript({testkit::KelmoCommand(0x01, {'A', 'B', 'C'}),
                                                              testkit::KelmoCommand(0x08, {}, 1)})}}});
  testkit::KelmoCells tiles;
  tiles.cells.resize(4);
  for (int t = 1; t < 4; t++)
    tiles.cells[static_cast<size_t>(t)].Fill(0, 0, 32, 32, static_cast<std::uint8_t>(t));
  tiles.cells[3].Fill(8, 8, 16, 16, 0);
  testkit::KelmoWork w = fieldWork(map, tiles);
  testkit::KelmoTileProperties props;
  props.attributes[1] = props.attributes[2] = kelmo::attrGround;
  props.attributes[3] = kelmo::attrGround | kelmo::attrOverlay;
  w.AddProperties(0, props);
  testkit::KelmoCells sheet{.count = 64};
  sheet.cells.resize(64);
  for (auto& cell : sheet.cells) cell.Fill(4, 2, 24, 28, 5);
  w.Add("ECD_CHR/CHR000.ECD", sheet.Bytes());

  fieldRig r(st, w);
  if (!r.ready) return;
  r.g.play->smoothScroll = r.g.play->smoothWalk = true;
  if (message) {
    r.frameWith(controls::Confirm, controls::Confirm);
    if (r.g.play->scenario->Message.empty()) {
      st.SkipWithError("no message");
      return;
    }
  }
  int n = 0;
  for (auto _ : st) {
    const controls::Buttons held = message          ? controls::Buttons{}
                                   : (n++ / 40) % 2 ? controls::Left
                                                    : controls::Right;
    r.frameWith(held, {});
  }
}

BENCHMARK(BM_FieldFrameDrawn)->ArgName("message")->Arg(1)->Arg(0);

}  // namespace
