/*
 * Checks the opening size of the window, the choice between drawing through a renderer and into
 * the window's framebuffer, and the pixels that result. The first two tests run tables of inputs
 * through free functions without starting SDL. The last two start SDL's video, draw a known frame,
 * present it and read the window back. Windows and frames there live in a scope that closes before
 * SDL_Quit, since their SDL objects must not outlive the video subsystem.
 */
#include "cmd/kelplay/ground/window.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <SDL.h>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"

namespace kelplay {
namespace {

// Sizes are in the monitor's own units, so the doubled 1280×800 frame is divided by the scale and
// rounded up: at 1.5, 1280 / 1.5 = 853.3 gives 854 and 800 / 1.5 = 533.3 gives 534. At scale 1
// doubling needs the full 1280 columns and 80 rows to spare: 880 rows are enough, 879 are not.
TEST(InitialWindowSize, DoublesTheScreenWhenTheMonitorHasRoom) {
  struct sizeCase {
    std::optional<monitorInfo> monitor;
    int w, h;
  };
  // A scale of 0 falls back to 640×400 however large the monitor is, as does having no monitor.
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

// In the first table the framebuffer is expected only when three facts meet: the driver is x11 or
// wayland, no renderer was named and no GPU device was seen. The rows after the first two change
// one of these at a time, and each change gives the renderer.
TEST(PresentPath, TheFramebufferWhereOpenGLCouldOnlyDrawInSoftware) {
  struct pathCase {
    displayFacts facts;
    presentPath path;
  };
  const pathCase cases[] = {
      {{.videoDriver = "x11", .rendererNamed = false, .gpuDevice = false}, presentPath::framebuffer},
      {{.videoDriver = "wayland", .rendererNamed = false, .gpuDevice = false}, presentPath::framebuffer},
      {{.videoDriver = "x11", .rendererNamed = false, .gpuDevice = true}, presentPath::renderer},
      {{.videoDriver = "x11", .rendererNamed = true, .gpuDevice = false}, presentPath::renderer},
      {{.videoDriver = "windows", .rendererNamed = false, .gpuDevice = false}, presentPath::renderer},
      {{.videoDriver = "cocoa", .rendererNamed = false, .gpuDevice = false}, presentPath::renderer},
      {{.videoDriver = "dummy", .rendererNamed = false, .gpuDevice = false}, presentPath::renderer},
  };
  for (const pathCase& c : cases)
    EXPECT_EQ(firstPresentPath(c.facts), c.path)
        << c.facts.videoDriver << (c.facts.rendererNamed ? ", renderer named" : "")
        << (c.facts.gpuDevice ? ", device seen" : "");

  for (const char* soft : {"llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Mesa X11 Software Rasterizer",
                           "GDI Generic", "Microsoft Basic Render Driver"})
    EXPECT_TRUE(softwareGL(soft)) << soft;
  // The AMD name contains LLVM, so matching that word alone would take a real GPU for software. An
  // empty name counts as not software.
  for (const char* gpu : {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "NVIDIA GeForce GTX 1060/PCIe/SSE2",
                          "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", ""})
    EXPECT_FALSE(softwareGL(gpu)) << gpu;

  // A render driver the user named stays, whatever OpenGL draws with.
  struct keptCase {
    bool named;
    const char* gl;
    presentPath path;
  };
  for (keptCase c : {keptCase{false, "llvmpipe (LLVM 15.0.6, 256 bits)", presentPath::framebuffer},
                     {true, "llvmpipe (LLVM 15.0.6, 256 bits)", presentPath::renderer},
                     {false, "NVIDIA GeForce GTX 1060/PCIe/SSE2", presentPath::renderer},
                     {true, "NVIDIA GeForce GTX 1060/PCIe/SSE2", presentPath::renderer},
                     {false, "", presentPath::renderer}})
    EXPECT_EQ(keptPresentPath(displayFacts{.videoDriver = "x11", .rendererNamed = c.named}, c.gl), c.path)
        << c.gl << (c.named ? ", renderer named" : "");
}

// Two heights on two paths make four runs: 1000 leaves bars of (1000 - 800) / 2 = 100 rows above
// and below, 800 leaves none. Single marked pixels in two opposite corners reveal a picture that
// is shifted, flipped or blended.
TEST(GameWindow, FrameIsScaledByNearestNeighbourAndLetterboxedOnEveryPath) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  struct windowCase {
    presentPath path;
    int h;  // the window's height; 1280 wide
  };
  for (windowCase c : {windowCase{presentPath::renderer, 1000}, windowCase{presentPath::framebuffer, 1000},
                       windowCase{presentPath::renderer, 800}, windowCase{presentPath::framebuffer, 800}}) {
    const std::string what = std::string(c.path == presentPath::renderer ? "renderer" : "framebuffer") +
                             ", 1280x" + std::to_string(c.h);
    auto window = gameWindow::New(c.path);
    ASSERT_TRUE(window.has_value()) << window.error().Message();
    EXPECT_EQ((*window)->Path(), c.path);
    auto frame = frameSurface::New();
    ASSERT_TRUE(frame.has_value());
    SDL_SetWindowSize((*window)->Handle(), 1280, c.h);
    (*window)->Show(**frame);

    SDL_Renderer* r = (*window)->Renderer();
    // Something left in the drawable from before: the bars must not keep it.
    SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_RenderSetViewport(r, nullptr);
    // Green occurs nowhere in the frame, so any green found in the bars was left by this clear.
    SDL_SetRenderDrawColor(r, 0, 255, 0, 255);
    SDL_RenderClear(r);

    (*frame)->Fill(base::Color{255, 255, 255, 255});
    SDL_Renderer* soft = (*frame)->Renderer();
    SDL_SetRenderDrawColor(soft, 255, 0, 0, 255);
    SDL_RenderDrawPoint(soft, 0, 0);
    SDL_SetRenderDrawColor(soft, 0, 0, 255, 255);
    SDL_RenderDrawPoint(soft, screenWidth - 1, screenHeight - 1);
    (*window)->Present(**frame);

    // Read the whole window: the letterbox lies outside the logical viewport.
    SDL_RenderSetLogicalSize(r, 0, 0);
    SDL_RenderSetViewport(r, nullptr);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    ASSERT_EQ(w, 1280) << what;
    ASSERT_EQ(h, c.h) << what;
    std::vector<Uint32> px(static_cast<size_t>(w) * h);
    ASSERT_EQ(SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGB888, px.data(), w * 4), 0)
        << SDL_GetError();
    // SDL's RGB888 takes four bytes a pixel with the top one unused, so the mask drops that byte
    // before comparing.
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; };
    const int top = (c.h - 800) / 2;
    if (top > 0) {
      EXPECT_EQ(at(0, top - 1), 0x000000u) << what << ": bar above";
      EXPECT_EQ(at(640, 0), 0x000000u) << what << ": bar above";
      EXPECT_EQ(at(1279, top + 800), 0x000000u) << what << ": bar below";
    }
    EXPECT_EQ(at(0, top), 0xFF0000u) << what;
    EXPECT_EQ(at(1, top + 1), 0xFF0000u) << what << ": one logical pixel covers two by two";
    // Logical column 0 ends at window column 1, so column 2 must be pure white; a smoothing filter
    // would mix red into it.
    EXPECT_EQ(at(2, top), 0xFFFFFFu) << what;
    EXPECT_EQ(at(640, top + 400), 0xFFFFFFu) << what;
    // The last logical pixel, (639, 399), lands on columns 1278 to 1279 and rows top + 798 to top
    // + 799.
    EXPECT_EQ(at(1279, top + 799), 0x0000FFu) << what;
    EXPECT_EQ(at(1278, top + 798), 0x0000FFu) << what;
  }
  SDL_Quit();
}

