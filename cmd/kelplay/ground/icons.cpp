/*
 * Serves the built-in icons as an in-memory file view and sets a window's icon from any view with
 * the same names. The names are read in list order, and the first failure ends the call before the
 * window is touched.
 */
#include "cmd/kelplay/ground/icons.h"

#include <memory>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

namespace kelplay {

namespace {

constexpr const char* iconNames[] = {"icon16.png", "icon32.png", "icon48.png", "icon.png"};

struct surfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using surfacePtr = std::unique_ptr<SDL_Surface, surfaceFree>;

}  // namespace

base::ViewPtr windowIcons() {
  auto view = std::make_shared<base::MemoryView>();
  for (const auto& icon : builtInIcons())
    view->Add(std::string(icon.name), base::Bytes(icon.data.begin(), icon.data.end()));
  return view;
}

base::Status setWindowIcon(SDL_Window* window, const base::FileView& icons) {
  std::vector<surfacePtr> decoded;
  for (const char* name : iconNames) {
    auto data = icons.ReadFile(name);
    if (!data) return data.error();
    // SDL reads this memory in place, so data has to outlive the decoding below.
    SDL_RWops* rw = SDL_RWFromConstMem(data->data(), static_cast<int>(data->size()));
    // The 1 makes SDL_image close the stream, also when decoding fails.
    surfacePtr png(rw != nullptr ? IMG_LoadTyped_RW(rw, 1, "PNG") : nullptr);
    if (png == nullptr) return base::Wrap(base::Error::New(IMG_GetError()), name);
    surfacePtr rgba(SDL_ConvertSurfaceFormat(png.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (rgba == nullptr) return base::Wrap(base::Error::New(SDL_GetError()), name);
    decoded.push_back(std::move(rgba));
  }
  // The last name in iconNames decides which picture is used.
  SDL_SetWindowIcon(window, decoded.back().get());
  return {};
}

}  // namespace kelplay
