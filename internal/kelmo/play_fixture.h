#pragma once

// Test helper: a scenario loaded from a kit-built save and entered on a kit-built map.

#include <gtest/gtest.h>

#include <memory>

#include "internal/kelmo/scenario.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/walk.h"
#include "internal/testkit/kelmo_map.h"
#include "internal/testkit/kelmo_party.h"

namespace kelmo {

struct Play {
  std::shared_ptr<base::MemoryView> work;
  std::unique_ptr<Scenario> s;
  Map map;
  Walk* walk = nullptr;  // the scenario's own
  base::Status entered;
};

// A save on `map` at (x, y) whose event records are not for any test map.
inline testkit::KelmoSave saveOn(int map, int x, int y, std::uint8_t facing = 2) {
  testkit::KelmoSave save;
  save.place.map = map;
  save.place.x = static_cast<std::uint8_t>(x);
  save.place.y = static_cast<std::uint8_t>(y);
  save.place.facing = facing;
  save.place.raw[3360] = 0xEE;
  save.place.raw[3361] = 0xEE;
  return save;
}

// Loads the save, attaches the work, sets roll (when given) and enters the save's map.
inline Play enterPlay(const testkit::KelmoSave& save, const testkit::KelmoWork& work, base::Rand roll = {}) {
  Play p;
  p.work = work.View();
  base::MemoryView saves;
  saves.Add("SAVE1.DAT", save.Bytes());
  auto s = LoadScenario(saves, "SAVE1.DAT");
  EXPECT_TRUE(s.has_value()) << s.error().Message();
  if (!s.has_value()) return p;
  p.s = std::move(s).value();
  p.s->SetAssets(p.work);
  if (roll) p.s->SetRand(std::move(roll));
  auto m = LoadMap(*p.work, save.place.map);
  EXPECT_TRUE(m.has_value()) << m.error().Message();
  if (!m.has_value()) return p;
  p.map = *m;
  auto w = p.s->EnterMap(p.map);
  if (w.has_value()) {
    p.walk = scenarioProbe::walk(*p.s);
  } else {
    p.entered = w.error();
  }
  return p;
}

inline Play enterPlay(const testkit::KelmoSave& save, const testkit::KelmoMap& map,
                      const testkit::KelmoTileProperties& props, base::Rand roll = {}) {
  testkit::KelmoWork work;
  work.AddMap(save.place.map, map).AddProperties(map.tileset, props);
  return enterPlay(save, work, std::move(roll));
}

}  // namespace kelmo
