#pragma once

// Test helper: a game with an open second-generation work from memory, stepped frame by frame.

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/play/play_session.h"
#include "cmd/kelplay/shell/frame.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/kelmo/map.h"
#include "internal/testkit/kelmo_map.h"
#include "internal/testkit/kelmo_party.h"
#include "internal/testkit/kelmo_pictures.h"

namespace kelplay {

struct stillWindow final : shellWindow {
  bool Focused() const override { return true; }
  bool Fullscreen() const override { return false; }
  void SetFullscreen(bool) override {}
  bool CursorShown() const override { return false; }
  void ShowCursor(bool) override {}
  point CursorPosition() const override { return {}; }
  void SetTitle(const std::string&) override {}
};

// Tiles 1 and 2 are ground; the player starts on map 1 at (5, 5) facing south, on a 20-tile map of ground.
inline testkit::KelmoMap groundMap() {
  testkit::KelmoMap map;
  map.tiles.assign(400, 1);
  return map;
}

inline testkit::KelmoWork fieldWork(const testkit::KelmoMap& map, const testkit::KelmoCells& tiles = {}) {
  testkit::KelmoWork w;
  testkit::KelmoPlayerFile player;
  player.place.map = 1;
  player.place.x = 5;
  player.place.y = 5;
  w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());
  w.AddMap(1, map);
  testkit::KelmoTileProperties props;
  props.attributes[1] = props.attributes[2] = kelmo::attrGround;
  w.AddProperties(0, props);
  w.Add("ECD_MCP/MCP000.ECD", tiles.Bytes());
  w.Add("ECD_CHR/CHR000.ECD", testkit::KelmoCells{.count = 64}.Bytes());
  return w;
}

inline testkit::KelmoWork fieldWork(std::vector<testkit::KelmoEvent> events = {}) {
  testkit::KelmoMap map = groundMap();
  map.events = std::move(events);
  return fieldWork(map);
}

struct sessionRig {
  sessionRig() : g(window, input, pads, [] { return moment{}; }) {
    auto f = frameSurface::New();
    EXPECT_TRUE(f.has_value());
    if (f) frame = std::move(*f);
    g.frame = frame.get();
    g.errors = &errors;
  }

  // Opens the work on its first page with the given save folder.
  void open(base::ViewPtr data, base::ViewPtr saveFolder = std::make_shared<base::MemoryView>()) {
    auto label = g.openView(std::move(data), std::move(saveFolder), -1);
    ASSERT_TRUE(label.has_value()) << label.error().Message();
  }
  void open(const testkit::KelmoWork& w) { open(w.View()); }

  // One frame with these buttons held; pressed are those not held in the frame before.
  base::Status step(controls::Buttons held = {}) {
    const controls::Buttons pressed = held & ~g.lastInput;
    g.lastInput = held;
    return g.updatePlay(held, pressed);
  }

  // Opens the work and starts a new game on its field.
  void startField(const testkit::KelmoWork& w) {
    open(w);
    g.play->showMenu();
    ASSERT_TRUE(step(controls::Confirm).ok());
    ASSERT_TRUE(step().ok());
    ASSERT_TRUE(g.play->walk) << errors.str();
  }

  kelmo::Scenario& scenario() { return *g.play->scenario; }

  stillWindow window;
  devices input;
  gamepads pads;
  std::unique_ptr<frameSurface> frame;
  std::ostringstream errors;
  game g;  // last, so that the work's images go before the surface
};

}  // namespace kelplay
