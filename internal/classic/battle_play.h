#pragma once

// For battle tests: plays with a fight set straight into them, run update by update.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "internal/classic/party_play.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/testkit.h"

namespace classic {

inline testkit::ClassicEnemy named(std::string name, std::int16_t hp) {
  testkit::ClassicEnemy e;
  e.name = std::move(name);
  e.hp = hp;
  return e;
}

// A work whose group 0 holds the enemies given, place i the i-th.
inline testkit::ClassicWork groupWork(std::vector<testkit::ClassicEnemy> group) {
  testkit::ClassicWork w = fieldWork();
  w.enemies = std::move(group);
  return w;
}

// A play of a work run through Update: Confirm is pressed every other update, and every text shown
// is gathered, each ended by "|", those of the message window's lines also on their own.
struct played {
  std::unique_ptr<Game> game;
  std::string texts;
  std::string messages;
  std::vector<Sound> sounds;
  // Each message page as last seen, its lines joined by "/".
  std::vector<std::string> pages;
  int updates = 0;
  std::string screen;  // the texts of the last update

  logicTask& t() { return engineSide::task(*game); }
  bool shown(std::string_view text) const { return texts.find(text) != std::string::npos; }
  bool step(std::string_view keys) {
    bool going = game->Update(held(keys));
    ++updates;
    std::string page;
    for (const Text& text : game->VisibleText()) {
      texts += text.Value + "|";
      if (text.Line > 5) continue;
      messages += text.Value + "|";
      page += (page.empty() ? "" : "/") + text.Value;
    }
    screen = page;
    if (!pages.empty() && page.starts_with(pages.back()))
      pages.back() = page;
    else if (!page.empty())
      pages.push_back(page);
    auto s = game->TakeSounds();
    sounds.insert(sounds.end(), s.begin(), s.end());
    return going;
  }
  // Until the logic ends, or at most limit updates.
  void run(int limit = 2000) {
    while (updates < limit && step(updates % 2 == 0 ? "-" : "C")) {
    }
  }
  // As run, but Confirm is pressed only once the text has stood still for a while, so that every page
  // is shown before a key press passes it.
  void read(int limit = 4000) {
    std::string before;
    int still = 0;
    while (updates < limit && step(still >= 40 ? "C" : "-")) {
      still = still >= 40 || screen != before ? 0 : still + 1;
      before = screen;
    }
  }
  bool asking() {
    const auto& w = inside(t()).windowing.windows;
    return !w.empty() && w.back()->Left == 0 && w.back()->Top == 10 && w.back()->Cursor;
  }
  // Waits for the command menu and chooses the command of that name on it.
  bool enter(std::string_view command) {
    static constexpr std::string_view commands[] = {"戦う", "魔法", "アイテム", "逃げる", "自動戦闘"};
    while (!asking()) {
      if (updates > 2000 || !step("-")) return false;
    }
    for (std::string_view c : commands) {
      if (c == command) return step("C") && step("-");
      if (!step("D") || !step("-")) return false;
    }
    return false;
  }
};

inline played start(const testkit::ClassicWork& work, testkit::ScriptedRand& draws,
                    const std::function<void(logicTask&)>& setUp, std::function<void(logicTask&)> body) {
  played p;
  p.game = prepared(work.View(), draws.AsRand());
  if (setUp) setUp(p.t());
  EXPECT_TRUE(engineSide::start(*p.game, std::move(body)).ok());
  return p;
}

// Party slot i holds member i; a member of maxHP 0 leaves its slot empty.
inline void seat(logicTask& t, int slot, const memberFields& f, int maxHP) {
  if (maxHP == 0) {
    inside(t).State.Party[static_cast<std::size_t>(slot)] = noMember;
    return;
  }
  Member m = makeMember(f);
  m.setWord(memberMaxHP, maxHP);
  inside(t).State.Members[static_cast<std::size_t>(slot)] = m;
  inside(t).State.Party[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(slot);
}

inline enemy foe(std::string name, int hp, int maxHP) {
  enemy e;
  e.name = std::move(name);
  e.hp = hp;
  e.maxHP = maxHP;
  return e;
}

// A fight straight in the play: the party of slots 0 to 3 at the HP given, the enemies as given.
inline void fighting(logicTask& t, std::vector<int> partyHP, std::vector<enemy> enemies) {
  inside(t).battling.fight = std::make_shared<fight>();
  for (int slot = 0; slot < partySize; ++slot) {
    int hp = slot < static_cast<int>(partyHP.size()) ? partyHP[static_cast<std::size_t>(slot)] : -1;
    if (hp < 0) {
      seat(t, slot, {}, 0);
    } else {
      seat(t, slot, {.name = "M" + std::to_string(slot), .hp = hp}, 100);
    }
  }
  for (std::size_t i = 0; i < enemies.size(); ++i) inside(t).battling.fight->enemies[i] = enemies[i];
}

template <std::size_t N>
void setBit(std::array<std::uint8_t, N>& bits, int n) {
  bits[static_cast<std::size_t>(n / 8)] |= static_cast<std::uint8_t>(0x80 >> (n % 8));
}

// An idle play with a fight in it and the draws given.
struct choosing {
  testkit::ScriptedRand draws;
  Game game;
  logicTask& t;

  choosing(std::vector<int> scripted, std::vector<int> partyHP, std::vector<enemy> enemies)
      : draws(std::move(scripted)), t(engineSide::task(game)) {
    inside(t).randomSource = draws.AsRand();
    fighting(t, std::move(partyHP), std::move(enemies));
  }
};

}  // namespace classic
