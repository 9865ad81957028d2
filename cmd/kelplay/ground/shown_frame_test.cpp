#include "cmd/kelplay/ground/shown_frame.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/ground/frame.h"

namespace kelplay {
namespace {

std::vector<std::uint8_t> pixelsOf(frameSurface& f) {
  const auto* p = static_cast<const std::uint8_t*>(f.Pixels());
  return {p, p + static_cast<size_t>(f.Pitch()) * screenHeight};
}

// Changing pictures, frame by frame: what is on screen after each frame must be what that frame drew.
TEST(ShownFrame, EveryChangeReachesTheScreenAndNothingElseIsShownAgain) {
  auto frame = frameSurface::New();
  ASSERT_TRUE(frame.has_value()) << frame.error().Message();
  frameSurface& f = **frame;
  base::RGBAImage stripe(64, 8);
  for (int x = 0; x < 64; x++)
    for (int y = 0; y < 8; y++) stripe.Set(x, y, base::Color{static_cast<std::uint8_t>(4 * x), 90, 200, 255});
  auto picture = image::FromRGBA(f, stripe);
  ASSERT_TRUE(picture.has_value());

  struct Case {
    const char* what;
    std::function<void(int frame)> draw;
  } cases[] = {
      {"a fade, one step a frame",
       [&](int n) {
         f.Fill(base::Color{static_cast<std::uint8_t>(n * 4), 0, 0, 255});
       }},
      {"a fade of one colour channel by one",
       [&](int n) {
         f.Fill(base::Color{40, 40, static_cast<std::uint8_t>(40 + n / 3), 255});
       }},
      {"a one-pixel cursor blinking every 8 frames in a corner",
       [&](int n) {
         f.Fill(base::Color{0, 0, 0, 255});
         if (n / 8 % 2 == 0) f.FillRect(639, 399, 640, 400, base::Color{255, 255, 255, 255});
       }},
      {"a field scrolling by a pixel every other frame",
       [&](int n) {
         f.Fill(base::Color{0, 0, 0, 255});
         for (int y = 0; y < 400; y += 16) f.DrawImage(*picture, n / 2 + y, y);
       }},
  };
  for (const Case& c : cases) {
    for (bool enabled : {true, false}) {
      shownFrame shown;
      shown.enabled = enabled;
      std::vector<std::uint8_t> screen, previous;
      for (int n = 0; n < 48; n++) {
        c.draw(n);
        std::vector<std::uint8_t> drawn = pixelsOf(f);
        const bool went = shown.Take(f);
        if (went) screen = drawn;
        EXPECT_TRUE(screen == drawn) << c.what << ", frame " << n << (enabled ? "" : ", every frame shown");
        if (enabled && n > 0) {
          EXPECT_EQ(went, drawn != previous) << c.what << ", frame " << n;
        }
        previous = std::move(drawn);
      }
    }
  }
}

TEST(ShownFrame, ALostScreenIsDrawnAgain) {
  auto frame = frameSurface::New();
  ASSERT_TRUE(frame.has_value()) << frame.error().Message();
  shownFrame shown;
  (*frame)->Fill(base::Color{1, 2, 3, 255});
  EXPECT_TRUE(shown.Take(**frame)) << "the first frame";
  EXPECT_FALSE(shown.Take(**frame));
  shown.Forget();
  EXPECT_TRUE(shown.Take(**frame)) << "after the screen was lost";
  EXPECT_FALSE(shown.Take(**frame));

  struct Case {
    const char* what;
    Uint32 type;
    Uint8 window;
    bool lost;
  } cases[] = {
      {"exposed", SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED, true},
      {"shown", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SHOWN, true},
      {"resized", SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESIZED, true},
      {"size changed", SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED, true},
      {"maximized", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MAXIMIZED, true},
      {"restored", SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, true},
      {"moved to another display", SDL_WINDOWEVENT, SDL_WINDOWEVENT_DISPLAY_CHANGED, true},
      {"render targets reset", SDL_RENDER_TARGETS_RESET, 0, true},
      {"render device reset", SDL_RENDER_DEVICE_RESET, 0, true},
      {"moved", SDL_WINDOWEVENT, SDL_WINDOWEVENT_MOVED, false},
      {"focus gained", SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, false},
      {"a key", SDL_KEYDOWN, 0, false},
  };
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = c.type;
    if (c.type == SDL_WINDOWEVENT) e.window.event = c.window;
    EXPECT_EQ(screenLost(e), c.lost) << c.what;
  }
}

}  // namespace
}  // namespace kelplay
