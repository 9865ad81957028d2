#include "cmd/kelplay/ground/window.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <SDL.h>
#include <SDL_opengl.h>

#include "cmd/kelplay/ground/frame.h"

namespace kelplay {

std::pair<int, int> initialWindowSize(std::optional<monitorInfo> monitor) {
  const std::pair<int, int> logical{screenWidth, screenHeight};
  if (!monitor) return logical;
  double s = monitor->scale;
  if (!(s > 0) || monitor->width * s < 2 * screenWidth || (monitor->height - 80) * s < 2 * screenHeight)
    return logical;
  return {static_cast<int>(std::ceil(2 * screenWidth / s)),
          static_cast<int>(std::ceil(2 * screenHeight / s))};
}

namespace {

constexpr double baseDPI = 96;

// The monitor the window is on, in units and in window units per unit (SDL's window units are points on
// macOS and device pixels elsewhere).
std::optional<std::pair<monitorInfo, double>> currentMonitor(SDL_Window* window) {
  int display = SDL_GetWindowDisplayIndex(window);
  SDL_Rect bounds;
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return std::nullopt;
#ifdef __APPLE__
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GetWindowSizeInPixels(window, &pw, &ph);
  double scale = w > 0 ? double(pw) / w : 0;
  return std::pair{monitorInfo{double(bounds.w), double(bounds.h), scale}, 1.0};
#else
  float dpi = 0;
  // A monitor that does not tell its density is taken at the usual one.
  double scale = SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) == 0 && dpi > 0 ? dpi / baseDPI : 1.0;
  return std::pair{monitorInfo{bounds.w / scale, bounds.h / scale, scale}, scale};
#endif
}

}  // namespace

presentPath firstPresentPath(const displayFacts& facts) {
  if (facts.rendererNamed) return presentPath::renderer;
  const bool openGL = facts.videoDriver == "x11" || facts.videoDriver == "wayland";
  return openGL && !facts.gpuDevice ? presentPath::framebuffer : presentPath::renderer;
}

bool softwareGL(std::string_view renderer) {
  // Mesa's rasterisers, and the generic ones of Windows and of Apple.
  for (std::string_view name : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "GDI Generic",
                                "Microsoft Basic Render", "Apple Software Renderer"})
    if (renderer.find(name) != std::string_view::npos) return true;
  return false;
}

presentPath keptPresentPath(const displayFacts& facts, std::string_view glRenderer) {
  return !facts.rendererNamed && softwareGL(glRenderer) ? presentPath::framebuffer : presentPath::renderer;
}

namespace {

// A device node that a GPU driver makes; without one, Mesa has nothing but its software rasterisers.
bool graphicsDeviceSeen() {
#if defined(__linux__) || defined(__FreeBSD__)
  std::error_code ec;
  std::filesystem::directory_iterator it("/dev/dri", ec), end;
  for (; !ec && it != end; it.increment(ec))
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  return std::filesystem::exists("/dev/nvidiactl", ec);
#else
  // The display's own renderer (Direct3D, Metal) decides there.
  return true;
#endif
}

// The renderer string of the OpenGL context that SDL's renderer made current; empty when there is none.
std::string currentGLRenderer() {
  if (SDL_GL_GetCurrentContext() == nullptr) return "";
  using getString = const GLubyte*(APIENTRY*)(GLenum);
  auto get = reinterpret_cast<getString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* name = get != nullptr ? get(GL_RENDERER) : nullptr;
  return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

int softwareDriverIndex() {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) return i;
  }
  return -1;
}

}  // namespace

displayFacts currentDisplayFacts() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return displayFacts{.videoDriver = driver != nullptr ? driver : "",
                      .rendererNamed = named != nullptr && *named != '\0',
                      .gpuDevice = graphicsDeviceSeen()};
}

base::Result<std::unique_ptr<gameWindow>> gameWindow::New(std::optional<presentPath> path) {
  std::unique_ptr<gameWindow> w(new gameWindow());
  w->window_ =
      SDL_CreateWindow("Kelplay", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, screenWidth, screenHeight,
                       SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (w->window_ == nullptr) return base::Error::New(std::string("window: ") + SDL_GetError());
  const displayFacts facts = currentDisplayFacts();
  BASE_RETURN_IF_ERROR(w->makeRenderer(path.value_or(firstPresentPath(facts))));
  if (!path && w->path_ == presentPath::renderer &&
      keptPresentPath(facts, currentGLRenderer()) == presentPath::framebuffer) {
    w->dropRenderer();
    BASE_RETURN_IF_ERROR(w->makeRenderer(presentPath::framebuffer));
  }
  w->fitToMonitor();
  return w;
}

base::Status gameWindow::makeRenderer(presentPath path) {
  path_ = path;
  if (path == presentPath::framebuffer) {
    // SDL would otherwise back the window's framebuffer with a renderer of its own, OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, softwareDriverIndex(), SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) return base::Error::New(std::string("renderer: ") + SDL_GetError());
    // The framebuffer is copied out at once; nothing waits for the display.
    vsync_ = false;
  } else {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) return base::Error::New(std::string("renderer: ") + SDL_GetError());
    SDL_RendererInfo info;
    vsync_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  SDL_RenderSetLogicalSize(renderer_, screenWidth, screenHeight);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, screenWidth,
                               screenHeight);
  if (texture_ == nullptr) return base::Error::New(std::string("frame texture: ") + SDL_GetError());
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  return {};
}

