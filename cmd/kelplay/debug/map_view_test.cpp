/*
 * Checks the inspection view from its arithmetic up to its pixels: where the first camera lands,
 * how far held directions carry it, what ends it and when a frame may be skipped. One test covers
 * cutting an atlas into tile images. The view tests build a work holding map 5, open it through a
 * session rig, and then call updateInspection directly, draw once or let the rig step whole
 * frames. Expected positions follow from 32-pixel tiles on a 640×400 screen.
 */
#include "cmd/kelplay/debug/map_view.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/ground/endings.h"
#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/launcher/launcher.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/session_rig.h"
#include "cmd/kelplay/play/still_frames_rig.h"
#include "internal/testkit/kelmo_map.h"

namespace kelplay {
namespace {

kelmo::Map decoded(const testkit::KelmoMap& m) {
  auto map = kelmo::decodeMap(m.Bytes());
  EXPECT_TRUE(map.has_value()) << map.error().Message();
  // A failed decode is recorded above without stopping the test; the empty map only lets the
  // caller carry on.
  return map.value_or(kelmo::Map{});
}

TEST(InspectionCamera, CentresTheFirstDistinctMapTileWithinTheEdges) {
  struct cameraCase {
    std::string name;
    int size;
    std::map<std::pair<int, int>, std::uint8_t> tiles;
    point camera;
  };
  // Size 40 is 1280 pixels, so the camera may reach 1280 - 640 = 640 across and 1280 - 400 = 880
  // down. Size 20 leaves 0 and 240, size 12 nothing. In the storage order case (30, 20) is index
  // 830 and (2, 30) is index 1202, so the tile listed second wins.
  const cameraCase cases[] = {
      {"one code: the middle", 40, {}, {640 - 320, 640 - 200}},
      {"codes of 160 and above do not count", 40, {{{30, 20}, 160}, {{31, 20}, 255}}, {320, 440}},
      {"first distinct in storage order", 40, {{{2, 30}, 9}, {{30, 20}, 7}}, {640, 440}},
      {"stopped by the top left edges", 40, {{{1, 1}, 7}}, {0, 0}},
      {"stopped by the bottom right edges", 40, {{{39, 39}, 7}}, {640, 880}},
      {"640 pixels wide: only vertical room", 20, {{{19, 19}, 7}}, {0, 240}},
      {"smaller than the screen: no room", 12, {{{11, 11}, 7}}, {0, 0}},
  };
  for (const auto& c : cases) {
    testkit::KelmoMap m;
    m.size = c.size;
    m.tileAt = c.tiles;
    EXPECT_EQ(inspectionCamera(decoded(m)), c.camera) << c.name;
  }
  // The first tile itself is what the others are compared with.
  testkit::KelmoMap m;
  m.size = 40;
  m.tiles.assign(40 * 40, 7);
  m.tileAt[{0, 0}] = 3;
  // Tile 1 starts at (32, 0), which asks for camera (-288, -200) and is stopped at (0, 0). Had no
  // tile counted as different, the middle would give (320, 440).
  EXPECT_EQ(inspectionCamera(decoded(m)), (point{0, 0})) << "tile 1 differs from tile 0";
}

TEST(ImagesFromAtlas, EachImageIsItsTileOfTheAtlas) {
  auto frame = frameSurface::New();
  ASSERT_TRUE(frame.has_value());
  // 512×480 pixels hold 16 columns and 15 rows of 32-pixel tiles, the 240 images asked for below.
  base::PalettedImage atlas(512, 480);
  for (int i = 0; i < 16; i++)
    atlas.palette.push_back(base::Color{static_cast<std::uint8_t>(16 * i), 0, 0, 255});
  // Tile 17 (column 1, row 1) is colour 5 with its top left pixel colour 9.
  for (int y = 32; y < 64; y++)
    for (int x = 32; x < 64; x++) atlas.Set(x, y, 5);
  // The odd pixel in one corner shows that the tile is cut at the right place and is not turned or
  // mirrored. With red at 16 times the index, colour 9 reads back as 144 and colour 5 as 80.
  atlas.Set(32, 32, 9);
  auto images = imagesFromAtlas(**frame, atlas, 240);
  ASSERT_TRUE(images.has_value());
  ASSERT_EQ(images->size(), 240u);
  (*frame)->Fill(base::Color{0, 0, 255, 255});
  (*frame)->DrawImage((*images)[17], 100, 100);
  EXPECT_EQ((*frame)->At(100, 100), (base::Color{144, 0, 0, 255}));
  EXPECT_EQ((*frame)->At(131, 131), (base::Color{80, 0, 0, 255}));
  // Drawn at 100, the tile covers 100 to 131, so 132 still has the blue fill.
  EXPECT_EQ((*frame)->At(132, 132), (base::Color{0, 0, 255, 255})) << "32 pixels square";
  (*frame)->DrawImage((*images)[16], 200, 200);
  EXPECT_EQ((*frame)->At(200, 200), (base::Color{0, 0, 0, 255})) << "tile 16 is colour 0";
}

}  // namespace
}  // namespace kelplay

