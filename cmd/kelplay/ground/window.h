#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "internal/base/result.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace kelplay {

class frameSurface;

struct point {
  int x = 0, y = 0;
  friend bool operator==(const point&, const point&) = default;
};

// The window operations that the shell's update uses.
class shellWindow {
 public:
  virtual ~shellWindow() = default;
  virtual bool Focused() const = 0;
  virtual bool Fullscreen() const = 0;
  virtual void SetFullscreen(bool on) = 0;
  virtual bool CursorShown() const = 0;
  virtual void ShowCursor(bool on) = 0;
  // The mouse position in logical screen pixels.
  virtual point CursorPosition() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
};

// A monitor in device-independent units, with its device pixels per unit.
struct monitorInfo {
  double width = 0, height = 0;
  double scale = 0;
};

// The window's first size in device-independent units: the logical screen doubled in device pixels when
// the monitor has room for that beside 80 units of desktop furniture, else the logical screen as it is.
std::pair<int, int> initialWindowSize(std::optional<monitorInfo> monitor);

// How a finished frame reaches the window: through the display's renderer, or through SDL's window
// framebuffer, drawn by the software renderer (what OpenGL drawn in software costs several times over).
enum class presentPath { renderer, framebuffer };

// What the choice of a path rests on, all known before any drawing context is made.
struct displayFacts {
  std::string videoDriver;     // SDL's video driver
  bool rendererNamed = false;  // the user named SDL's render driver
  bool gpuDevice = false;      // the system shows a graphics device that OpenGL could draw with
};

// The path to try first. Where SDL's renderer is OpenGL (X11 and Wayland) and no graphics device is seen,
// OpenGL could only draw in software: the framebuffer, without making a context first. A named render
// driver is the user's choice; elsewhere the display's own renderer.
presentPath firstPresentPath(const displayFacts& facts);
// The facts of this process: SDL's video driver must be running.
displayFacts currentDisplayFacts();
// Whether an OpenGL renderer string names a rasteriser that draws in software.
bool softwareGL(std::string_view renderer);
// The path to keep once the renderer is made and its OpenGL renderer string (empty without OpenGL) read:
// the framebuffer where OpenGL draws in software, unless the user named the render driver.
presentPath keptPresentPath(const displayFacts& facts, std::string_view glRenderer);

// The program's window: made hidden, sized for its monitor, then shown when the loop starts. Its renderer
// only uploads the finished frame and scales it to the window (nearest neighbour, letterboxed).
class gameWindow final : public shellWindow {
 public:
  // With no path given, the first path for this display, left for the framebuffer when its renderer turns
  // out to be OpenGL in software.
  static base::Result<std::unique_ptr<gameWindow>> New(std::optional<presentPath> path = std::nullopt);
  ~gameWindow() override;
  gameWindow(const gameWindow&) = delete;
  gameWindow& operator=(const gameWindow&) = delete;

  bool Focused() const override;
  bool Fullscreen() const override;
  void SetFullscreen(bool on) override;
  bool CursorShown() const override;
  void ShowCursor(bool on) override;
  point CursorPosition() const override;
  void SetTitle(const std::string& title) override;

  // Shows the window with its first frame.
  void Show(frameSurface& first);
  // Whether presenting waits for the display (and the window can be seen at all).
  bool VSync() const;
  // The frames per second of the window's display; 0 when it does not say.
  int DisplayRate() const;
  void Present(frameSurface& frame);
  presentPath Path() const { return path_; }

  // Off: a frame for a framebuffer twice its size is scaled by the renderer too, not doubled by hand.
  bool doubleByHand = true;

  SDL_Window* Handle() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }

 private:
  gameWindow() = default;
  void fitToMonitor();
  base::Status makeRenderer(presentPath path);
  void dropRenderer();
  bool presentDoubled(frameSurface& frame);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool vsync_ = false;
  presentPath path_ = presentPath::renderer;
};

}  // namespace kelplay
