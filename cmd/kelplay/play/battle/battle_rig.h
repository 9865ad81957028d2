#pragma once

// Test helper: a second-generation work with a party, enemies and their pictures, played from a save.

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/battle/battle_screen.h"
#include "cmd/kelplay/play/session_rig.h"
#include "internal/kelmo/scenario.h"
#include "internal/testkit/kelmo_battle.h"

namespace kelplay {

// Every member knows spell 1, a flashing spell on one enemy for 1 MP. Enemy 1 is small and weak, 2 large, 3
// small and hardy; all have graphic 0, enemy graphic 1 exists too. Groups: 0 one small, 1 two small, 2 one
// large, 3 large and small, 4 four large, 5 none, 6 three hardy, 7 one hardy.
struct battleWork {
  testkit::KelmoPlayerFile player;
  testkit::KelmoItemFile items;
  testkit::KelmoSpellFile spells;
  testkit::KelmoEnemyFile enemies;
  testkit::KelmoSave save;
  testkit::KelmoMap map = groundMap();
  testkit::KelmoTileProperties tiles;
  std::vector<std::string> leaveOut;  // files the work lacks

  // Members A, B and C with 50 HP and 10 MP at (5, 5) of map 1.
  battleWork() {
    player.place.map = 1;
    save.place.map = 1;
    save.place.x = save.place.y = 5;
    save.place.party = {0, 1, 2};
    // The marks of a complete save image.
    save.place.raw[3360] = save.place.raw[3361] = 0xEE;
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; i++) {
      player.members[static_cast<size_t>(i)].name = names[i];
      // The figures that loading the work computes from the definitions.
      player.members[static_cast<size_t>(i)].base = {50, 10, 5, 5, 5, 5};
      testkit::KelmoRecord& m = save.members[static_cast<size_t>(i)];
      m.hp = m.maxHP = 50;
      m.mp = m.maxMP = 10;
      m.stats = m.base = {5, 5, 5, 5};
      // A spell stays known only where the definition's list holds it.
      m.spells[0] = player.members[static_cast<size_t>(i)].learnSpells[0] = 1;
    }
    spells.spells[1] = testkit::KelmoSpell{
        .name = "Fire", .target = 2, .cost = 1, .flashSwitch = 1, .flash = {15, 0, 0}, .sound = 3};
    enemies.enemies[1] = testkit::KelmoEnemy{.name = "Slime", .hp = 1};
    enemies.enemies[2] = testkit::KelmoEnemy{.name = "Dragon", .hp = 1, .large = true};
    enemies.enemies[3] = testkit::KelmoEnemy{.name = "Rock", .hp = 5000, .defense = 999};
    enemies.groups[0] = {1, 255, 255, 255, 255};
    enemies.groups[1] = {1, 1, 255, 255, 255};
    enemies.groups[2] = {2, 255, 255, 255, 255};
    enemies.groups[3] = {2, 1, 255, 255, 255};
    enemies.groups[4] = {2, 2, 2, 2, 255};
    enemies.groups[5] = {255, 255, 255, 255, 255};
    enemies.groups[6] = {3, 3, 3, 255, 255};
    enemies.groups[7] = {3, 255, 255, 255, 255};
    tiles.attributes[1] = tiles.attributes[2] = kelmo::attrGround;
  }

  // The map meets group on every step over its ground, to the song "BTL".
  void meetOnEveryStep(std::uint8_t group) {
    map.encounterRate = 1;
    map.battleMusic = "BTL";
    map.regions.assign(2400, 0);
    for (int i = 0; i < 8; i++) {
      map.regions[static_cast<size_t>(2 * i)] = map.regions[static_cast<size_t>(2 * i + 1)] = 0xFF;
      map.regions[static_cast<size_t>(16 + i)] = i == 0 ? group : 255;
    }
    tiles.encounterKinds[1] = 1;
  }

  testkit::KelmoWork Work() const {
    testkit::KelmoWork w = fieldWork(map);
    w.AddProperties(0, tiles);
    w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());
    w.Add("DAT_RPG/ITEM.DAT", items.Bytes());
    w.Add("DAT_RPG/MAGIC.DAT", spells.Bytes());
    w.Add("DAT_RPG/ENEMY.DAT", enemies.Bytes());
    testkit::KelmoPicture backdrop{.width = 640, .height = 128};
    backdrop.palette[14] = {1, 2, 3};
    backdrop.palette[5] = {15, 0, 0};
    backdrop.palette[4] = {12, 0, 0};
    w.Add("EBD_BKG/BKG000.EBD", backdrop.Bytes());
    for (auto [large, wide, high] : {std::tuple{false, 80, 96}, std::tuple{true, 160, 128}}) {
      const std::string folder = large ? "EGD_ENL/ENL" : "EGD_ENS/ENS";
      const size_t pixels = static_cast<size_t>(wide) * high;
      w.Add(folder + "000.EGD", testkit::KelmoEnemyBitmap(wide, high, std::vector<int>(pixels, 5)));
      w.Add(folder + "001.EGD", testkit::KelmoEnemyBitmap(wide, high, std::vector<int>(pixels, 14)));
    }
    for (const std::string& name : leaveOut) w.files.erase(name);
    return w;
  }
};

// A session on the field of the battle work's save.
struct battleRig : sessionRig {
  explicit battleRig(const battleWork& w = {}) {
    auto saves = std::make_shared<base::MemoryView>();
    saves->Add("SAVE1.DAT", w.save.Bytes());
    open(w.Work().View(), saves);
    base::Status entered = g.play->resume("SAVE1.DAT");
    EXPECT_TRUE(entered.ok()) << entered.error().Message();
  }

  battleScreen& screen() { return *g.play->screens().find<battleScreen>(); }

  // Starts a battle with the group; every draw of the battle is 0.
  battleView& start(std::uint8_t group, std::string music = "") {
    base::Status st = startBattle(*g.play, kelmo::Encounter{group, 0, std::move(music)});
    EXPECT_TRUE(st.ok()) << st.error().Message();
    if (battleView* v = screen().view()) v->model->SetRand([](int) { return 0; });
    return view();
  }
  battleView& view() { return *screen().view(); }

  // Walks right until a battle starts or a step ends without one.
  void walkIntoBattle() {
    const int x = g.play->walk()->Tile().X;
    for (int i = 0; i < 20 && !screen().view() && g.play->walk()->Tile().X == x; i++)
      ASSERT_TRUE(step(controls::Right).ok());
    for (int i = 0; i < 20 && !screen().view() && g.play->walk()->Stepping(); i++) ASSERT_TRUE(step().ok());
  }

  // Steps until the root menu shows.
  void enter() {
    for (int i = 0; i < 200 && screen().view() && view().phase == battleEntering; i++)
      ASSERT_TRUE(step().ok());
  }

  // One frame with b pressed and one with it released; the effect of the pressing frame.
  int press(controls::Buttons b) {
    view().effect = -1;
    EXPECT_TRUE(step(b).ok());
    const int effect = screen().view() ? view().effect : -1;
    EXPECT_TRUE(step().ok());
    return effect;
  }
};

}  // namespace kelplay
