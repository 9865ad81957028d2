/*
 * Checks the parts of the input code that turn raw events into decisions: the double-click limits,
 * the choice between keyboard and pad, and the gathering of dropped files into one view. The first
 * two tests feed tables of cases to small state holders. The third plays SDL drop events into a
 * devices object and looks at what Dropped gives before, after and between updates.
 */
#include "cmd/kelplay/input/input.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <SDL.h>

#include <gtest/gtest.h>

#include "internal/base/native_path.h"

namespace kelplay {
namespace {

using namespace controls;
using std::chrono::milliseconds;

// The distance is measured in a straight line, not per axis: (-20, 24) gives 976, within 32
// squared (1024), while (23, 23) gives 1058 and (32, 1) gives 1025, both just outside.
TEST(DoubleTap, WithinFourHundredMillisecondsAndThirtyTwoPixels) {
  struct tapCase {
    int ms, dx, dy;
    bool want;
  };
  const tapCase cases[] = {
      {400, 32, 0, true}, {400, 0, -32, true}, {0, 0, 0, true},      {401, 0, 0, false},
      {0, 33, 0, false},  {0, 32, 1, false},   {300, -20, 24, true}, {300, 23, 23, false},
  };
  for (const auto& c : cases) {
    doubleTap tap;
    moment t0 = moment{} + std::chrono::hours(1);
    EXPECT_FALSE(tap.press(t0, 100, 100));
    EXPECT_EQ(tap.press(t0 + milliseconds(c.ms), 100 + c.dx, 100 + c.dy), c.want)
        << c.ms << " ms, " << c.dx << "," << c.dy;
  }
}

TEST(InputDevice, LastFreshPressTellsKeyboardFromPad) {
  struct frame {
    Buttons keys, pad;
    bool controller;
  };
  const frame frames[] = {
      {Buttons{}, Confirm, true},         // a pad press alone
      {Up, Confirm, false},               // a key press alone (the pad button stays held)
      {Up, Confirm | Down, true},         // a pad press alone
      {Up | Left, Confirm | Left, true},  // both at once: unchanged
      {Buttons{}, Buttons{}, true},       // releases change nothing
      {Cancel, Buttons{}, false},
      {Cancel | Menu, Shift, false},  // both at once again
  };
  // One object lives through the whole table, so a row's answer depends on the rows before it; a
  // new frame goes where its fresh presses still come out as intended.
  inputDevice d;
  for (size_t i = 0; i < std::size(frames); i++) {
    d.observe(frames[i].keys, frames[i].pad);
    EXPECT_EQ(d.controller, frames[i].controller) << "frame " << i;
  }
}

TEST(DroppedFiles, OneDropIsOneViewForOneUpdate) {
  namespace fs = std::filesystem;
  fs::path root = fs::path(::testing::TempDir()) / "kelplay-drop";
  // A run that stopped at a failed ASSERT leaves its folder behind, since the removal at the end
  // is then skipped.
  fs::remove_all(root);
  fs::create_directories(root / "Quest");
  std::ofstream(root / "Quest" / "rpg.exe") << "MZ";
  std::ofstream(root / "Other.lzh") << "lzh";

  auto drop = [](Uint32 type, const fs::path& p = {}) {
    SDL_Event e{};
    e.type = type;
    // SDL 2 passes the path as memory the receiver releases with SDL_free, so it has to come from
    // SDL's own allocator.
    e.drop.file = p.empty() ? nullptr : SDL_strdup(base::PathToUTF8(p).c_str());
    return e;
  };
  devices input;
  EXPECT_EQ(input.Dropped(), nullptr);
  input.handle(drop(SDL_DROPBEGIN));
  input.handle(drop(SDL_DROPFILE, root / "Quest"));
  EXPECT_EQ(input.Dropped(), nullptr) << "not before the drop is complete";
  input.handle(drop(SDL_DROPFILE, root / "Other.lzh"));
  input.handle(drop(SDL_DROPCOMPLETE));

  auto view = input.Dropped();
  ASSERT_NE(view, nullptr);
  auto entries = view->ReadDir(".");
  ASSERT_TRUE(entries.has_value()) << entries.error().Message();
  ASSERT_EQ(entries->size(), 2u);
  // Quest was dropped first, yet Other.lzh is expected first: the entries come sorted by name, not
  // in the order of the drop.
  EXPECT_EQ((*entries)[0].name, "Other.lzh");
  EXPECT_FALSE((*entries)[0].IsDir());
  EXPECT_EQ((*entries)[1].name, "Quest");
  EXPECT_TRUE((*entries)[1].IsDir());
  EXPECT_EQ(*view->AbsolutePath("Quest"), base::PathToUTF8(root / "Quest"));
  auto exe = view->ReadFile("Quest/rpg.exe");
  ASSERT_TRUE(exe.has_value());
  EXPECT_EQ(base::AsChars(*exe), "MZ");
  EXPECT_TRUE(base::Is(view->Stat("Missing").error(), base::ErrNotExist));
  EXPECT_TRUE(base::Is(view->Stat("../etc").error(), base::ErrInvalid));

  input.endUpdate();
  EXPECT_EQ(input.Dropped(), nullptr) << "offered to one update only";

  input.handle(drop(SDL_DROPFILE, root / "Other.lzh"));
  ASSERT_NE(input.Dropped(), nullptr) << "a file without a begin event is a drop of its own";
  EXPECT_EQ(input.Dropped()->ReadDir(".")->size(), 1u);
  fs::remove_all(root);
}

}  // namespace
}  // namespace kelplay
