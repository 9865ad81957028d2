/*
 * Builds the work files and the save for a one-against-one battle, loads the save into a scenario
 * and starts the battle there. A test changes the fields of a BattleWork first and then hands it
 * to startBattle, which turns them into file bytes.
 */
#pragma once

// Test helpers: a battle started from kit-built work files and a kit-built save.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "internal/kelmo/battle.h"
#include "internal/kelmo/party_fixture.h"

namespace kelmo {

struct BattleWork {
  testkit::KelmoPlayerFile player;
  testkit::KelmoItemFile items;
  testkit::KelmoSpellFile spells;
  testkit::KelmoEnemyFile enemies;
  testkit::KelmoSave save;

  // A living party of one (member 0) against group 0 of one plain enemy.
  BattleWork() {
    save.place.party = {0};
    save.members[0].hp = save.members[0].maxHP = 50;
    player.members[0].breakLevel = 99;
    player.members[0].base[0] = 50;
    enemies.enemies[1] = testkit::KelmoEnemy{.name = "スライム", .hp = 20};
    // Enemy 1 takes the first slot; the slots with 255 stay empty.
    enemies.groups[0] = {1, 255, 255, 255, 255};
  }

  std::map<std::string, base::Bytes> Files() const {
    return {{"DAT_RPG/PLAYER.DAT", player.Bytes()},
            {"DAT_RPG/ITEM.DAT", items.Bytes()},
            {"DAT_RPG/MAGIC.DAT", spells.Bytes()},
            {enemyFile, enemies.Bytes()}};
  }
  std::shared_ptr<base::MemoryView> View() const {
    auto view = std::make_shared<base::MemoryView>();
    for (const auto& [name, bytes] : Files()) view->Add(name, bytes);
    return view;
  }
};

// b points into the scenario, so it is valid only as long as s is held.
struct BattlePlay {
  std::shared_ptr<base::MemoryView> work;
  std::unique_ptr<Scenario> s;
  Battle* b = nullptr;  // the scenario's own
  base::Error err;
};

// Check b before use: a save that doesn't load leaves s and b null with err untouched, while a
// failed StartBattle keeps s and puts its reason in err.
inline BattlePlay startBattle(const BattleWork& w, std::uint8_t group = 0) {
  BattlePlay p;
  p.work = w.View();
  p.s = loadSave(w.save, p.work);
  if (!p.s) return p;
  auto b = StartBattle(*p.work, *p.s, Encounter{group, 0, ""});
  if (b.has_value()) {
    p.b = *b;
  } else {
    p.err = b.error();
  }
  return p;
}

}  // namespace kelmo
