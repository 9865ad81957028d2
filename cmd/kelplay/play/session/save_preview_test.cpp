/*
 * Drives whole sessions by button presses and checks the preview panel by its pixels and text,
 * with saves in memory views or, where the game itself writes one, in a temporary folder. Several
 * tests go through openContinue to the start page's slot list and then ask panelShown, which
 * redraws the frame and leaves it for the text checks that follow. Counting views show when a save
 * is read again, and the last test holds skipped frames to what is on screen.
 */
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/menus/field_menu_rig.h"
#include "cmd/kelplay/play/still_frames_rig.h"
#include "internal/testkit/counting_view.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

using namespace controls;
using namespace std::chrono_literals;

const base::Color black{0, 0, 0, 255}, white{255, 255, 255, 255}, teal{0, 85, 85, 255};

// Ground everywhere, also off the map, and five named members.
testkit::KelmoWork previewWork(const testkit::KelmoCells& tiles = colouredTiles()) {
  testkit::KelmoMap map = groundMap();
  // The picture's corners are compared with the ground's colour, so a view reaching past the map's
  // edge has to look the same.
  map.outside = 1;
  testkit::KelmoWork w = fieldWork(map, tiles);
  testkit::KelmoPlayerFile player;
  player.place.map = 1;
  player.place.x = 5;
  player.place.y = 5;
  for (int i = 0; i < 5; i++) player.members[static_cast<size_t>(i)].name = "M" + std::to_string(i);
  w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());
  return w;
}

// n members at level 5 with 35 of 120 HP and 7 of 15 MP, and 5 in money.
base::Bytes partySave(int n, int map = 1) {
  testkit::KelmoSave save = savedGame(10, 6);
  save.place.map = map;
  save.place.money = 5;
  save.place.party.clear();
  for (int i = 0; i < n; i++) {
    save.place.party.push_back(static_cast<std::uint8_t>(i));
    testkit::KelmoRecord& m = save.members[static_cast<size_t>(i)];
    m.level = 5;
    m.hp = 35;
    m.maxHP = 120;
    m.mp = 7;
    m.maxMP = 15;
  }
  return save.Bytes();
}

// The start page's continue list with the preview switch on, the cursor on the first slot.
void openContinue(sessionRig& r, base::ViewPtr saves, bool preview = true) {
  r.open(previewWork().View(), std::move(saves));
  r.g.play->work().extensions.SavePreview = preview;
  press(r, Down);
  press(r, Confirm);
  ASSERT_EQ(r.startPages().page(), startContinue);
}

// Redraws from black, so white left by an earlier frame cannot count. The pixel lies three left of
// the panel's rectangle, which starts at 244, where the frame around it is white.
bool panelShown(sessionRig& r) {
  r.frame->Fill(black);
  r.g.Draw(*r.frame);
  return r.frame->At(241, 300) == white;
}

TEST(SavePreview, ThePanelShowsTheSaveUnderTheCursor) {
  // POSIX zone signs run backwards: JST-9 is nine hours ahead of UTC, so 04:45 UTC below must show
  // as 13:45.
  testkit::ScopedEnv tz("TZ", "JST-9");
  auto saves = std::make_shared<base::MemoryView>();
  saves->Add("SAVE2.DAT", partySave(5), std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 4h + 45min);
  sessionRig r;
  openContinue(r, saves);
  EXPECT_FALSE(panelShown(r)) << "an empty slot";
  ASSERT_TRUE(r.step(Down).ok());
  ASSERT_TRUE(panelShown(r)) << "from the frame the cursor came" << r.errors.str();
  frameSurface& f = *r.frame;
  expectText(f, "データ２", 260, 28, white);
  // The stamp ends 16 inside the panel's right edge: 596 - 16 - 128 = 452, with 16 characters of 8
  // pixels.
  expectText(f, "2024/05/01 13:45", 452, 28, white);
  expectText(f, "5Ｇ", 260, 250, white);
  for (int i = 0; i < 5; i++) {
    const int y = 272 + 20 * i;
    expectText(f, "M" + std::to_string(i), 260, y, white);
    expectText(f, "Ｌ 5", 396, y, white);
    expectText(f, "  35/ 120", 440, y, white);
    expectText(f, "  7/ 15", 520, y, white);
  }
  // The corners of a 304×192 picture placed at 268, 52, and a point in its middle: 268 + 303 = 571
  // and 52 + 191 = 243. The next loop looks one pixel outside.
  for (auto [x, y] : {std::pair{268, 52}, {571, 52}, {268, 243}, {571, 243}, {420, 150}})
    EXPECT_EQ(f.At(x, y), groundColor) << "the saved place at " << x << ", " << y;
  for (auto [x, y] : {std::pair{267, 52}, {572, 52}, {268, 51}, {268, 244}})
    EXPECT_EQ(f.At(x, y), teal) << "beside the place at " << x << ", " << y;
  EXPECT_EQ(r.errors.str(), "");

  ASSERT_TRUE(r.step(Up).ok());
  EXPECT_FALSE(panelShown(r)) << "back on the empty slot";
}

