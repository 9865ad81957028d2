/*
 * Builds the 640 by 400 frame from the play's state, and a summary of it that can be compared.
 * Compose paints in a fixed order: terrain and figures or the enemies, the bands around the field,
 * windows, loose text, then the scroll and the shake over the finished pixels. While a screen
 * slides, composeSlide takes the place of all the painting before the scroll. composed gathers the
 * same inputs without painting, so two frames can be compared through operator==.
 */
#include "internal/classic/screen.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "internal/classic/logic_task.h"

namespace classic {
namespace {

constexpr rectangle field{0, 0, ScreenWidth, fieldHeight};

// Without an overlap the result has an end at or before its start, and the loops in place run zero
// times.
rectangle clippedToField(const Picture& dst, rectangle r) {
  return rectangle{std::max({r.x0, 0}), std::max({r.y0, 0}), std::min({r.x1, dst.width, field.x1}),
                   std::min({r.y1, dst.height, field.y1})};
}

// Copies the field part of source into dst with its origin at at, skipping index 0 unless opaque.
void place(Picture& dst, const Picture& source, point at, bool opaque) {
  // The source is cut to the field's size before it is shifted. A 400-row picture moved up by 16
  // fills rows 0 to 367, so its rows below 384 never slide into view.
  rectangle r = clippedToField(
      dst, {at.x, at.y, at.x + std::min(source.width, field.x1), at.y + std::min(source.height, field.y1)});
  for (int y = r.y0; y < r.y1; ++y) {
    for (int x = r.x0; x < r.x1; ++x) {
      std::uint8_t v = source.At(x - at.x, y - at.y);
      if (opaque || v != 0) dst.Set(x, y, v);
    }
  }
}

}  // namespace

void overlay(Picture& dst, const Picture& picture, point at) { place(dst, picture, at, false); }

void copyShifted(Picture& dst, const Picture& source, point at) { place(dst, source, at, true); }

void cover(Picture& dst) {
  // Compose appends black to the palette, so there the last index is that black. An empty palette
  // falls back to index 0.
  auto index = static_cast<std::uint8_t>(dst.palette.empty() ? 0 : dst.palette.size() - 1);
  fill(dst, {0, 0, ScreenWidth, fieldInSight.y0}, index);
  fill(dst, {0, fieldInSight.y1, ScreenWidth, ScreenHeight}, index);
  fill(dst, {0, fieldInSight.y0, fieldInSight.x0, fieldInSight.y1}, index);
  fill(dst, {fieldInSight.x1, fieldInSight.y0, ScreenWidth, fieldInSight.y1}, index);
}

// In a timed walk the pixels are spread over walkUpdates updates. With step 2, walkStages 2 and
// walkUpdates 4, the offsets are 4, 8, 12 and 16; the min holds the figure at 8 * step once the
// time is over. Multiplying before dividing keeps the small steps from rounding to 0.
point view::position(int clock) const {
  if (step == 0) return {TileSize * x, TileSize * y};
  int offset = walkUpdates <= 0
                   ? 8 * step
                   : (std::min(walkUpdates, clock - walkStart + 1) * walkStages * 8) / walkUpdates +
                         8 * (step - walkStages);
  point d = directions[dir & 3];
  return {TileSize * x + offset * d.x, TileSize * y + offset * d.y};
}

// Where a row of the unscrolled frame lands on screen, the reverse of the row copy in Compose.
// With scroll 100, firstPart is 284: row 100 moves to 0 and row 50 to 334. Both places must use
// the same firstPart.
int logicTask::ScreenLine(int y) const {
  const int scroll = showing.scroll();
  if (scroll == 0) return y;
  return y < scroll ? y + firstPart(scroll) : y - scroll;
}

void logicTask::drawTerrain(Picture& dst, const std::array<std::uint8_t, screenTiles>& cells) const {
  const std::shared_ptr<const Tiles>& tiles = field.tiles();
  if (!tiles) return;
  for (int c = 0; c < screenTiles; ++c) {
    // Cells are stored row by row, so c % ScreenColumns is the column and c / ScreenColumns the
    // row.
    tiles->paint(dst, cells[static_cast<std::size_t>(c)], TileSize * (c % ScreenColumns),
                 TileSize * (c / ScreenColumns));
  }
}

void logicTask::drawField(Picture& dst) const {
  drawTerrain(dst, field.shownCells());
  auto figure = [&](int i) {
    const classic::view& v = field.at(i).view;
    if (v.picture) overlay(dst, *v.picture, v.position(clock));
  };
  // The player over every other figure.
  for (int i = 1; i < std::min(field.count(), objectCount); ++i) figure(i);
  figure(0);
}

void logicTask::drawEnemies(Picture& dst) const {
  // Guards the fight() calls below, which are made only while a battle is on.
  if (!battling.fighting()) return;
  for (int i = 0; i < enemySlots; ++i) {
    const auto& p = battling.fight().pictures[static_cast<std::size_t>(i)];
    int state = battling.fight().shown[static_cast<std::size_t>(i)];
    if (!p || state == pictureGone) continue;
    point at{battling.fight().left[static_cast<std::size_t>(i)], enemyTop};
    if (state == pictureWhite) {
      // Works on a copy because the picture is shared and has to return to its own colours. Index
      // 0 is kept, so the white shape has the same outline.
      Picture white = *p;
      for (auto& px : white.pixels) px = px != 0 ? frameColor : 0;
      overlay(dst, white, at);
    } else {
      overlay(dst, *p, at);
    }
  }
}

// The field alone, without bands, windows or text, and with no palette set here: placePicture maps
// the indices itself.
Picture logicTask::picture() const {
  Picture p(ScreenWidth, ScreenHeight);
  drawField(p);
  return p;
}

void logicTask::composeSlide(Picture& dst) const {
  const slide& s = *showing.sliding();
  Picture terrain;
  const Picture* after = s.after.get();
  // Without a prepared picture the next screen is drawn from its cells, without figures.
  if (!after) {
    terrain = Picture(ScreenWidth, ScreenHeight);
    drawTerrain(terrain, field.cells());
    after = &terrain;
  }
  point d = directions[s.direction & 3];
  // The two pictures stay edge to edge. For a direction of (1,0) and distance 16, the old screen
  // sits at x -16 and the new one at x 624.
  copyShifted(dst, s.before, {-d.x * s.distance, -d.y * s.distance});
  copyShifted(dst, *after, {d.x * (ScreenWidth - s.distance), d.y * (fieldHeight - s.distance)});
}

void logicTask::Compose(Picture& dst) const {
  const int scroll = showing.scroll();
  // The intro keeps its scroll within the frame; beyond it the wrap would read outside.
  assert(scroll >= 0 && scroll < ScreenHeight);
  dst.width = ScreenWidth;
  dst.height = ScreenHeight;
  // Resets every pixel, so nothing of an earlier frame in dst is left where this one paints
  // nothing, as when the field is blank.
  dst.pixels.assign(static_cast<std::size_t>(ScreenWidth) * ScreenHeight, marginColor);
  dst.palette = Palette();
  // Has to be the last entry, since cover paints with the last index.
  dst.palette.push_back(base::Color{0, 0, 0, 255});
  bool onField = !showing.blank() && !battling.fighting();
  if (showing.sliding()) {
    composeSlide(dst);
    cover(dst);
  } else {
    if (!showing.blank()) drawField(dst);
    if (battling.fighting()) {
      drawEnemies(dst);
    } else {
      // Each step closes one row from the top and one from the bottom: rows 0 and 383, then 2 and
      // 381. The even and odd rows interleave, so 192 steps fill the whole field.
      for (int i = 0; i < battling.wipe(); ++i) {
        fill(dst, {0, 2 * i, ScreenWidth, 2 * i + 1}, marginColor);
        fill(dst, {0, fieldHeight - 1 - 2 * i, ScreenWidth, fieldHeight - 2 * i}, marginColor);
      }
    }
    // Comes before the windows, which may therefore lie over the bands.
    if (onField) cover(dst);
    Picture kept;
    groundPainter ground = [&](const rectangle& r) { fill(dst, r, 0); };
    if (comforts.menuOpacity > 0 && !showing.blank()) {
      // Taken before any window is drawn, so a window over another is tinted from the field and
      // not from the window beneath it.
      kept = dst;
      ground = [&](const rectangle& r) {
        fill(dst, r, 0);
        rectangle seen{std::max(r.x0, fieldInSight.x0), std::max(r.y0, fieldInSight.y0),
                       std::min(r.x1, fieldInSight.x1), std::min(r.y1, fieldInSight.y1)};
        // Only the part over the visible field is tinted; the rest of the window keeps the plain
        // index 0.
        if (!seen.empty()) tint(dst, kept, seen);
      };
    }
    for (const windowPtr& w : windowing.stack()) drawFrame(dst, *w, ground);
    drawTextCells(VisibleText(), ground);
  }
  if (scroll != 0) {
    // Rows are read from a copy because the loop overwrites rows that it still needs. With scroll
    // 390, firstPart is 10: rows 390 to 399 come first, then the frame from row 0.
    Picture copy = dst;
    int f = firstPart(scroll);
    for (int y = 0; y < ScreenHeight; ++y) {
      int from = y < f ? y + scroll : y - f;
      std::memcpy(&dst.pixels[static_cast<std::size_t>(y) * ScreenWidth],
                  &copy.pixels[static_cast<std::size_t>(from) * ScreenWidth], ScreenWidth);
    }
  }
  if (showing.shake() != 0) {
    auto n = static_cast<std::size_t>(std::clamp(showing.shake(), 0, ScreenWidth));
    // Moves the whole buffer as one run, so pixel n becomes pixel 0 and the last n columns of a
    // row take the first n pixels of the next. The end of the last row has no successor and is
    // filled below.
    std::memmove(dst.pixels.data(), dst.pixels.data() + n, dst.pixels.size() - n);
    fill(dst, {ScreenWidth - static_cast<int>(n), ScreenHeight - 1, ScreenWidth, ScreenHeight}, marginColor);
    // The shift carried the bands along with the picture, so they are painted again in place.
    if (onField) cover(dst);
  }
}

namespace {

// The pointer test is a shortcut and also makes two missing pictures equal; different objects with
// the same content count as the same.
bool samePicture(const std::shared_ptr<const Picture>& a, const std::shared_ptr<const Picture>& b) {
  if (a == b) return true;
  return a && b && a->width == b->width && a->height == b->height && a->pixels == b->pixels &&
         a->palette == b->palette;
}

}  // namespace

bool operator==(const Composition& a, const Composition& b) {
  // A sliding frame equals nothing, not even itself, so it always counts as changed. This also
  // lets composed leave the other fields unset during a slide.
  if (a.moving || b.moving) return false;
  auto sameFigures = [](const std::vector<Composition::figure>& p,
                        const std::vector<Composition::figure>& q) {
    // Compares in order and checks the lengths too, so the same figures in another drawing order
    // differ.
    return std::equal(p.begin(), p.end(), q.begin(), q.end(), [](const auto& f, const auto& g) {
      return f.x == g.x && f.y == g.y && samePicture(f.picture, g.picture);
    });
  };
  auto sameFrames = [](const std::vector<Composition::frame>& p, const std::vector<Composition::frame>& q) {
    return std::equal(p.begin(), p.end(), q.begin(), q.end(), [](const auto& f, const auto& g) {
      return f.left == g.left && f.top == g.top && f.right == g.right && f.bottom == g.bottom &&
             samePicture(f.picture, g.picture) && f.vitals == g.vitals && f.highlight == g.highlight &&
             f.cursor == g.cursor && f.column == g.column && f.line == g.line;
    });
  };
  return a.blank == b.blank && a.fighting == b.fighting && a.wiped == b.wiped && a.scroll == b.scroll &&
         a.shake == b.shake && a.opacity == b.opacity && a.tiles == b.tiles && a.cells == b.cells &&
         a.palette == b.palette && sameFrames(a.frames, b.frames) && a.Texts == b.Texts &&
         sameFigures(a.figures, b.figures);
}

Composition logicTask::composed() const {
  Composition c;
  c.moving = showing.sliding() != nullptr;
  if (c.moving) return c;
  c.blank = showing.blank();
  c.fighting = battling.fighting();
  c.wiped = battling.wipe();
  c.scroll = showing.scroll();
  c.shake = showing.shake();
  c.opacity = comforts.menuOpacity;
  c.palette = Palette();
  c.tiles = field.tiles();
  // A blank field adds no cells or figures, so changes behind it do not make two frames differ.
  if (!showing.blank()) {
    c.cells = field.shownCells();
    for (int i = 0; i < std::min(field.count(), objectCount); ++i) {
      const classic::view& v = field.at(i).view;
      if (!v.picture) continue;
      point at = v.position(clock);
      c.figures.push_back({v.picture, at.x, at.y});
    }
  }
  if (battling.fighting()) {
    const classic::fight& f = battling.fight();
    for (int i = 0; i < enemySlots; ++i) {
      const auto& p = f.pictures[static_cast<std::size_t>(i)];
      // Enemies reuse the figure entry: x holds the left edge and y the shown state, so turning
      // white or vanishing counts as a change even though the picture stays the same.
      c.figures.push_back({p, f.left[static_cast<std::size_t>(i)], f.shown[static_cast<std::size_t>(i)]});
    }
  }
  for (const windowPtr& w : windowing.stack()) {
    c.frames.push_back({.left = w->Left,
                        .top = w->Top,
                        .right = w->Right,
                        .bottom = w->Bottom,
                        .picture = w->picture,
                        .vitals = w->vitals,
                        .highlight = w->Highlight,
                        .cursor = w->Cursor && w->Cursor->Shown,
                        .column = w->Cursor ? w->Cursor->Column : 0,
                        .line = w->Cursor ? w->Cursor->Line : 0});
  }
  c.Texts = VisibleText();
  return c;
}

// Includes the player at index 0, and stops at the same bound as the loop in drawField.
// placePicture calls it before picture(), which skips figures without a picture.
void logicTask::drawAll() {
  for (int i = 0; i < std::min(field.count(), objectCount); ++i) draw(i, false);
}

}  // namespace classic
