#pragma once

// For tests: a play without a work whose logic is a given body, and held controls by letter.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "internal/classic/game.h"
#include "internal/classic/logic_task.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/classic_work.h"

namespace classic {

inline std::unique_ptr<Game> playing(std::function<void(logicTask&)> body) {
  auto g = std::make_unique<Game>();
  // A task that cannot start leaves a play that has ended, which every test then sees.
  if (!engineSide::start(*g, std::move(body)).ok()) g->Close();
  return g;
}

// A task that is never started: enough for what needs no frame step.
struct idleTask {
  baton lockStep;
  Comforts comforts;
  logicTask task{lockStep, comforts};
};

// Tile classes of fieldWork.
inline constexpr std::uint8_t ground = 0;
inline constexpr std::uint8_t water = 5;
inline constexpr std::uint8_t wall = 6;  // blocked ground
inline constexpr std::uint8_t reef = 7;  // blocked water

// A work whose screens are all ground, with the tiles above, and its vehicles parked out of the way.
inline testkit::ClassicWork fieldWork() {
  testkit::ClassicWork w;
  w.boat.screen = 1000;
  w.airship.screen = 1001;
  auto mark = [](std::array<std::uint8_t, 32>& set, std::uint8_t t) { set[t / 8] |= 0x80 >> (t % 8); };
  mark(w.walkable, ground);
  mark(w.walkable, wall);
  mark(w.blocked, wall);
  mark(w.blocked, reef);
  return w;
}

inline object figureAt(std::uint8_t figure, int x, int y, Direction dir = North, int step = 0,
                       std::uint8_t flags = 0) {
  object o;
  o.figure = figure;
  o.x = x;
  o.y = y;
  o.dir = dir;
  o.step = step;
  o.flags = flags;
  return o;
}

// A play of the work whose task has not started: its state may be set up and its steps called that
// do not wait, or start it with engineSide::start.
inline std::unique_ptr<Game> prepared(base::ViewPtr data, base::Rand random = nullptr) {
  auto g = std::make_unique<Game>();
  logicTask& t = engineSide::task(*g);
  if (auto status = prepare(t, std::move(data)); !status.ok()) {
    ADD_FAILURE() << status.error().Message();
  }
  if (random) inside(t).randomSource = std::move(random);
  return g;
}

// Chip i in solid colour i % 15 + 1, so that every tile shows.
inline void paintChips(logicTask& t) {
  auto tiles = std::make_shared<Tiles>(*inside(t).field.tiles);
  for (std::size_t i = 0; i < tiles->chips.size(); ++i)
    std::fill(tiles->chips[i].pixels.begin(), tiles->chips[i].pixels.end(),
              static_cast<std::uint8_t>(i % 15 + 1));
  tiles->patterns[pieces[0]] = {3, 3, 3, 3};
  inside(t).field.tiles = tiles;
}

// U R D L the directions, C Confirm, X Cancel, S Shift, H History; anything else holds nothing.
inline Input held(std::string_view keys) {
  Input in;
  for (char k : keys) {
    in.Up |= k == 'U';
    in.Right |= k == 'R';
    in.Down |= k == 'D';
    in.Left |= k == 'L';
    in.Confirm |= k == 'C';
    in.Cancel |= k == 'X';
    in.Shift |= k == 'S';
    in.History |= k == 'H';
  }
  return in;
}

// One update per step, each holding the keys of its letters ("-" holds nothing); false once the logic
// has ended.
inline bool feed(Game& g, std::initializer_list<std::string_view> steps) {
  for (auto s : steps) {
    if (!g.Update(held(s))) return false;
  }
  return true;
}

}  // namespace classic