TEST(SavePreview, AnUnchangedSaveIsNotReadAgainWhenTheSlotsAreListedAgain) {
  const base::Time written = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 4h;
  auto inner = std::make_shared<base::MemoryView>();
  inner->Add("SAVE1.DAT", partySave(1), written);
  auto saves = std::make_shared<testkit::CountingView>(inner);
  sessionRig r;
  openContinue(r, saves);
  // Going back to the start menu and in again lists the slots afresh, so the kept preview has to
  // be checked against its file.
  auto reopen = [&] {
    press(r, Cancel);
    press(r, Down);
    press(r, Confirm);
    ASSERT_EQ(r.startPages().page(), startContinue);
  };
  ASSERT_TRUE(panelShown(r));
  EXPECT_EQ(saves->reads["SAVE1.DAT"], 1);
  for (int i = 0; i < 3; i++) {
    reopen();
    ASSERT_TRUE(panelShown(r));
  }
  EXPECT_EQ(saves->reads["SAVE1.DAT"], 1) << "the preview of an unchanged file is kept";

  // Another save in its place: a new status, a new preview.
  inner->Add("SAVE1.DAT", partySave(3), written + 1min);
  reopen();
  ASSERT_TRUE(panelShown(r));
  EXPECT_EQ(saves->reads["SAVE1.DAT"], 2);
  expectText(*r.frame, "M2", 260, 312, white);
  EXPECT_EQ(r.errors.str(), "");
}

TEST(SavePreview, WithTheSwitchOffNoSaveIsRead) {
  auto inner = std::make_shared<base::MemoryView>();
  inner->Add("SAVE1.DAT", partySave(1));
  auto saves = std::make_shared<testkit::CountingView>(inner);
  sessionRig r;
  openContinue(r, saves, false);
  EXPECT_FALSE(panelShown(r));
  EXPECT_TRUE(saves->reads.empty());
}

TEST(SavePreview, AFailedReadShowsNoPanelAndIsNotTriedAgain) {
  auto inner = std::make_shared<base::MemoryView>();
  inner->Add("SAVE2.DAT", base::Bytes(100));
  auto saves = std::make_shared<testkit::CountingView>(inner);
  sessionRig r;
  openContinue(r, saves);
  // The cursor comes to the bad save, leaves and comes back; the second visit finds the kept
  // failure already checked and prints nothing.
  for (Buttons b : {Down, Up, Down}) {
    ASSERT_TRUE(r.step(b).ok());
    EXPECT_FALSE(panelShown(r));
    ASSERT_TRUE(r.step().ok());
  }
  EXPECT_EQ(r.errors.str(), "SAVE2.DAT: unsupported save size 100\n") << "the file is named once";
  EXPECT_EQ(saves->reads["SAVE2.DAT"], 0) << "refused from its size";

  // Listing the slots again meets the same failure, which has been told already.
  press(r, Cancel);
  press(r, Down);
  press(r, Confirm);
  ASSERT_EQ(r.startPages().page(), startContinue);
  // The file's status is unchanged, so of returns the kept empty preview without reading again;
  // failures_ would hold back the line even if it did read.
  ASSERT_TRUE(r.step(Down).ok());
  ASSERT_TRUE(r.step().ok());
  EXPECT_FALSE(panelShown(r));
  EXPECT_EQ(r.errors.str(), "SAVE2.DAT: unsupported save size 100\n");
}

TEST(SavePreview, ASaveWhoseMapIsMissingShowsAPanelWithoutPicture) {
  auto saves = std::make_shared<base::MemoryView>();
  // The save itself reads; only the picture of its map 7 fails, so the panel and its money still
  // show.
  saves->Add("SAVE1.DAT", partySave(1, 7));
  sessionRig r;
  openContinue(r, saves);
  ASSERT_TRUE(panelShown(r));
  expectText(*r.frame, "5Ｇ", 260, 250, white);
  EXPECT_EQ(r.frame->At(420, 150), teal);
  const std::string line = r.errors.str();
  EXPECT_EQ(line.rfind("SAVE1.DAT: ", 0), 0u) << line;
  EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
}

