#pragma once

// Test helper: a game with an open second-generation work from memory, stepped frame by frame.

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/play/field/field_frame_screen.h"
#include "cmd/kelplay/play/field/field_screen.h"
#include "cmd/kelplay/play/field/history_screen.h"
#include "cmd/kelplay/play/menus/field_menu_screen.h"
#include "cmd/kelplay/play/menus/inventory_screen.h"
#include "cmd/kelplay/play/play_works.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/play/session/start_screen.h"
#include "cmd/kelplay/play/shop/shop_screen.h"
#include "cmd/kelplay/shell/shell_game.h"

namespace kelplay {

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
    return g.play->update(held, pressed);
  }

  // Opens the work and starts a new game on its field.
  void startField(const testkit::KelmoWork& w) {
    open(w);
    g.play->showMenu();
    ASSERT_TRUE(step(controls::Confirm).ok());
    ASSERT_TRUE(step().ok());
    ASSERT_TRUE(g.play->walk()) << errors.str();
  }

  kelmo::Scenario& scenario() { return *g.play->scenario(); }
  fieldScreen& field() { return *g.play->screens().find<fieldScreen>(); }
  historyScreen& history() { return *g.play->screens().find<historyScreen>(); }
  startScreen& startPages() { return *g.play->screens().find<startScreen>(); }
  shopScreen& shop() { return *g.play->screens().find<shopScreen>(); }
  inventoryScreen& inventory() { return *g.play->screens().find<inventoryScreen>(); }
  // The field frame's screens, without its brightness.
  void drawFieldScreens() { g.play->screens().draw(*frame, g.play->screens().find<fieldFrameScreen>()); }

  stillWindow window;
  devices input;
  gamepads pads;
  std::unique_ptr<frameSurface> frame;
  std::ostringstream errors;
  game g;  // last, so that the work's images go before the surface
};

}  // namespace kelplay