// A framebuffer of twice the frame's size gets the frame doubled by hand: the picture the renderer's own
// scaling gives, pixel for pixel (the pad byte included).
TEST(GameWindow, AFrameDoubledByHandIsTheRenderersScaling) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  {
    auto window = gameWindow::New(presentPath::framebuffer);
    ASSERT_TRUE(window.has_value()) << window.error().Message();
    auto frame = frameSurface::New();
    auto other = frameSurface::New();
    ASSERT_TRUE(frame.has_value() && other.has_value());
    SDL_SetWindowSize((*window)->Handle(), 2 * screenWidth, 2 * screenHeight);
    (*window)->Show(**other);
    std::uint32_t* px = (*frame)->MutablePixels();
    // Pitch counts bytes and may include padding, so rows are stepped by pitch / 4 pixels, not by
    // screenWidth.
    const int stride = (*frame)->Pitch() / 4;
    // The values vary from pixel to pixel, top byte included, so a misplaced or altered pixel
    // shows. The shift binds tighter than ^: pixel (1, 0) is 0x9E3779B1 ^ 0x01000000 = 0x9F3779B1.
    for (int y = 0; y < screenHeight; y++)
      for (int x = 0; x < screenWidth; x++)
        px[y * stride + x] = static_cast<std::uint32_t>(x * 2654435761u ^ y * 40503u ^ (x + y) << 24);
    (*other)->Fill(base::Color{10, 20, 30, 255});
    // Presents other before frame, so the window holds a different picture first. Without that, a
    // second run that drew nothing would still match on the pixels the first run left.
    auto shown = [&](bool byHand) {
      (*window)->doubleByHand = byHand;
      (*window)->Present(**other);
      (*window)->Present(**frame);
      SDL_Surface* out = SDL_GetWindowSurface((*window)->Handle());
      EXPECT_NE(out, nullptr);
      // ASSERT macros return without a value, which a lambda with a result cannot do, hence the
      // EXPECT above and this explicit return.
      if (out == nullptr) return std::vector<std::uint8_t>{};
      EXPECT_EQ(out->w, 2 * screenWidth);
      EXPECT_EQ(out->h, 2 * screenHeight);
      const auto* p = static_cast<const std::uint8_t*>(out->pixels);
      return std::vector<std::uint8_t>(p, p + static_cast<std::size_t>(out->pitch) * out->h);
    };
    const std::vector<std::uint8_t> scaled = shown(false);
    EXPECT_TRUE(shown(true) == scaled);
  }
  SDL_Quit();
}

}  // namespace
}  // namespace kelplay
