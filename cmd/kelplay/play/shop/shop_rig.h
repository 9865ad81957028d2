#pragma once

// Test helper: a saved game in front of an event that opens a shop, its windows in known colours.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/play/menus/field_menu_rig.h"
#include "cmd/kelplay/play/session_rig.h"
#include "internal/kelmo/scenario.h"
#include "internal/testkit/kelmo_battle.h"

namespace kelplay {

// The event commands that open a shop: buying and selling, only selling goods, only buying from the party.
inline constexpr std::uint8_t shopAll = 0x3C, shopBuyOnly = 0x3D, shopSellOnly = 0x3E;

// "DAT_RPG/WORD.DAT" holding these shop lines (and no menu words).
inline base::Bytes shopWords(const kelmo::ShopWords& words) {
  base::Bytes file(1648 + 10 * 29, 0);
  const std::string* lines[] = {&words.Greeting, &words.Buy,  &words.Sell, &words.Price, &words.Confirm,
                                &words.Bought,   &words.Sold, &words.Poor, &words.Full,  &words.Refused};
  for (size_t i = 0; i < 10; i++) {
    const base::Bytes text = testkit::KelmoShiftJIS(*lines[i]);
    std::copy_n(text.begin(), std::min<size_t>(text.size(), 28), file.begin() + 1648 + 29 * i);
  }
  return file;
}

// Members "A" to "E" (as many as asked) with stats 5 and nothing worn, facing the event; 100 in money. A
// new game starts there too.
struct shopWork {
  testkit::KelmoPlayerFile player;
  testkit::KelmoItemFile items;
  testkit::KelmoSave save = savedGame(5, 5);
  std::uint8_t op = shopAll;
  std::vector<std::uint8_t> stock;
  std::optional<base::Bytes> words;
  // The event's script in place of the shop and the message after it.
  std::optional<base::Bytes> script;

  explicit shopWork(int members = 1) {
    player.place.map = 1;
    player.place.x = player.place.y = 5;
    save.place.party.clear();
    save.place.money = 100;
    for (int i = 0; i < members; i++) {
      const auto m = static_cast<size_t>(i);
      save.place.party.push_back(static_cast<std::uint8_t>(i));
      player.members[m].name = std::string(1, static_cast<char>('A' + i));
      player.members[m].base = {50, 10, 5, 5, 5, 5};
      save.members[m].hp = save.members[m].maxHP = 50;
      save.members[m].stats = save.members[m].base = {5, 5, 5, 5};
    }
  }

  testkit::KelmoWork Work() const {
    std::vector<base::Bytes> commands{testkit::KelmoCommand(op)};
    for (std::uint8_t id : stock) commands.push_back(testkit::KelmoCommand(0x70, {id}));
    commands.push_back(testkit::KelmoCommand(0x01, {'N'}));
    testkit::KelmoMap map = groundMap();
    map.events = {testkit::KelmoEvent{
        .slot = 2,
        .x = 5,
        .y = 6,
        .pages = {testkit::KelmoPage{.trigger = kelmo::eventConfirm,
                                     .script = script ? *script : testkit::KelmoScript(commands)}}}};
    testkit::KelmoWork w = fieldWork(map, colouredTiles());
    w.Add("DAT_RPG/PLAYER.DAT", player.Bytes());
    w.Add("DAT_RPG/ITEM.DAT", items.Bytes());
    if (words) w.Add("DAT_RPG/WORD.DAT", *words);
    return w;
  }
};

struct shopRig : sessionRig {
  explicit shopRig(const shopWork& w, bool comfort = false) {
    auto saves = std::make_shared<base::MemoryView>();
    saves->Add("SAVE1.DAT", w.save.Bytes());
    open(w.Work().View(), saves);
    g.play->work().extensions.ShopComfort = comfort;
    base::Status entered = g.play->resume("SAVE1.DAT");
    EXPECT_TRUE(entered.ok()) << entered.error().Message();
  }

  // Confirm on the event: the shop opens in that frame.
  void enterShop() {
    ASSERT_TRUE(step(controls::Confirm).ok());
    ASSERT_TRUE(shop().isOpen()) << errors.str() << g.play->report().notice;
    ASSERT_TRUE(step().ok());
  }
  shopView& view() { return *shop().view(); }
};

// A window of the field menu colours with exactly this inside.
inline void expectWindow(frameSurface& f, screenRect r) {
  EXPECT_EQ(f.At(r.x0 - 4, r.y0), menuBackground) << r.x0 << ", " << r.y0;
  EXPECT_EQ(f.At(r.x0 - 1, r.y0), menuText) << r.x0 << ", " << r.y0;
  EXPECT_EQ(f.At(r.x0, r.y0), menuInterior) << r.x0 << ", " << r.y0;
  EXPECT_EQ(f.At(r.x1 - 1, r.y1 - 1), menuInterior) << r.x1 << ", " << r.y1;
  EXPECT_EQ(f.At(r.x1, r.y1 - 1), menuText) << r.x1 << ", " << r.y1;
  EXPECT_EQ(f.At(r.x1 + 3, r.y1 - 1), menuBackground) << r.x1 << ", " << r.y1;
}

}  // namespace kelplay
