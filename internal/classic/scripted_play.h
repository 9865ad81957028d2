#pragma once

// For tests: a play without a work whose logic is a given body, and held controls by letter.

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "internal/classic/game.h"
#include "internal/classic/logic_task.h"

namespace classic {

inline std::unique_ptr<Game> playing(std::function<void(logicTask&)> body) {
  auto g = std::make_unique<Game>();
  // A task that cannot start leaves a play that has ended, which every test then sees.
  if (!engineSide::start(*g, std::move(body)).ok()) g->Close();
  return g;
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
