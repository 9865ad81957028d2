/*
 * Checks the reading of item definitions, the rules for carried items, shop trades and the test
 * for whether the party has an item. Each test builds an item file or a save in memory, loads it
 * and compares the outcome with literal values. Through inside(*s) the tests reach the save image
 * itself, where an inventory entry is two bytes, the id and then the quantity. Table tests load a
 * new scenario for each case, so no case sees what another changed.
 */
#include <gtest/gtest.h>

#include "internal/base/sjis.h"
#include "internal/kelmo/inventory.h"
#include "internal/kelmo/party_fixture.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/scenario_probe.h"

namespace kelmo {
namespace {

using testkit::KelmoItem;
using testkit::KelmoItemFile;
using testkit::KelmoSave;
using Entries = std::vector<std::pair<int, int>>;

TEST(LoadItems, Fields) {
  KelmoItemFile file;
  KelmoItem sword{.name = "はがねの剣",
                  .kind = 1,
                  .price = 70000,
                  .wearers = 0x0805,
                  .element = 0x21,
                  .bonuses = {12, -3, 0, 300},
                  .hit = 90,
                  .status = 0x11,
                  .statusChance = 25};
  file.items[3] = sword;
  file.items[7] =
      KelmoItem{.name = "エリクサー", .kind = 7, .consumable = false, .hp = 20000, .mp = 5000, .cure = 0x41};
  file.items[9] = KelmoItem{.name = "魔法の杖", .kind = 8, .consumable = true, .spell = 44};
  file.items[10] = KelmoItem{.name = "鍵", .kind = 10, .flag = 999};
  base::MemoryView view;
  view.Add(itemFile, file.Bytes());
  auto items = LoadItems(view);
  ASSERT_TRUE(items.has_value()) << items.error().Message();
  ASSERT_EQ(items->size(), 256u);

  const Item& s = (*items)[3];
  EXPECT_EQ(s.Name, "はがねの剣");
  EXPECT_EQ(s.Price, 70000u);
  EXPECT_EQ(s.wearers, 0x0805);
  EXPECT_EQ(s.element, 0x21);
  EXPECT_EQ(s.bonuses, (std::array<int, 4>{12, -3, 0, 300}));
  EXPECT_EQ(s.hitChance, 90);
  EXPECT_EQ(s.status, 0x11);
  EXPECT_EQ(s.statusChance, 25);
  EXPECT_TRUE(s.IsEquipment());
  EXPECT_EQ(s.EquipmentSlot(), 0);

  // Only fields that matter for kind 7 are checked. decodeItem fills every field whatever the
  // kind, so element, for one, holds the first byte of this item's hp and means nothing here.
  const Item& e = (*items)[7];
  EXPECT_EQ(e.hp, 20000);
  EXPECT_EQ(e.mp, 5000);
  EXPECT_EQ(e.cure, 0x41);
  EXPECT_FALSE(e.consumable);
  EXPECT_TRUE(e.IsRecovery());
  EXPECT_TRUE(e.AffectsParty());
  EXPECT_EQ(e.EquipmentSlot(), -1);

  EXPECT_EQ((*items)[9].CastsSpell(), (std::pair<std::uint8_t, bool>{44, true}));
  EXPECT_EQ((*items)[9].TeachesSpell(), (std::pair<std::uint8_t, bool>{44, false}));
  EXPECT_TRUE((*items)[9].consumable);
  EXPECT_TRUE((*items)[10].SetsSwitch());
  EXPECT_EQ((*items)[10].flag, 999);
  EXPECT_EQ((*items)[0], Item{});
}

TEST(LoadItems, Errors) {
  base::MemoryView none;
  auto missing = LoadItems(none);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(base::Is(missing.error(), base::ErrNotExist));

  base::MemoryView shortFile;
  // 256 records of 40 bytes make 10240, so one byte less is refused before a record is decoded.
  shortFile.Add(itemFile, base::Bytes(10239));
  auto size = LoadItems(shortFile);
  ASSERT_FALSE(size.has_value());
  EXPECT_EQ(size.error().Message(), "DAT_RPG/ITEM.DAT: invalid size 10239");

  base::Bytes bad = KelmoItemFile{}.Bytes();
  // Record 12 starts at byte 480. The name ends at the first NUL, which leaves the lone lead byte
  // as the whole name, and the strict decoder refuses half a character.
  bad[40 * 12] = 0x81;  // a lead byte with a NUL after it
  base::MemoryView broken;
  broken.Add(itemFile, bad);
  auto name = LoadItems(broken);
  ASSERT_FALSE(name.has_value());
  EXPECT_EQ(name.error().Message().rfind("item 12: ", 0), 0u) << name.error().Message();
  EXPECT_TRUE(base::Is(name.error(), base::ErrShiftJIS)) << name.error().Message();
}

TEST(LoadItems, SeventeenByteNameWithoutNul) {
  base::Bytes file = KelmoItemFile{}.Bytes();
  // Fills bytes 200 to 216, the whole name field of item 5, with a to q. With no NUL inside the
  // field the name has to stop at its 17th byte.
  for (int i = 0; i < 17; i++) file[40 * 5 + i] = static_cast<std::uint8_t>('a' + i);
  file[40 * 5 + 17] = 1;  // the kind byte is not part of the name
  base::MemoryView view;
  view.Add(itemFile, file);
  auto items = LoadItems(view);
  ASSERT_TRUE(items.has_value());
  EXPECT_EQ((*items)[5].Name, "abcdefghijklmnopq");
}

// Each case starts from an inventory, runs steps and checks the entries and the results.
TEST(Inventory, Rules) {
  struct Step {
    char op;  // '+' add, '-' remove, 'm' move to end, 'd' discard
    int id;
    bool want = true;
  };
  struct Case {
    const char* name;
    Entries start;
    std::vector<Step> steps;
    Entries want;  // the first entries after the steps
    std::vector<StockItem> listed;
  };
  Entries full;
  for (int i = 0; i < 256; i++) full.emplace_back(i == 255 ? 0 : i, i == 255 ? 0 : 1);
  // Adding puts a new id in the first entry with nothing in it and shifts no other stack. Taking
  // the last piece of id 3 moves 4 and 5 up and leaves {255, 0} behind them. A move closes gaps
  // too, but asking to move id 5 when it is not held leaves the {0, 0} gap where it was.
  const Case cases[] = {
      {"add to a stack up to 99", {{4, 98}}, {{'+', 4}, {'+', 4, false}}, {{4, 99}, {255, 0}}, {{4, 99}}},
      {"a new item takes the first free entry",
       {{255, 0}, {6, 2}, {7, 0}},
       {{'+', 9}, {'+', 3}},
       {{9, 1}, {6, 2}, {3, 1}},
       {{9, 1}, {6, 2}, {3, 1}}},
      {"a free first entry is not listed", {{8, 0}, {6, 2}}, {}, {{8, 0}, {6, 2}}, {{6, 2}}},
      {"removing the last piece packs",
       {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
       {{'-', 3}},
       {{1, 1}, {2, 1}, {4, 1}, {5, 1}, {255, 0}},
       {{1, 1}, {2, 1}, {4, 1}, {5, 1}}},
      {"removing one of several keeps the place",
       {{1, 1}, {2, 5}},
       {{'-', 2}},
       {{1, 1}, {2, 4}},
       {{1, 1}, {2, 4}}},
      {"removing what is not held", {{1, 1}}, {{'-', 2, false}}, {{1, 1}, {255, 0}}, {{1, 1}}},
      {"no free entry", full, {{'+', 255, false}}, {{0, 1}, {1, 1}}, {}},
      {"id 255 is never added or removed",
       {{255, 3}},
       {{'+', 255, false}, {'-', 255, false}},
       {{255, 3}},
       {}},
      {"discard removes the whole stack", {{1, 7}, {2, 1}}, {{'d', 1}}, {{2, 1}, {255, 0}}, {{2, 1}}},
      {"move to end",
       {{1, 2}, {0, 0}, {2, 3}, {3, 4}},
       {{'m', 1}},
       {{2, 3}, {3, 4}, {1, 2}, {255, 0}},
       {{2, 3}, {3, 4}, {1, 2}}},
      {"move the last entry to the end", {{1, 2}, {2, 3}}, {{'m', 2}}, {{1, 2}, {2, 3}}, {{1, 2}, {2, 3}}},
      {"move what is not held",
       {{1, 2}, {0, 0}, {2, 3}},
       {{'m', 5}},
       {{1, 2}, {0, 0}, {2, 3}},
       {{1, 2}, {2, 3}}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    KelmoSave save;
    auto s = loadSave(save);
    ASSERT_TRUE(s);
    for (int i = 0; i < 256; i++) {
      // Every one of the 256 entries is written, with {255, 0} past the end of the case's list, so
      // nothing from the fixture's save stays. Entry 3, for example, lies at savedInventory + 6
      // and + 7.
      auto e = static_cast<size_t>(i) < tc.start.size() ? tc.start[i] : std::pair<int, int>{255, 0};
      inside(*s).saved[savedInventory + 2 * i] = static_cast<std::uint8_t>(e.first);
      inside(*s).saved[savedInventory + 2 * i + 1] = static_cast<std::uint8_t>(e.second);
    }
    for (const Step& step : tc.steps) {
      switch (step.op) {
        case '+':
          EXPECT_EQ(inside(*s).changeItem(step.id, true), step.want) << "add " << step.id;
          break;
        case '-':
          EXPECT_EQ(inside(*s).changeItem(step.id, false), step.want) << "remove " << step.id;
          break;
        case 'm':
          s->MoveItemToEnd(step.id);
          break;
        case 'd':
          s->DiscardItem(step.id);
          break;
      }
    }
    EXPECT_EQ(entries(*s, static_cast<int>(tc.want.size())), tc.want);
    // With all 256 entries given, an empty listed means not stated rather than nothing held. In
    // the shorter cases an empty list is a real expectation, as for id 255.
    if (tc.listed.empty() && tc.start.size() == 256) continue;
    EXPECT_EQ(s->Inventory(), tc.listed);
  }
}

TEST(Inventory, NothingWithoutASaveImage) {
  KelmoSave save;
  save.inventory = {{1, 1}};
  auto s = loadSave(save);
  ASSERT_TRUE(s);
  // One byte less and the image no longer counts as present: item 1, held a moment before, can be
  // neither listed, sold nor removed.
  inside(*s).saved.pop_back();
  EXPECT_FALSE(inside(*s).changeItem(2, true));
  EXPECT_FALSE(inside(*s).changeItem(1, false));
  EXPECT_TRUE(s->Inventory().empty());
  s->MoveItemToEnd(1);
  s->DiscardItem(1);
  EXPECT_FALSE(s->BuyItem(2, 0));
  EXPECT_FALSE(s->SellItem(1, 10));
  EXPECT_FALSE(s->hasItem(1));
}

TEST(Shop, BuyAndSell) {
  struct Case {
    const char* name;
    bool buy;
    std::uint32_t money, price;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> start;
    bool want;
    std::uint32_t moneyAfter;
  };
  // A sale pays half the price rounded down but at least 1: 9 gives 4, 3 gives 1, and 1 gives 1
  // instead of 0. At 4000000000 the half is 2000000000, and with 999990 in hand the sum is cut to
  // the limit of 999999. A refused trade leaves the money as it was.
  const Case cases[] = {
      {"buy", true, 100, 60, {}, true, 40},
      {"buy with exactly the price", true, 60, 60, {}, true, 0},
      {"buy without the money", true, 59, 60, {}, false, 59},
      {"buy onto a full stack keeps the money", true, 100, 60, {{5, 99}}, false, 100},
      {"sell at 9 pays 4", false, 10, 9, {{5, 1}}, true, 14},
      {"sell at 3 pays 1", false, 10, 3, {{5, 1}}, true, 11},
      {"sell at 1 pays 1", false, 10, 1, {{5, 1}}, true, 11},
      {"sell at 0 is refused", false, 10, 0, {{5, 1}}, false, 10},
      {"sell what is not held", false, 10, 9, {}, false, 10},
      {"sell up to the cap", false, 999990, 4000000000u, {{5, 1}}, true, 999999},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    KelmoSave save;
    save.place.money = tc.money;
    save.inventory = tc.start;
    auto s = loadSave(save);
    ASSERT_TRUE(s);
    bool got = tc.buy ? s->BuyItem(5, tc.price) : s->SellItem(5, tc.price);
    EXPECT_EQ(got, tc.want);
    EXPECT_EQ(s->Money, tc.moneyAfter);
    EXPECT_EQ(inside(*s).saved[savedTransaction], tc.want ? 1 : 0);
  }
}

TEST(HasItem, WithAndWithoutTheRuntimeQuirk) {
  KelmoSave save;
  save.place.party = {0};
  save.members[0].equip = {30, 255, 255, 255, 255};  // worn by a party member only
  save.members[5].equip = {255, 0, 255, 255, 255};   // member record 5 wears item 0
  save.inventory = {{40, 2}};
  // The quirk's test of item 20 reads ITEM.DAT bytes 1624 to 1628 and holds when one of them is 0.
  base::Bytes itemBytes(itemFileBytes, 1);
  // The other bytes are 1, so this 0 alone makes the test of item 20 hold; setting it back to 1 at
  // the end turns the answer to false.
  itemBytes[1626] = 0;
  auto view = workOf({}, itemBytes);
  struct Case {
    int id;
    bool plain, quirk;
  };
  // With the quirk on, id 30 stops counting because it is only worn, while id 5 starts to count
  // through the 0 in the equipment of member record 5. Id 40 lies in the inventory and counts both
  // ways, id 41 neither way.
  const Case cases[] = {{40, true, true},  {30, true, false},  {5, false, true},
                        {20, false, true}, {255, false, true}, {41, false, false}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.id);
    // Loaded anew for each id, because the quirk is switched on halfway through and must be off
    // again for the next plain check.
    auto s = loadSave(save, view);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->hasItem(tc.id), tc.plain);
    inside(*s).quirks.ignoresEquipment = true;
    EXPECT_EQ(s->hasItem(tc.id), tc.quirk);
  }
  itemBytes[1626] = 1;
  auto s = loadSave(save, workOf({}, itemBytes));
  inside(*s).quirks.ignoresEquipment = true;
  EXPECT_FALSE(s->hasItem(20));
}

}  // namespace
}  // namespace kelmo
