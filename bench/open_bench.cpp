// Opening a work to its first drawn frame, from a folder, an LZH archive and a ZIP archive, for each
// generation and for the map inspection view.

#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <string>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/play/play_works.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/testkit/testkit.h"

namespace {

using namespace kelplay;

// Times the whole way from a source on disk to finished pixels: open, draw once, release.
// openToFirstFrame first writes the made-up work to a temporary folder, as loose files or as one
// archive, and sets up a frame surface, window and inputs; none of that is timed. The loop then
// reuses one game object, so a work must be released before the next is opened. The captures at
// the end pair a work with a packing and a map number.
enum class packing { folder, lzh, zip };

void openToFirstFrame(benchmark::State& st, testworks::files (*make)(), packing how, int mapID) {
  testkit::TempHome home;
  testkit::TempDir root;
  testworks::files files = make();
  std::string source = root.Path("WORK");
  switch (how) {
    case packing::folder:
      testworks::write(source, files);
      break;
    case packing::lzh:
      source = root.Path("WORK.LZH");
      testkit::WriteFile(root.path(), "WORK.LZH", testworks::lzh(files));
      break;
    case packing::zip:
      source = root.Path("WORK.ZIP");
      testkit::WriteFile(root.path(), "WORK.ZIP", testworks::zip(files));
      break;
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
  // The clock gives the same moment at each call, so results do not depend on real time.
  game g(window, input, pads, [] { return moment{}; });
  g.frame = frame->get();
  g.errors = &discard;
  for (auto _ : st) {
    if (base::Status opened = g.openSource(source, "", mapID); !opened.ok()) {
      st.SkipWithError(opened.error().Message().c_str());
      break;
    }
    g.Draw(**frame);
    benchmark::DoNotOptimize((*frame)->Pixels());
    // The release lies inside the loop, so its cost is part of the figure.
    g.releaseWork();
  }
}

BENCHMARK_CAPTURE(openToFirstFrame, classic_folder, testworks::classic, packing::folder, -1);
BENCHMARK_CAPTURE(openToFirstFrame, classic_lzh, testworks::classic, packing::lzh, -1);
BENCHMARK_CAPTURE(openToFirstFrame, classic_zip, testworks::classic, packing::zip, -1);
BENCHMARK_CAPTURE(openToFirstFrame, kelmo_folder, testworks::kelmo, packing::folder, -1);
BENCHMARK_CAPTURE(openToFirstFrame, kelmo_lzh, testworks::kelmo, packing::lzh, -1);
BENCHMARK_CAPTURE(openToFirstFrame, kelmo_zip, testworks::kelmo, packing::zip, -1);
BENCHMARK_CAPTURE(openToFirstFrame, inspection_folder, testworks::kelmo, packing::folder,
                  testworks::inspectedMap);

}  // namespace