void gameWindow::dropRenderer() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

gameWindow::~gameWindow() {
  dropRenderer();
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void gameWindow::fitToMonitor() {
  auto monitor = currentMonitor(window_);
  std::optional<monitorInfo> m;
  double units = 1;
  if (monitor) std::tie(m, units) = *monitor;
  auto [w, h] = initialWindowSize(m);
  // Rounding down keeps a size that fills 1280×800 device pixels from growing by one.
  SDL_SetWindowSize(window_, static_cast<int>(w * units + 1e-6), static_cast<int>(h * units + 1e-6));
  int display = SDL_GetWindowDisplayIndex(window_);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display),
                        SDL_WINDOWPOS_CENTERED_DISPLAY(display < 0 ? 0 : display));
}

bool gameWindow::Focused() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0; }

bool gameWindow::Fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

void gameWindow::SetFullscreen(bool on) {
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool gameWindow::CursorShown() const { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

void gameWindow::ShowCursor(bool on) { SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE); }

point gameWindow::CursorPosition() const {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer_, x, y, &lx, &ly);
  return point{static_cast<int>(std::floor(lx)), static_cast<int>(std::floor(ly))};
}

void gameWindow::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void gameWindow::Show(frameSurface& first) {
  // Presented while hidden too: some drivers take the enlarged drawable's size, and ready their drawing,
  // only at a present, and the window would open on the old size or on nothing.
  Present(first);
  SDL_ShowWindow(window_);
  Present(first);
}

bool gameWindow::VSync() const {
  return vsync_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

int gameWindow::DisplayRate() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// The software renderer's nearest scaling of the frame to a framebuffer of twice its size puts each pixel on
// two by two; done by hand at a fraction of its cost. False where the framebuffer is of another size or
// format, for the renderer to scale.
bool gameWindow::presentDoubled(frameSurface& frame) {
  SDL_Surface* out = SDL_GetWindowSurface(window_);
  if (out == nullptr || out->w != 2 * screenWidth || out->h != 2 * screenHeight ||
      out->format->format != SDL_PIXELFORMAT_RGB888)
    return false;
  if (SDL_MUSTLOCK(out) && SDL_LockSurface(out) != 0) return false;
  const auto* from = static_cast<const std::uint8_t*>(frame.Pixels());
  auto* to = static_cast<std::uint8_t*>(out->pixels);
  const std::size_t row = 2 * screenWidth * sizeof(std::uint32_t);
  for (int y = 0; y < screenHeight; ++y) {
    std::uint32_t line[2 * screenWidth];
    const auto* in = from + static_cast<std::size_t>(y) * frame.Pitch();
    for (int x = 0; x < screenWidth; ++x) {
      std::uint32_t px;
      std::memcpy(&px, in + 4 * x, sizeof px);
      line[2 * x] = line[2 * x + 1] = px;
    }
    std::memcpy(to + static_cast<std::size_t>(2 * y) * out->pitch, line, row);
    std::memcpy(to + static_cast<std::size_t>(2 * y + 1) * out->pitch, line, row);
  }
  if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
  return SDL_UpdateWindowSurface(window_) == 0;
}

void gameWindow::Present(frameSurface& frame) {
  if (path_ == presentPath::framebuffer && doubleByHand && presentDoubled(frame)) return;
  // The renderer learns of a new drawable size only from the events of a later frame (the window is
  // enlarged while hidden, and the window system may take its time): the scale is worked out again from
  // the drawable's size now, every frame.
  SDL_RenderSetLogicalSize(renderer_, screenWidth, screenHeight);
  SDL_UpdateTexture(texture_, nullptr, frame.Pixels(), frame.Pitch());
  // Only the letterbox needs a clear: a copy that covers the whole drawable leaves nothing of the last.
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w * screenHeight != h * screenWidth) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

}  // namespace kelplay
