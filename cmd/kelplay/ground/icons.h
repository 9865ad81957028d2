#pragma once

#include <span>
#include <string_view>

#include "internal/base/error.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"

struct SDL_Window;

namespace kelplay {

// One PNG picture built into the program.
struct builtInIcon {
  std::string_view name;
  std::span<const unsigned char> data;
};
// The four window icons, smallest first (generated from icons/ at build time).
std::span<const builtInIcon> builtInIcons();

// The window icons as a view over the pictures built into the program.
base::ViewPtr windowIcons();

// Decodes "icon16.png", "icon32.png", "icon48.png" and "icon.png" in that order and gives the window the
// largest, the only one that SDL takes. An icon that cannot be read fails unchanged, one that cannot be
// decoded as "NAME: cause".
base::Status setWindowIcon(SDL_Window* window, const base::FileView& icons);

}  // namespace kelplay