TEST(SavePreview, TheSavedPlaceIsTheFieldAtHalfSize) {
  // Each block is four values in row order with their rounded mean: 1, 1, 1, 2 gives (5 + 2) / 4 =
  // 1, and 0, 255, 255, 0 gives 512 / 4 = 128.
  struct Case {
    std::array<std::uint8_t, 4> block;
    std::uint8_t mean;
  } cases[] = {
      {{0, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}, {{0, 1, 1, 1}, 1}, {{1, 1, 1, 2}, 1}, {{0, 255, 255, 0}, 128}};
  for (const Case& c : cases) {
    // Only the right block is filled; the left one must come out as zeros, which shows that the
    // blocks do not mix.
    base::RGBAImage src(4, 2);
    for (int i = 0; i < 4; i++) {
      const std::uint8_t v = c.block[static_cast<size_t>(i)];
      src.Set(2 + i % 2, i / 2, base::Color{v, v, 0, 255});
    }
    const base::RGBAImage half = halfSize(src);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.At(1, 0), (base::Color{c.mean, c.mean, 0, 255})) << int(c.block[3]);
    EXPECT_EQ(half.At(0, 0), (base::Color{0, 0, 0, 0}));
  }

  testkit::KelmoCells checks = colouredTiles();
  checks.palette[0] = {0, 0, 0};
  checks.cells[1] = {};
  // Single pixels alternate between colours 15 and 0, so a 2×2 block holds two of each wherever it
  // starts, and their mean is near 128. Taking one pixel of four would give one of the two colours
  // instead.
  for (int y = 0; y < 32; y++)
    for (int x = 0; x < 32; x++) checks.cells[1].Fill(x, y, 1, 1, (x + y) % 2 ? 15 : 0);
  auto saves = std::make_shared<base::MemoryView>();
  saves->Add("SAVE1.DAT", partySave(1));
  sessionRig r;
  r.open(previewWork(checks).View(), saves);
  r.g.play->work().extensions.SavePreview = true;
  press(r, Down);
  press(r, Confirm);
  ASSERT_TRUE(panelShown(r)) << r.errors.str();
  for (auto [x, y] : {std::pair{268, 52}, {420, 150}, {571, 243}}) {
    const base::Color p = r.frame->At(x, y);
    EXPECT_NEAR(p.r, 128, 1) << x << ", " << y;
    EXPECT_NEAR(p.g, 128, 1);
    EXPECT_NEAR(p.b, 128, 1);
  }
}

TEST(SavePreview, TheFieldMenusListsShowTheSavesAndLeaveTheGameAlone) {
  testkit::TempDir dir;
  testkit::WriteFile(dir.path(), "SAVE2.DAT", partySave(2, 1));
  // Three years old, so the stamp after saving cannot be mistaken for the old one.
  std::filesystem::last_write_time(dir.Path("SAVE2.DAT"),
                                   std::filesystem::file_time_type::clock::now() - 24h * 365 * 3);
  sessionRig r;
  startField(r, previewWork(), dir.path());
  r.g.play->work().extensions.SavePreview = true;
  r.g.play->report().notice = "Could not update the field";
  // Differs from the save's 5, so the panel and the running game can be told apart.
  r.scenario().Money = 77;
  openSlots(r, 0);
  press(r, Down);

  // The game's state, for comparison after the panel is drawn: placePicture enters the save into
  // another session, so none of this may move. The walk is compared by address, as the same object
  // must still be in use.
  const kelmo::Location place = r.scenario();
  const point camera = r.g.play->view().camera;
  const kelmo::Walk* walk = r.g.play->walk();
  auto tilesOf = [&] {
    return std::vector<std::uint8_t>(r.g.play->shownMap()->Tiles.begin(), r.g.play->shownMap()->Tiles.end());
  };
  const std::vector<std::uint8_t> tiles = tilesOf();
  ASSERT_TRUE(panelShown(r)) << r.errors.str();
  expectText(*r.frame, "5Ｇ", 260, 250, menuText);
  EXPECT_EQ(r.scenario().Tile, place.Tile);
  EXPECT_EQ(r.scenario().Map, place.Map);
  EXPECT_EQ(r.scenario().Money, 77u);
  EXPECT_EQ(r.g.play->view().camera, camera);
  EXPECT_EQ(r.g.play->walk(), walk);
  EXPECT_EQ(tilesOf(), tiles);
  EXPECT_EQ(r.g.play->report().notice, "");

  ASSERT_TRUE(r.step(Confirm).ok());
  ASSERT_EQ(fieldMenuOf(*r.g.play).page, fieldSaving);
  // The kept preview still counts as checked, so the file being written is not looked at and the
  // old 5 stays.
  ASSERT_TRUE(panelShown(r)) << "while saving, the list shows what it read";
  expectText(*r.frame, "5Ｇ", 260, 250, menuText);
  untilSaved(r);

  press(r, Confirm);
  press(r, Confirm);
  press(r, Down);
  ASSERT_TRUE(panelShown(r));
  expectText(*r.frame, "77Ｇ", 260, 250, menuText);
  // The file carries the time of this run, so the expected stamp is worked out from its status in
  // the machine's own zone.
  auto info = base::NewDirView(dir.path())->Stat("SAVE2.DAT");
  ASSERT_TRUE(info.has_value());
  const std::time_t secs = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(info->modTime));
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &secs);
#else
  localtime_r(&secs, &local);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M", &local);
  expectText(*r.frame, stamp, 596 - 16 - textWidth(stamp), 28, menuText);
}

