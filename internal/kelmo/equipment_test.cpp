/*
 * Tests wearing equipment and using items on the field against a scenario loaded from a built
 * save. Small builders make the items, the save and a party of three in different states, and each
 * test then compares the return value with the saved bytes, because a call can report the right
 * result and still leave the save wrong. The tables pair successes with refusals, and refusals
 * must leave quantities and records unchanged. Items passed to the calls are built by hand, so
 * their ids matter only for the inventory.
 */
#include <gtest/gtest.h>

#include "internal/kelmo/inventory.h"
#include "internal/kelmo/party_fixture.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/spells.h"

namespace kelmo {
namespace {

using testkit::KelmoSave;
using Inventory = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

// Each wearers bit stands for one member: item 1 fits member 0 alone, item 2 members 0 and 1, item
// 3 everyone. Item 9 could be worn by all, but its kind is no equipment.
std::vector<Item> swords() {
  std::vector<Item> items(256);
  items[1].kind = 1;
  items[1].bonuses = {12, 0, 0, 0};
  items[1].wearers = 0x0001;
  items[2].kind = 1;
  items[2].bonuses = {5, 0, 0, 0};
  items[2].wearers = 0x0003;
  items[3].kind = 4;
  items[3].bonuses = {0, 4, 0, 0};
  items[3].wearers = 0xFFFF;
  items[9].kind = 6;
  items[9].wearers = 0xFFFF;
  return items;
}

// Party entry 12 is no member number, which gives the tests an occupied place that must still be
// refused. The stats are saved as 10 even when a piece is worn, so they change only if a call
// works them out again.
KelmoSave swordsman(Inventory inventory, std::uint8_t worn = 255) {
  KelmoSave save;
  save.place.party = {0, 1, 12};
  save.members[0].base = {10, 10, 10, 10};
  save.members[0].stats = {10, 10, 10, 10};
  save.members[0].equip = {worn, 255, 255, 255, 255};
  save.inventory = std::move(inventory);
  return save;
}

TEST(EquipItem, Exchange) {
  Inventory full;
  // Entry 0 is the single item 1, and the other 255 have ids from 100 to 249. Neither item 1 nor
  // item 2 is among those, so only using up entry 0 can make room.
  for (int i = 0; i < 256; i++) full.emplace_back(i < 1 ? 1 : 100 + i % 150, 1);
  struct Case {
    const char* name;
    Inventory inventory;
    std::uint8_t worn;
    int id, target;
    bool want;
    int attack;
    std::vector<StockItem> after;
  };
  // Item 1 adds 12 to a base attack of 10, hence 22. Where the worn piece is chosen again the
  // attack stays 10 and not 15, which shows that success there does not recalculate anything.
  const Case cases[] = {
      {"put on from the inventory", {{1, 1}}, 255, 1, 0, true, 22, {}},
      {"the worn piece goes back", {{1, 2}}, 2, 1, 0, true, 22, {{1, 1}, {2, 1}}},
      {"its stack is full", {{2, 99}, {1, 1}}, 2, 1, 0, false, 10, {{2, 99}, {1, 1}}},
      {"the new piece's entry makes room", full, 2, 1, 0, true, 22, {}},
      {"not held", {{3, 1}}, 2, 1, 0, false, 10, {{3, 1}}},
      {"the piece already worn, another held", {{2, 1}}, 2, 2, 0, true, 10, {{2, 1}}},
      {"the piece already worn, none held", {}, 2, 2, 0, false, 10, {}},
      {"may not wear it", {{1, 1}}, 255, 1, 1, false, 10, {{1, 1}}},
      {"no equipment", {{9, 1}}, 255, 9, 0, false, 10, {{9, 1}}},
      {"a party entry of 12", {{3, 1}}, 255, 3, 2, false, 10, {{3, 1}}},
      {"outside the party", {{3, 1}}, 255, 3, 3, false, 10, {{3, 1}}},
      {"id 255", {{3, 1}}, 255, 255, 0, false, 10, {{3, 1}}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto s = loadSave(swordsman(tc.inventory, tc.worn));
    const base::Bytes before = inside(*s).saved;
    EXPECT_EQ(s->EquipItem(tc.id, swords(), tc.target), tc.want);
    EXPECT_EQ(base::U16(inside(*s).memberRecord(0), recordStats), tc.attack);
    // The expected list is left blank for the full inventory, so just the two quantities that
    // matter are compared.
    if (tc.inventory.size() == 256) {
      EXPECT_EQ(inside(*s).itemQuantity(1), 0);
      EXPECT_EQ(inside(*s).itemQuantity(2), 1);
    } else {
      EXPECT_EQ(s->Inventory(), tc.after);
    }
    if (!tc.want) {
      // A refused exchange leaves every byte of the image as it was, the inventory's order included.
      EXPECT_EQ(inside(*s).saved, before);
    }
  }
}

TEST(EquipItem, CanEquip) {
  auto s = loadSave(swordsman({}));
  auto items = swords();
  EXPECT_TRUE(s->CanEquipItem(items[1], 0));
  EXPECT_FALSE(s->CanEquipItem(items[1], 1));
  EXPECT_TRUE(s->CanEquipItem(items[2], 1));
  // Item 3 has all 16 wearer bits set, bit 12 too, so only the check of the member number can
  // refuse this.
  EXPECT_FALSE(s->CanEquipItem(items[3], 2));
  EXPECT_FALSE(s->CanEquipItem(items[3], -1));
  EXPECT_FALSE(s->CanEquipItem(items[9], 0));
}

TEST(RemoveEquipment, Refusals) {
  Inventory full;
  // No id here is 1, so the removed piece finds neither a stack to join nor a free entry.
  for (int i = 0; i < 256; i++) full.emplace_back(100 + i % 150, 1);
  struct Case {
    const char* name;
    Inventory inventory;
    int target, slot;
    bool want;
  };
  const Case cases[] = {
      {"into the inventory", {{5, 1}}, 0, 0, true},
      {"an empty slot", {}, 0, 1, false},
      {"slot 5", {}, 0, 5, false},
      {"no room", full, 0, 0, false},
      {"outside the party", {}, 5, 0, false},
      {"a party entry of 12", {}, 2, 0, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    auto s = loadSave(swordsman(tc.inventory, 1));
    // The attack is set to what wearing item 1 would give, 10 + 12. Otherwise it would be 10
    // before and after, and a missing recalculation would go unnoticed.
    inside(*s).memberRecord(0)[recordStats] = 22;
    const base::Bytes before = inside(*s).saved;
    EXPECT_EQ(s->RemoveEquipment(tc.target, tc.slot, swords()), tc.want);
    if (tc.want) {
      EXPECT_EQ(inside(*s).memberRecord(0)[recordEquip], 255);
      EXPECT_EQ(base::U16(inside(*s).memberRecord(0), recordStats), 10);
      EXPECT_EQ(s->Inventory(), (std::vector<StockItem>{{5, 1}, {1, 1}}));
    } else {
      EXPECT_EQ(inside(*s).saved, before);
    }
  }
}

// Member 0 is hurt, member 1 is down, and member 2 is hurt with poison and darkness. The fighters
// are loaded from the scenario's own save, so the tests can compare both sides after a call.
struct FieldParty {
  std::unique_ptr<Scenario> s;
  std::vector<Fighter> party;
  explicit FieldParty(Inventory inventory) {
    KelmoSave save;
    save.place.party = {0, 1, 2};
    for (auto& m : save.members) {
      m.hp = 80;
      m.maxHP = 100;
      m.mp = 10;
      m.maxMP = 999;
    }
    save.members[1].hp = 0;
    save.members[1].alive = false;
    save.members[2].conditions = {1, 1, 0, 0, 0, 0};
    save.inventory = std::move(inventory);
    s = loadSave(save);
    party = *inside(*s).loadParty(testkit::KelmoPlayerFile{}.Bytes());
  }
};

Item recovery(std::uint8_t kind, int hp, int mp, std::uint8_t cure, bool consumable = true) {
  Item item;
  item.kind = kind;
  item.hp = hp;
  item.mp = mp;
  item.cure = cure;
  item.consumable = consumable;
  return item;
}

TEST(UseFieldRecovery, Outcomes) {
  struct Case {
    const char* name;
    Item item;
    int target;
    bool want;
    std::vector<FieldSpellRecovery> list;
    int quantityAfter;
    std::array<std::int64_t, 3> hp;
  };
  // The results list target, HP offered, MP offered, revived and conditions cured. Cure bit 0x01
  // is poison, 0x02 darkness and 0x40 revival.
  const Case cases[] = {
      {"the amount offered, not the points gained",
       recovery(6, 500, 0, 0),
       0,
       true,
       {{0, 500, 0, false, {}}},
       2,
       {100, 0, 80}},
      {"large amounts are reported capped",
       recovery(6, 20000, 5000, 0),
       0,
       true,
       {{0, 9999, 999, false, {}}},
       2,
       {100, 0, 80}},
      {"revival with no HP amount", recovery(6, 0, 0, 0x40), 1, true, {{1, 0, 0, true, {}}}, 2, {80, 1, 80}},
      {"a reviving item on the living reports no heal",
       recovery(6, 50, 0, 0x41),
       2,
       true,
       {{2, 0, 0, false, {poison}}},
       2,
       {80, 0, 80}},
      {"party potion",
       recovery(7, 10, 0, 0x03),
       0,
       true,
       {{0, 10, 0, false, {}}, {2, 10, 0, false, {poison, darkness}}},
       2,
       {90, 0, 90}},
      {"party cure with nobody to cure", recovery(7, 0, 0, 0x20), 0, false, {}, 3, {80, 0, 80}},
      {"not consumable", recovery(6, 5, 0, 0, false), 0, true, {{0, 5, 0, false, {}}}, 3, {85, 0, 80}},
      {"no target", recovery(6, 5, 0, 0), 3, false, {}, 3, {80, 0, 80}},
      {"not a recovery item", recovery(8, 5, 0, 0), 0, false, {}, 3, {80, 0, 80}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    FieldParty f({{7, 3}});
    auto [list, took] = f.s->UseFieldRecovery(7, tc.item, f.party, tc.target);
    EXPECT_EQ(took, tc.want);
    EXPECT_EQ(list, tc.list);
    EXPECT_EQ(inside(*f.s).itemQuantity(7), tc.quantityAfter);
    for (int i = 0; i < 3; i++) {
      EXPECT_EQ(f.party[i].HP, tc.hp[i]) << i;
      // The saved record must agree with the fighter, since the call updates both.
      EXPECT_EQ(base::U16(inside(*f.s).memberRecord(i), recordHP), tc.hp[i]) << i;
    }
  }
  // With none held the call must stop before it touches the fighter, so the HP is checked as well.
  FieldParty f({});
  EXPECT_FALSE(f.s->UseFieldRecovery(7, recovery(6, 5, 0, 0), f.party, 0).second);
  EXPECT_EQ(f.party[0].HP, 80);
}

TEST(UseSpellItem, SpendsOnlyWhenTheSpellTakesEffect) {
  FieldSpell cure;
  // Spell flags use other bits than an item's cure byte: 0x20 here cures poison, but as an item's
  // cure it helps nobody in this party.
  cure.flags = {0x20, 0, 0};
  Item wand;
  wand.kind = 8;
  wand.consumable = true;
  FieldParty f({{7, 2}});
  ScriptedDraws none(*f.s);
  // Member 0 has no poison, so the spell does nothing and the wand is kept.
  EXPECT_FALSE(f.s->UseSpellItem(7, wand, cure, f.party, 0).second);
  EXPECT_EQ(inside(*f.s).itemQuantity(7), 2);
  auto [list, took] = f.s->UseSpellItem(7, wand, cure, f.party, 2);
  EXPECT_TRUE(took);
  EXPECT_EQ(list, (std::vector<FieldSpellRecovery>{{2, 0, 0, false, {poison}}}));
  EXPECT_EQ(inside(*f.s).itemQuantity(7), 1);
  EXPECT_EQ(inside(*f.s).memberRecord(2)[recordPoison], 0);
  EXPECT_FALSE(f.s->UseSpellItem(8, wand, cure, f.party, 2).second);  // not held
  std::vector<Fighter> nobody;
  EXPECT_FALSE(f.s->UseSpellItem(7, wand, cure, nobody, 0).second);
  // Kind 9 teaches a spell instead of casting one, so the same call is refused although a wand is
  // still held.
  wand.kind = 9;
  EXPECT_FALSE(f.s->UseSpellItem(7, wand, cure, f.party, 2).second);
}

TEST(LearnFromItem, Results) {
  testkit::KelmoPlayerFile player;
  player.members[0].learnSpells[2] = 40;
  // The spell is listed twice, in slots 2 and 6, to show that the first place is used.
  player.members[0].learnSpells[6] = 40;
  auto work = workOf(player.Bytes(), {});
  Item book;
  book.kind = 9;
  book.spell = 40;
  book.consumable = true;
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> held;  // slot, spell
    int index;
    LearnResult want;
    int slotAfter;  // the slot that holds 40 after
    int quantityAfter;
  };
  // The walk meets slot 1 before the listed slot 2 and finds the spell known, but it reaches slot
  // 2 before a copy in slot 9 and writes it again. Only the learned cases use up the book.
  const Case cases[] = {
      {"learned into the first listed slot", {}, 0, SpellLearned, 2, 0},
      {"held in an earlier slot", {{1, 40}}, 0, SpellKnown, 1, 1},
      {"held only in a later slot is learned again", {{9, 40}}, 0, SpellLearned, 2, 0},
      {"not listed for the member", {}, 1, SpellUnfit, -1, 1},
      {"outside the party", {}, 5, SpellUnfit, -1, 1},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    KelmoSave save;
    save.place.party = {0, 1};
    for (auto [slot, spell] : tc.held) save.members[0].spells[slot] = static_cast<std::uint8_t>(spell);
    save.inventory = {{4, 1}};
    auto s = loadSave(save);
    auto [result, status] = s->LearnFromItem(*work, 4, book, tc.index);
    EXPECT_TRUE(status.ok());
    EXPECT_EQ(result, tc.want);
    auto r = inside(*s).memberRecord(0);
    // Only the first slot holding the spell counts, because learning it again leaves a second copy
    // in slot 9.
    int first = -1;
    for (int i = 0; i < 30 && first < 0; i++) {
      if (r[recordSpells + i] == 40) first = i;
    }
    EXPECT_EQ(first, tc.slotAfter);
    EXPECT_EQ(inside(*s).itemQuantity(4), tc.quantityAfter);
  }
  KelmoSave save;
  save.inventory = {{4, 1}};
  auto s = loadSave(save);
  // With no player file the result is SpellUnfit again, but here the status carries the error that
  // sets it apart from a refusal.
  auto [result, status] = s->LearnFromItem(base::MemoryView{}, 4, book, 0);
  EXPECT_EQ(result, SpellUnfit);
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(base::Is(status.error(), base::ErrNotExist));
  EXPECT_EQ(s->LearnFromItem(*work, 5, book, 0).first, SpellUnfit);  // not held
}

TEST(SetSwitchFromItem, Flags) {
  KelmoSave save;
  save.inventory = {{4, 1}};
  auto s = loadSave(save);
  Item key;
  key.kind = 10;
  // Switches run from 0 to 999, so 1000 is the first one refused.
  key.flag = 1000;
  EXPECT_FALSE(s->SetSwitchFromItem(4, key));
  key.flag = 999;
  key.consumable = false;
  EXPECT_FALSE(s->SetSwitchFromItem(5, key));
  EXPECT_TRUE(s->SetSwitchFromItem(4, key));
  EXPECT_TRUE(inside(*s).Flags[999]);
  // A key that is not consumable sets its switch and stays in the inventory.
  EXPECT_EQ(inside(*s).itemQuantity(4), 1);
  key.consumable = true;
  key.flag = 3;
  EXPECT_TRUE(s->SetSwitchFromItem(4, key));
  EXPECT_EQ(inside(*s).itemQuantity(4), 0);
  key.kind = 6;
  EXPECT_FALSE(s->SetSwitchFromItem(4, key));
}

}  // namespace
}  // namespace kelmo
