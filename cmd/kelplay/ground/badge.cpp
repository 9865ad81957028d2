/*
 * Turns the set bits of a badge into a list of points and draws them in one SDL call. The renderer
 * keeps the blend mode and colour set here.
 */
#include "cmd/kelplay/ground/badge.h"

#include <SDL.h>

#include <vector>

#include "cmd/kelplay/ground/frame.h"

namespace kelplay {

void drawBadge(frameSurface& screen, const badgeBits& badge, int x, int y, base::Color colour) {
  std::vector<SDL_Point> points;
  // Column c tests bit 15 - c, so a row of 0x8001 gives points at x and x + 15.
  for (int r = 0; r < 16; r++)
    for (int c = 0; c < 16; c++)
      if (badge[static_cast<size_t>(r)] & (1u << (15 - c))) points.push_back(SDL_Point{x + c, y + r});
  SDL_Renderer* renderer = screen.Renderer();
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, colour.r, colour.g, colour.b, colour.a);
  if (!points.empty()) SDL_RenderDrawPoints(renderer, points.data(), static_cast<int>(points.size()));
}

}  // namespace kelplay
