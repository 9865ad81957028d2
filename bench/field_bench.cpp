// One frame of the second generation's field, updated and drawn: a 160-tile map with 60 walking
// figures, with and without smooth scrolling, at a brightness that takes the filter.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ostream>

#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/play/play_works.h"
#include "cmd/kelplay/shell/frame.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace {

using namespace kelplay;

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
  auto frame = frameSurface::New();
  if (!frame) {
    st.SkipWithError(frame.error().Message().c_str());
    return;
  }
  stillWindow window;
  devices input;
  gamepads pads;
  std::ostream discard(nullptr);
  moment now = moment{} + std::chrono::hours(1);
  game g(window, input, pads, [&now] { return now; });
  g.frame = frame->get();
  g.errors = &discard;
  if (auto opened = g.openView(fieldWork(map).View(), std::make_shared<base::MemoryView>(), -1); !opened) {
    st.SkipWithError(opened.error().Message().c_str());
    return;
  }
  g.play->showMenu();
  if (base::Status st2 = g.updatePlay(controls::Confirm, controls::Confirm); !st2.ok() || !g.play->walk) {
    st.SkipWithError("the field did not start");
    return;
  }
  g.play->smoothScroll = g.play->smoothWalk = smooth;
  int n = 0;
  for (auto _ : st) {
    now += std::chrono::nanoseconds(16'666'666);
    const controls::Buttons held = (n++ / 40) % 2 ? controls::Left : controls::Right;
    benchmark::DoNotOptimize(g.updatePlay(held, {}));
    g.play->leaveTicks = 9;
    g.Draw(**frame);
    g.play->leaveTicks = 0;
    benchmark::DoNotOptimize((*frame)->Pixels());
  }
}

BENCHMARK_CAPTURE(fieldFrame, in_walk_phases, false);
BENCHMARK_CAPTURE(fieldFrame, smooth, true);

}  // namespace
