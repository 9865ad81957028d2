/*
 * Checks how four-bit colours become the eight-bit ones a host shows, and how timed screen effects
 * change them. The first two tests call the colour code directly or set the palette's sources by
 * hand. The later ones run an effect as the logic of a play and read a value after each update, so
 * an effect that takes one update more or less fails too.
 */
#include <gtest/gtest.h>

#include "internal/classic/screen.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

TEST(Colours, TonesAndFadesOnFourBitChannels) {
  // Channels run from 0 to 15 and come out times 17, so 8 gives 136. The fade is taken off the
  // toned value: black in the negative tone is 15, and 16 less is held at 0, where fading first
  // would leave white. A negative fade adds: blue 8 with -11 makes 19, capped at 15.
  struct {
    std::string name;
    int r, g, b, tone, fade;
    base::Color want;
  } cases[] = {
      {"normal", 15, 8, 0, noTone, 0, {255, 136, 0, 255}},
      {"negative white", 15, 15, 15, toneNegative, 0, {0, 0, 0, 255}},
      {"negative black", 0, 0, 0, toneNegative, 0, {255, 255, 255, 255}},
      {"red", 10, 10, 10, toneRed, 0, {255, 34, 34, 255}},
      {"blue", 10, 10, 10, toneBlue, 0, {68, 68, 255, 255}},
      {"dim", 15, 0, 0, toneDim, 0, {102, 102, 102, 255}},
      {"bright", 10, 10, 10, toneBright, 0, {238, 238, 238, 255}},
      {"dark", 14, 7, 2, toneDark, 0, {68, 34, 0, 255}},
      {"tone 7 is normal", 15, 8, 0, 7, 0, {255, 136, 0, 255}},
      {"fade 15 in the bright tone", 15, 15, 15, toneBright, 15, {0, 0, 0, 255}},
      {"fade 16 in the bright tone", 15, 15, 15, toneBright, 16, {0, 0, 0, 255}},
      {"fade 16 in the negative tone", 0, 0, 0, toneNegative, 16, {0, 0, 0, 255}},
      {"fade 16 in the red tone", 15, 15, 15, toneRed, 16, {0, 0, 0, 255}},
      {"a flash brightens", 0, 0, 8, noTone, -11, {187, 187, 255, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(toned(c.r, c.g, c.b, c.tone, c.fade), c.want) << c.name;
}

TEST(Colours, ThePaletteComesFromTheFieldOrTheFightAndTextTakesItsEnds) {
  Game g;
  logicTask& t = engineSide::task(g);
  Tiles tiles;
  tiles.chips.resize(1);
  tiles.chips[0].palette.assign(16, base::Color{0x80, 0x80, 0x80, 255});
  // Just the high four bits of a channel count: 0x10 gives 1 times 17, and 0xDF gives 13 times 17,
  // or 221.
  tiles.chips[0].palette[0] = base::Color{0x10, 0x20, 0x30, 255};
  tiles.chips[0].palette[15] = base::Color{0xF0, 0xE0, 0xDF, 255};
  inside(t).field.tiles = std::make_shared<const Tiles>(tiles);
  EXPECT_EQ(g.Paper(), (base::Color{17, 34, 51, 255}));
  EXPECT_EQ(g.Ink(), (base::Color{255, 238, 221, 255}));
  EXPECT_EQ(g.Palette().size(), 16u);

  // The field keeps its tiles, so the new colours show that a fight's palette goes before the
  // field's.
  inside(t).battling.fight = std::make_shared<fight>();
  inside(t).battling.fight->palette.assign(16, base::Color{0, 0, 0, 255});
  inside(t).battling.fight->palette[15] = base::Color{0x50, 0x60, 0x70, 255};
  EXPECT_EQ(g.Ink(), (base::Color{85, 102, 119, 255}));
  EXPECT_EQ(g.Paper(), (base::Color{0, 0, 0, 255}));

  g.OverlayMenu(0.75);
  EXPECT_EQ(g.Palette().size(), 32u);
}

// The value an observer reads after each update until the logic ends.
template <typename F>
std::vector<int> observe(Game& g, F read) {
  std::vector<int> seen;
  // The update in which the logic ends returns false and is not recorded; the limit stops logic
  // that would never end.
  for (int i = 0; i < 100 && g.Update(Input{}); ++i) seen.push_back(read());
  return seen;
}

TEST(Colours, ShakeFlashAndFadeTakeTheirUpdates) {
  auto shaking = playing([](logicTask& t) { t.shakeScreen(); });
  Game& g = *shaking;
  std::vector<int> shakes = observe(g, [&] { return g.Shake(); });
  EXPECT_EQ(shakes, (std::vector<int>{-16, -16, 0, 0, -16, -16, -16, 0, 0, -16, -16, -16, 0, 0}));
  EXPECT_EQ(g.TakeSounds(), (std::vector<Sound>{{EffectSound, shakeEffect}}));

  auto flashing = playing([](logicTask& t) { t.flash(); });
  const logicTask& ft = engineSide::task(*flashing);
  std::vector<int> fades = observe(*flashing, [&] { return inside(ft).showing.fade; });
  EXPECT_EQ(fades.size(), 21u);
  // Merges equal neighbours, which leaves the order of the levels without how long each one
  // stayed.
  fades.erase(std::unique(fades.begin(), fades.end()), fades.end());
  EXPECT_EQ(fades, (std::vector<int>{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, 0}));
  // Debt counts 60 for a millisecond and 1000 for an update: 21 updates and 600 left over make
  // 21600, or 360 ms.
  EXPECT_EQ(inside(ft).debt, 600);

  for (auto [from, to] : {std::pair{1, 15}, std::pair{15, 1}}) {
    int last = 0;
    auto fading = playing([&, from = from, to = to](logicTask& t) {
      t.fadeTo(from, to);
      // The last level is set after the last wait, where no update can show it, so the body
      // records it itself.
      last = inside(t).showing.fade;
    });
    const logicTask& t = engineSide::task(*fading);
    std::vector<int> levels = observe(*fading, [&] { return inside(t).showing.fade; });
    ASSERT_EQ(levels.size(), 30u);
    // Each level after two updates.
    int step = from < to ? 1 : -1;
    EXPECT_EQ(levels[1], 0);
    EXPECT_EQ(levels[2], from);
    EXPECT_EQ(levels[29], to - step);
    EXPECT_EQ(last, to);
  }
}

TEST(Colours, ASlideTakesItsFramesThenClearsTheFigures) {
  for (auto [direction, frames] :
       {std::pair{East, 40}, std::pair{West, 40}, std::pair{North, 24}, std::pair{South, 24}}) {
    SCOPED_TRACE(frames);
    auto g = playing([d = direction](logicTask& t) {
      inside(t).field.objects[3].view.picture = std::make_shared<Picture>(32, 32);
      inside(t).field.objects[3].view.x = 5;
      t.slideTo(d, Picture(ScreenWidth, ScreenHeight));
    });
    const logicTask& t = engineSide::task(*g);
    std::vector<int> distances =
        observe(*g, [&] { return inside(t).showing.sliding ? inside(t).showing.sliding->distance : -1; });
    ASSERT_EQ(distances.size(), static_cast<std::size_t>(frames));
    EXPECT_EQ(distances.front(), 16);
    // The distance grows by 16 a frame: 40 frames end at 640 and 24 at 384.
    EXPECT_EQ(distances.back(), frames * 16);
    EXPECT_FALSE(inside(t).showing.sliding);
    EXPECT_FALSE(inside(t).field.objects[3].view.picture);
    EXPECT_EQ(inside(t).field.objects[3].view.x, 0);
  }
}

}  // namespace
}  // namespace classic
