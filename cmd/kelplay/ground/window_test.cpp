#include "cmd/kelplay/ground/window.h"

#include <vector>

#include <SDL.h>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"

namespace kelplay {
namespace {

TEST(InitialWindowSize, DoublesTheScreenWhenTheMonitorHasRoom) {
  struct sizeCase {
    std::optional<monitorInfo> monitor;
    int w, h;
  };
  const sizeCase cases[] = {
      {monitorInfo{1280, 880, 1}, 1280, 800},
      {monitorInfo{1280, 879, 1}, 640, 400},
      {monitorInfo{1279, 1024, 1}, 640, 400},
      {monitorInfo{1280, 720, 1.5}, 854, 534},
      {monitorInfo{1440, 900, 2}, 640, 400},
      {monitorInfo{1920, 1080, 0}, 640, 400},
      {std::nullopt, 640, 400},
  };
  for (const auto& c : cases) {
    auto [w, h] = initialWindowSize(c.monitor);
    std::string at = c.monitor ? std::to_string(c.monitor->width) + "x" + std::to_string(c.monitor->height) +
                                     " at " + std::to_string(c.monitor->scale)
                               : "no monitor";
    EXPECT_EQ(w, c.w) << at;
    EXPECT_EQ(h, c.h) << at;
  }
}

TEST(GameWindow, FrameIsScaledByNearestNeighbourAndLetterboxed) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    auto window = gameWindow::New();
    ASSERT_TRUE(window.has_value()) << window.error().Message();
    auto frame = frameSurface::New();
    ASSERT_TRUE(frame.has_value());
    SDL_SetWindowSize((*window)->Handle(), 1280, 1000);
    (*window)->Show(**frame);

    (*frame)->Fill(base::Color{255, 255, 255, 255});
    SDL_Renderer* soft = (*frame)->Renderer();
    SDL_SetRenderDrawColor(soft, 255, 0, 0, 255);
    SDL_RenderDrawPoint(soft, 0, 0);
    SDL_SetRenderDrawColor(soft, 0, 0, 255, 255);
    SDL_RenderDrawPoint(soft, screenWidth - 1, screenHeight - 1);
    (*window)->Present(**frame);

    SDL_Renderer* r = (*window)->Renderer();
    // Read the whole window: the letterbox lies outside the logical viewport.
    SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_RenderSetViewport(r, nullptr);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    ASSERT_EQ(w, 1280);
    ASSERT_EQ(h, 1000);
    std::vector<Uint32> px(static_cast<size_t>(w) * h);
    ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB888, px.data(), w * 4), 0)
        << SDL_GetError();
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 99), 0x000000u) << "bar above";
    EXPECT_EQ(at(0, 100), 0xFF0000u);
    EXPECT_EQ(at(1, 101), 0xFF0000u) << "one logical pixel covers two by two";
    EXPECT_EQ(at(2, 100), 0xFFFFFFu);
    EXPECT_EQ(at(1279, 899), 0x0000FFu);
    EXPECT_EQ(at(1278, 898), 0x0000FFu);
    EXPECT_EQ(at(1279, 900), 0x000000u) << "bar below";
  }
  SDL_Quit();
}

}  // namespace
}  // namespace kelplay
