#pragma once

// For tests: the game program of a work, started on the field with some comfort switches on.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>

#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"

namespace classic {

struct liveField {
  std::unique_ptr<Game> game;
  logicTask& t;

  // switches turns comfort switches on; after the constructor the field waits for keys.
  liveField(const testkit::ClassicWork& w, const std::function<void(Game&)>& switches)
      : game(prepared(w.View())), t(engineSide::task(*game)) {
    inside(t).titled = false;
    switches(*game);
    EXPECT_TRUE(engineSide::start(*game, [](logicTask& task) { task.run(); }).ok());
    for (int i = 0; i < 200 && inside(t).field.count < 2; ++i) hold("-", 1);
    hold("-", 3);
  }
  void hold(std::string_view keys, int updates) {
    for (int i = 0; i < updates; ++i) ASSERT_TRUE(game->Update(held(keys)));
  }
  // One fresh press of keys, then nothing for a few updates.
  void press(std::string_view keys) {
    hold(keys, 1);
    hold("-", 4);
  }
};

}  // namespace classic