namespace kelplay {
namespace {

TEST(InspectionView, ScrollsWithinTheMapAndConfirmGoesBack) {
  struct Case {
    const char* name;
    int size;
    controls::Buttons held;
    point moved;  // the camera after 200 frames, from the first camera
  } cases[] = {
      {"right and down", 40, controls::Right | controls::Down, {640, 880}},
      {"left and right together: no sideways move",
       40,
       controls::Left | controls::Right | controls::Up,
       {320, 0}},
      {"640 pixels wide: only vertically, up to 240", 20, controls::Right | controls::Down, {0, 240}},
      {"smaller than the screen: not at all", 12, controls::Right | controls::Down, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::KelmoWork w = fieldWork();
    testkit::KelmoMap m;
    m.size = c.size;
    w.AddMap(5, m);
    sessionRig r;
    ASSERT_TRUE(r.g.openView(w.View(), std::make_shared<base::MemoryView>(), 5).has_value());
    const point first = r.g.inspection.camera;
    // 200 frames at 4 pixels make 800, more than the way from the first camera to an edge in these
    // cases. From (320, 440) on the size 40 map, the right edge is 320 pixels off and the bottom
    // 440.
    for (int i = 0; i < 200; i++) ASSERT_TRUE(updateInspection(r.g.inspection, c.held, {}).ok());
    EXPECT_EQ(r.g.inspection.camera, c.moved);
    // Confirm resets the camera before directions are applied, and none is held here, so the view
    // lands exactly on the first camera.
    ASSERT_TRUE(updateInspection(r.g.inspection, controls::Confirm, controls::Confirm).ok());
    EXPECT_EQ(r.g.inspection.camera, first);
  }
}

TEST(InspectionView, CancelEndsTheProgramEvenFromTheLauncher) {
  testkit::KelmoWork w = fieldWork();
  w.AddMap(5, testkit::KelmoMap{});
  sessionRig r;
  ASSERT_TRUE(r.g.openView(w.View(), std::make_shared<base::MemoryView>(), 5).has_value());
  // With a launcher to go back to, leaving could mean returning there. Cancel must still come
  // through leavingWork as errTerminated, with no launcher opened again.
  r.g.launchedFrom = std::make_unique<dropLauncher>();
  EXPECT_TRUE(
      base::Is(r.g.leavingWork(updateInspection(r.g.inspection, controls::Cancel, controls::Cancel)).error(),
               errTerminated));
  EXPECT_FALSE(r.g.launcher);
}

TEST(InspectionView, DrawsTheMapOverTheWholeScreen) {
  testkit::KelmoWork w = fieldWork();
  testkit::KelmoMap m;
  m.size = 40;
  // The only distinct tile starts at map pixel (960, 640). The camera is then (640, 440), which
  // puts the tile on screen pixels 320 to 351 across and 200 to 231 down.
  m.tileAt[{30, 20}] = 7;
  w.AddMap(5, m);
  testkit::KelmoCells cells;
  cells.cells.resize(8);
  cells.cells[7].Fill(0, 0, 32, 32, 2);
  // Palette levels run to 15 here, and the drawn pixel is expected at the full 255.
  cells.palette[2] = {0, 15, 0};
  w.Add("ECD_MCP/MCP000.ECD", cells.Bytes());
  sessionRig r;
  ASSERT_TRUE(r.g.openView(w.View(), std::make_shared<base::MemoryView>(), 5).has_value());
  r.g.Draw(*r.frame);
  EXPECT_EQ(r.frame->At(320, 200), (base::Color{0, 255, 0, 255})) << "the distinct tile at the centre";
  EXPECT_EQ(r.frame->At(351, 231), (base::Color{0, 255, 0, 255}));
  EXPECT_EQ(r.frame->At(352, 200), (base::Color{0, 0, 0, 255}));
}

// Standing, the view is not drawn again; every frame it calls unchanged is the one on screen.
TEST(InspectionView, StandingStillIsSkippedAndEachSkippedFrameIsTheOneOnScreen) {
  testkit::KelmoWork w = fieldWork();
  testkit::KelmoMap m;
  m.size = 40;
  m.tiles.resize(40 * 40);
  // Neighbours in a row differ by 5 modulo 8, so a sideways step changes the pixels. Tile 1
  // already differs from tile 0, which starts the camera at (0, 0).
  for (size_t i = 0; i < m.tiles.size(); i++) m.tiles[i] = static_cast<std::uint8_t>(i * 5 % 8);
  w.AddMap(5, m);
  testkit::KelmoCells cells;
  cells.cells.resize(8);
  for (size_t i = 0; i < cells.cells.size(); i++) {
    cells.cells[i].Fill(0, 0, 32, 32, static_cast<std::uint8_t>(i + 1));
    cells.palette[i + 1] = {static_cast<std::uint8_t>(2 * i), 15, static_cast<std::uint8_t>(15 - i)};
  }
  w.Add("ECD_MCP/MCP000.ECD", cells.Bytes());
  stillRig r;
  ASSERT_TRUE(r.g.openView(w.View(), std::make_shared<base::MemoryView>(), 5).has_value());
  struct move {
    controls::Buttons held;
    int frames;
    int skipped;  // at least
    const char* what;
  };
  // The camera goes to (120, 0), then (120, 120), back to (120, 0), then to (0, 120) and home to
  // (0, 0). Only the first standing move allows a drawn frame, since nothing has been shown before
  // it; later ones begin on the picture that the last moving frame left. Going up takes 30 frames
  // to reach the edge, leaving about 170 of the 200 to skip.
  const move tour[] = {
      {{}, 30, 29, "standing"},
      {controls::Right, 30, 0, "scrolling right"},
      {{}, 30, 30, "standing"},
      {controls::Down, 30, 0, "scrolling down"},
      // Back up in 30 frames, then held against the top edge.
      {controls::Up, 200, 165, "scrolling up into the edge"},
      {controls::Down | controls::Left, 30, 0, "scrolling down and left"},
      {{}, 30, 30, "standing"},
      {controls::Confirm, 1, 0, "back to the first camera"},
      {{}, 30, 30, "standing"},
  };
  for (const move& t : tour) {
    r.resetCounts();
    r.steps(t.frames, t.held, t.what);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_GE(r.skipped, t.skipped) << t.what;
    // For a moving step the lower bound of 0 would prove nothing, so the count must be exactly 0.
    if (t.skipped == 0) {
      EXPECT_EQ(r.skipped, 0) << t.what << ": moving, every frame is drawn";
    }
  }
}

}  // namespace
}  // namespace kelplay