// Standing on the slot page with previews, the frames are skipped and the updates called still change
// nothing; each skipped frame is the one on screen, also when the page is opened again over a save that
// changed meanwhile.
TEST(SavePreview, TheSlotPageStandingStillIsSkippedAndEachSkippedFrameIsTheOneOnScreen) {
  const base::Time written = std::chrono::sys_days{std::chrono::year{2024} / 5 / 1} + 4h;
  auto saves = std::make_shared<base::MemoryView>();
  saves->Add("SAVE1.DAT", partySave(1), written);
  saves->Add("SAVE2.DAT", partySave(4), written + 1h);
  stillRig r;
  auto label = r.g.openView(previewWork().View(), saves, -1);
  ASSERT_TRUE(label.has_value()) << label.error().Message();
  r.g.play->work().extensions.SavePreview = true;
  r.g.play->showMenu();
  // Stands, held to the claims of still updates: the frames a claim covers change nothing.
  auto stand = [&](const std::string& what) {
    r.resetCounts();
    int claimed = 0;
    for (int i = 0; i < 62 && !::testing::Test::HasFatalFailure(); i++) {
      const int changes = r.changes, skipped = r.skipped;
      r.step({}, what);
      // A covered frame must be skipped and change nothing; a frame outside a claim may draw, and
      // then asks for the next claim.
      if (claimed > 0) {
        EXPECT_TRUE(r.changes == changes && r.skipped == skipped + 1) << what << ", frame " << i;
        claimed--;
      } else {
        // Capped at 30 so that long claims are renewed within the run: one asking frame and 30
        // covered ones, twice, make 62.
        claimed = std::min(r.g.StillUpdates(), 30);
      }
    }
    EXPECT_GE(r.skipped, 62 - 6) << what << ": standing still";
  };
  // before runs ahead of the press, for changes to the saves that the next listing must notice.
  struct step {
    Buttons press;
    const char* what;
    std::function<void()> before;
  };
  // The first save is replaced while the start menu shows, so reopening the page must make its
  // preview again, while the second file stays as it was.
  const step tour[] = {
      {Down, "the start menu, continue", nullptr},
      {Confirm, "the slot page, a party of one", nullptr},
      {Down, "a party of four", nullptr},
      {Down, "an empty slot", nullptr},
      {Up, "a party of four again", nullptr},
      {Cancel, "the start menu", nullptr},
      {Down, "the start menu, continue again", nullptr},
      {Confirm, "the slot page again, the party of four now two",
       [&] { saves->Add("SAVE1.DAT", partySave(2), written + 2h); }},
      {Down, "the party of four, unchanged", nullptr},
      {Up, "the party of two", nullptr},
  };
  for (const step& t : tour) {
    if (t.before) t.before();
    r.step(t.press, t.what);
    stand(t.what);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
  }
  EXPECT_EQ(r.g.play->screens().find<startScreen>()->page(), startContinue);
  // The cursor ends on the first save, whose earlier party of one had no second row at 292.
  expectText(*r.frame, "M1", 260, 292, white);
  EXPECT_EQ(r.errors.str(), "");
}

}  // namespace
}  // namespace kelplay
