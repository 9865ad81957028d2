/*
 * Checks how a party member's level, stats, spells and battle figures follow from the 80-byte
 * record, the definition and the worn items. The first tests hand plain bytes to the functions of
 * members.h and read the results at the record offsets. The later ones load a built save into a
 * scenario, reach its members through inside() and look at the saved image. Many expected figures
 * rest on the fixtures' default values, so a changed default moves numbers here too.
 */
#include "internal/kelmo/members.h"

#include <gtest/gtest.h>

#include "internal/kelmo/party_file.h"
#include "internal/kelmo/party_fixture.h"
#include "internal/kelmo/scenario_probe.h"

namespace kelmo {
namespace {

using testkit::KelmoDefinition;
using testkit::KelmoItem;
using testkit::KelmoItemFile;
using testkit::KelmoPlayerFile;
using testkit::KelmoRecord;
using testkit::KelmoSave;

// The bytes are returned by value, so a view of them lasts only until the end of the calling
// statement. Pass the result straight on; a view kept in a variable would dangle.
base::Bytes definition(const KelmoDefinition& d) { return d.Bytes(); }

TEST(ExperienceThreshold, Formula) {
  struct Case {
    std::uint8_t factor, slope, offset;
    int level;
    std::uint32_t want;
  };
  const Case cases[] = {
      {0, 10, 0, 2, 5},
      {0, 10, 0, 3, 15},
      {0, 10, 0, 10, 725},
      {0, 10, 7, 2, 12},
      // t = 4, curve 1: (300 + 2 * 4 + 500) / 100 = 8.
      {3, 12, 0, 2, 8},
      // Levels above 99 count as 99.
      {0, 10, 0, 99, 4511920},
      {0, 10, 0, 100, 4511920},
      {0, 10, 0, 255, 4511920},
      // A slope below 10 at a high level turns negative: a threshold that is never reached.
      {0, 0, 0, 99, static_cast<std::uint32_t>(-4602158ll)},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.level);
    KelmoDefinition d;
    d.xpFactor = tc.factor;
    d.xpSlope = tc.slope;
    d.xpOffset = tc.offset;
    // The result is unsigned, so a negative threshold comes out huge: -4602158 becomes 4290365138,
    // far above experienceLimit.
    EXPECT_EQ(experienceThreshold(definition(d), tc.level), tc.want);
  }
}

// The two parts of the growth are cut to whole numbers before they are added: at level 12, 15 * 2
// / 20 gives 1 and 15 * 9 / 10 gives 13, so 14, where 1.5 + 13.5 would give 15.
TEST(UpdatePartyStats, GrowthAndCaps) {
  struct Case {
    int level, breakLevel;
    std::uint16_t base, growth;
    int wantAttack;
  };
  const Case cases[] = {
      {10, 10, 0, 15, 13},  // 9 * 15 / 10
      {12, 10, 0, 15, 14},  // 15 * 2 / 20 + 15 * 9 / 10
      {1, 10, 20, 15, 20},  // no growth at level 1
      {99, 10, 900, 200, 999},
      // Level 0 grows by -g/10; a figure below 0 stops at 0 instead of wrapping.
      {0, 10, 5, 100, 0},
      {0, 10, 50, 100, 40},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.level);
    KelmoDefinition d;
    d.breakLevel = static_cast<std::uint8_t>(tc.breakLevel);
    d.base = {9000, 10, tc.base, 0, 0, 0};
    d.growth = {2000, 0, tc.growth, 0, 0, 0};
    KelmoRecord r;
    r.level = static_cast<std::uint8_t>(tc.level);
    base::Bytes record = r.Bytes();
    updatePartyStats(record, definition(d), {});
    EXPECT_EQ(base::U16(record, recordBaseStats), tc.wantAttack);
    EXPECT_EQ(base::U16(record, recordStats), tc.wantAttack);
    EXPECT_LE(base::U16(record, recordMaxHP), 9999);
    EXPECT_EQ(base::U16(record, recordHP), 10);  // HP itself is not changed
  }
  KelmoDefinition d;
  d.base = {9000, 998, 0, 0, 0, 0};
  d.growth = {5000, 500, 0, 0, 0, 0};
  KelmoRecord r;
  r.level = 50;
  base::Bytes record = r.Bytes();
  updatePartyStats(record, definition(d), {});
  EXPECT_EQ(base::U16(record, recordMaxHP), 9999);
  EXPECT_EQ(base::U16(record, recordMaxMP), 999);
}

// The sums before clamping are 40 + 12 = 52, 20 - 30 = -10, 3 - 5 = -2 and 500 + 999 + 1 = 1500.
TEST(UpdateEquipmentStats, BonusesAreClamped) {
  std::vector<Item> items(256);
  items[1].bonuses = {12, -30, 0, 999};
  items[2].bonuses = {0, 0, -5, 1};
  items[255].bonuses = {100, 100, 100, 100};  // never counted: 255 is no piece
  KelmoRecord r;
  r.base = {40, 20, 3, 500};
  r.equip = {1, 2, 255, 255, 255};
  base::Bytes record = r.Bytes();
  updateEquipmentStats(record, items);
  EXPECT_EQ(base::U16(record, recordStats), 52);
  EXPECT_EQ(base::U16(record, recordStats + 2), 0);
  EXPECT_EQ(base::U16(record, recordStats + 4), 0);
  EXPECT_EQ(base::U16(record, recordStats + 6), 999);
  // A short item list counts the ids it lacks as items without bonuses.
  updateEquipmentStats(record, std::span<const Item>(items).first(2));
  EXPECT_EQ(base::U16(record, recordStats), 52);
  EXPECT_EQ(base::U16(record, recordStats + 2), 0);
  EXPECT_EQ(base::U16(record, recordStats + 6), 999);
}

// The thresholds of levels 2 to 5 are 5, 15, 35 and 70 here. Experience 50 therefore takes level 1
// to level 4 in one call, leaves 70 as the next threshold and learns the spells of levels 2, 3 and
// 4 on the way.
TEST(UpdateExperience, LevelsAndSpells) {
  KelmoDefinition d;
  d.maxLevel = 10;
  d.learnLevels[0] = 2;
  d.learnSpells[0] = 7;
  d.learnLevels[3] = 4;
  d.learnSpells[3] = 9;
  d.learnLevels[5] = 3;
  d.learnSpells[5] = 7;  // the same spell listed again
  d.learnLevels[6] = 20;
  d.learnSpells[6] = 8;  // never reached
  struct Case {
    const char* name;
    std::uint8_t level;
    std::uint32_t xp;
    bool listedSlot;
    int wantLevel;
    std::uint32_t wantNext;
    std::vector<std::pair<int, int>> spells;  // slot, spell
  };
  const Case cases[] = {
      {"below the next level", 1, 4, false, 1, 5, {}},
      {"several levels at once", 1, 50, false, 4, 70, {{0, 7}, {3, 9}, {5, 7}}},
      {"listed slot", 1, 50, true, 4, 70, {{0, 7}, {3, 9}}},
      {"level 0 rises with no experience", 0, 0, false, 1, 5, {}},
      {"at the maximum level", 10, 999999, false, 10, 0, {}},
      {"above the maximum level", 12, 0, false, 12, 0, {}},
      {"up to the maximum", 1, 9999999, false, 10, 0, {{0, 7}, {3, 9}, {5, 7}}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    KelmoRecord r;
    r.level = tc.level;
    base::Bytes record = r.Bytes();
    buildQuirks quirks;
    // Without this quirk both slots that list spell 7 receive it, 0 and 5; with it only slot 0
    // does.
    quirks.learnsListedSlot = tc.listedSlot;
    updateExperience(record, definition(d), {}, tc.xp, quirks);
    EXPECT_EQ(record[recordLevel], tc.wantLevel);
    EXPECT_EQ(base::U32(record, recordXP), tc.xp);
    // 0 stands for no next level. Level 12 is already above the maximum of 10 and is not brought
    // down.
    EXPECT_EQ(base::U32(record, recordNextXP), tc.wantNext);
    std::vector<std::pair<int, int>> spells;
    for (int i = 0; i < 30; i++) {
      // 255 marks an empty slot. The slot number is compared too, because a spell belongs in the
      // slot that lists it, not in the first free one.
      if (record[recordSpells + i] != 255) spells.emplace_back(i, record[recordSpells + i]);
    }
    EXPECT_EQ(spells, tc.spells);
  }
}

// Experience 5 reaches level 2, where the maxima are 100 + 100 / 10 = 110 and 20 + 10 / 10 = 21.
// Each of the other cases takes away one condition for healing: the option, the rise in level, the
// alive flag, or HP above 0.
TEST(RaiseExperience, HealsOnLevelUpOnlyWhenAsked) {
  KelmoPlayerFile file;
  file.members[0].breakLevel = 99;
  file.members[0].base = {100, 20, 0, 0, 0, 0};
  file.members[0].growth = {100, 10, 0, 0, 0, 0};
  struct Case {
    bool heal;
    std::uint32_t xp;
    bool alive;
    std::uint16_t hp;
    int wantHP, wantMP;
  };
  const Case cases[] = {
      {true, 5, true, 3, 110, 21}, {false, 5, true, 3, 3, 0}, {true, 4, true, 3, 3, 0},
      {true, 5, false, 3, 3, 0},   {true, 5, true, 0, 0, 0},
  };
  for (const Case& tc : cases) {
    KelmoSave save;
    save.members[0].hp = tc.hp;
    save.members[0].mp = 0;
    save.members[0].alive = tc.alive;
    auto s = loadSave(save);
    s->HealOnLevelUp(tc.heal);
    base::Bytes player = file.Bytes();
    inside(*s).raiseExperience(inside(*s).memberRecord(0), memberDefinition(player, 0),
                               std::span<const Item>{}, tc.xp);
    EXPECT_EQ(base::U16(inside(*s).memberRecord(0), recordHP), tc.wantHP);
    EXPECT_EQ(base::U16(inside(*s).memberRecord(0), recordMP), tc.wantMP);
  }
}

// A restore adds 999 to HP and MP, up to the maxima. A member at 0 HP ends one point higher, at
// 1000, while MP 3 becomes 1002.
TEST(RestoreMembers, OneOrTheParty) {
  KelmoSave save;
  save.place.party = {2, 0};
  for (auto& m : save.members) {
    m.alive = false;
    m.hp = 0;
    m.maxHP = 5000;
    m.mp = 3;
    m.maxMP = 2000;
    m.conditions = {1, 1, 1, 1, 1, 1};
  }
  save.members[0].hp = 4500;
  auto s = loadSave(save);
  inside(*s).restoreMembers(2);
  auto r = inside(*s).memberRecord(2);
  EXPECT_EQ(r[recordAlive], 1);
  EXPECT_EQ(base::U16(r, recordHP), 1000);
  EXPECT_EQ(base::U16(r, recordMP), 1002);
  // Bytes 2 to 7 hold the six conditions; the first and the last are cleared and the four between
  // them stay.
  EXPECT_EQ(std::vector<int>(r.begin() + 2, r.begin() + 8), (std::vector<int>{0, 1, 1, 1, 1, 0}));
  EXPECT_EQ(base::U16(inside(*s).memberRecord(0), recordHP), 4500);

  // 13 selects the whole party, members 2 and 0. Member 0 would have 4500 + 999 = 5499 and stops
  // at 5000; member 2, no longer at 0, gets 1000 + 999 = 1999.
  inside(*s).restoreMembers(13);
  EXPECT_EQ(base::U16(inside(*s).memberRecord(0), recordHP), 5000);
  EXPECT_EQ(base::U16(inside(*s).memberRecord(2), recordHP), 1999);
  EXPECT_EQ(base::U16(inside(*s).memberRecord(2), recordMP), 2000);
  EXPECT_EQ(base::U16(inside(*s).memberRecord(1), recordHP), 0);  // not in the party

  const base::Bytes before = inside(*s).saved;
  inside(*s).restoreMembers(12);
  inside(*s).restoreMembers(200);
  EXPECT_EQ(inside(*s).saved, before);
}

// SetAssets() does the work, since it brings the definitions and items. The level falls from 30 to
// the maximum of 20 and the derived figures are worked out from that, while experience and HP keep
// their saved values.
TEST(RecomputeMembers, BringsRecordsUpToDateWhenTheWorkIsOpened) {
  KelmoPlayerFile file;
  KelmoDefinition& d = file.members[1];
  d.maxLevel = 20;
  d.breakLevel = 99;
  d.base = {50, 5, 10, 10, 10, 10};
  d.growth = {10, 10, 10, 10, 10, 10};
  d.learnSpells[0] = 4;
  d.learnSpells[1] = 5;
  KelmoItemFile items;
  items.items[7] = KelmoItem{.name = "剣", .kind = 1, .bonuses = {5, 0, 0, 0}};
  KelmoSave save;
  KelmoRecord& r = save.members[1];
  r.level = 30;
  r.xp = 123;
  r.hp = 77;
  r.equip = {7, 255, 255, 255, 255};
  r.spells[0] = 4;  // listed in its slot: kept
  r.spells[1] = 4;  // not the spell of slot 1: erased
  r.spells[2] = 9;  // slot 2 lists nothing
  save.members[2].level = 3;
  save.members[2].spells[0] = 255;

  base::MemoryView saves;
  saves.Add("SAVE1.DAT", save.Bytes());
  auto loaded = LoadScenario(saves, "SAVE1.DAT");
  ASSERT_TRUE(loaded.has_value());
  auto& s = *loaded;
  s->SetAssets(workOf(file.Bytes(), items.Bytes()));
  auto m = inside(*s).memberRecord(1);
  EXPECT_EQ(m[recordLevel], 20);
  EXPECT_EQ(base::U32(m, recordNextXP), 0u);
  EXPECT_EQ(base::U32(m, recordXP), 123u);
  // HP stays at 77 even though the new maximum is 69.
  EXPECT_EQ(base::U16(m, recordHP), 77);
  EXPECT_EQ(base::U16(m, recordMaxHP), 69);  // 50 + 19 * 10 / 10
  EXPECT_EQ(base::U16(m, recordBaseStats), 29);
  EXPECT_EQ(base::U16(m, recordStats), 34);
  EXPECT_EQ(m[recordSpells], 4);
  EXPECT_EQ(m[recordSpells + 1], 255);
  EXPECT_EQ(m[recordSpells + 2], 255);
  EXPECT_EQ(base::U32(inside(*s).memberRecord(2), recordNextXP), 35u);  // the threshold of level 4

  // Without the item file nothing changes.
  auto again = LoadScenario(saves, "SAVE1.DAT");
  ASSERT_TRUE(again.has_value());
  const base::Bytes before = inside(*(*again)).saved;
  (*again)->SetAssets(workOf(file.Bytes(), {}));
  EXPECT_EQ(inside(*(*again)).saved, before);
}

// The name comes from the player file and the figures from the record. Attack to speed are taken
// from the stats with equipment, 11 to 14, not from the base stats 1 to 4.
TEST(LoadParty, FightersAndErrors) {
  KelmoPlayerFile file;
  file.members[3].name = "\x83\x4e\x83\x89\x83\x43\x83\x68";  // クライド in Shift_JIS
  KelmoSave save;
  save.place.party = {3};
  KelmoRecord& r = save.members[3];
  r.level = 7;
  r.hp = 40;
  r.maxHP = 50;
  r.mp = 6;
  r.maxMP = 9;
  r.base = {1, 2, 3, 4};
  r.stats = {11, 12, 13, 14};
  r.conditions = {1, 0, 0, 0, 1, 0};
  auto s = loadSave(save);
  auto party = s->LoadParty(*workOf(file.Bytes(), {}));
  ASSERT_TRUE(party.has_value()) << party.error().Message();
  ASSERT_EQ(party->size(), 1u);
  const Fighter& f = (*party)[0];
  EXPECT_EQ(f.Name, "クライド");
  EXPECT_EQ(f.member, 3);
  EXPECT_EQ(f.Level, 7);
  EXPECT_EQ(f.HP, 40);
  EXPECT_EQ(f.MaxHP, 50);
  EXPECT_EQ(f.MP, 6);
  EXPECT_EQ(f.MaxMP, 9);
  EXPECT_EQ(f.Attack, 11);
  EXPECT_EQ(f.Defense, 12);
  EXPECT_EQ(f.Spirit, 13);
  EXPECT_EQ(f.Speed, 14);
  EXPECT_EQ(f.conditions, (std::array<std::uint8_t, 6>{1, 0, 0, 0, 1, 0}));
  EXPECT_EQ(f.HitChance, 95);
  EXPECT_EQ(f.criticalChance, 5);
  EXPECT_EQ(f.Condition(), sleep);

  // The alive byte overrides the record's HP of 40.
  inside(*s).memberRecord(3)[recordAlive] = 0;
  EXPECT_EQ((*inside(*s).loadParty(file.Bytes()))[0].HP, 0);

  s->Party = {3, 12};
  auto bad = inside(*s).loadParty(file.Bytes());
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Message(), "invalid party member 12");

  // Member 3's record is bytes 240 to 319, which an image of 100 bytes cannot hold, so the save is
  // reported and not the bad member number.
  inside(*s).saved.resize(100);
  auto noImage = inside(*s).loadParty(file.Bytes());
  ASSERT_FALSE(noImage.has_value());
  EXPECT_EQ(noImage.error().Message(), "invalid save data for the party");

  // The absent player file keeps its own error, so a caller can tell it from damaged save data.
  auto noFile = s->LoadParty(base::MemoryView{});
  ASSERT_FALSE(noFile.has_value());
  EXPECT_TRUE(base::Is(noFile.error(), base::ErrNotExist));
}

// Bit c of the cure byte stands for condition c, so 0x21 cures 0 and 5, and 0x40 marks a reviving
// item. On the fallen such an item gives HP, at least 1, and leaves MP and conditions alone; on
// the living it gives no HP but can still cure. An item without 0x40 does nothing for the fallen.
TEST(Fighter, RecoverAndCondition) {
  struct Case {
    const char* name;
    std::int64_t hp;
    std::uint16_t itemHP, itemMP;
    std::uint8_t cure;
    std::array<std::uint8_t, 6> conditions;
    bool applied;
    std::int64_t wantHP, wantMP;
    std::array<std::uint8_t, 6> wantConditions;
  };
  const Case cases[] = {
      {"heal", 10, 30, 0, 0, {}, true, 40, 5, {}},
      {"heal at full HP still applies", 50, 30, 0, 0, {}, true, 50, 5, {}},
      {"restore MP", 10, 0, 30, 0, {}, true, 10, 20, {}},
      {"cure a held condition", 10, 0, 0, 0x21, {1, 0, 0, 0, 0, 1}, true, 10, 5, {0, 0, 0, 0, 0, 0}},
      {"cure a condition not held", 10, 0, 0, 0x02, {1, 0, 0, 0, 0, 0}, false, 10, 5, {1, 0, 0, 0, 0, 0}},
      {"reviving item on the living heals nothing", 10, 30, 0, 0x40, {}, false, 10, 5, {}},
      {"reviving item also curing", 10, 30, 0, 0x41, {1, 0, 0, 0, 0, 0}, true, 10, 5, {}},
      {"revive", 0, 30, 10, 0x41, {1, 0, 0, 0, 0, 0}, true, 30, 5, {1, 0, 0, 0, 0, 0}},
      {"revive with no HP amount", 0, 0, 0, 0x40, {}, true, 1, 5, {}},
      {"revive above the maximum", 0, 999, 0, 0x40, {}, true, 50, 5, {}},
      {"heal the fallen", 0, 30, 10, 0x01, {1, 0, 0, 0, 0, 0}, false, 0, 5, {1, 0, 0, 0, 0, 0}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Fighter f;
    f.HP = tc.hp;
    f.MaxHP = 50;
    f.MP = 5;
    f.MaxMP = 20;
    f.conditions = tc.conditions;
    const Fighter before = f;
    Item item;
    item.hp = tc.itemHP;
    item.mp = tc.itemMP;
    item.cure = tc.cure;
    // True means the item had an effect to apply, not that a figure changed: healing at 50 of 50
    // HP counts.
    EXPECT_EQ(f.recover(item), tc.applied);
    EXPECT_EQ(f.HP, tc.wantHP);
    EXPECT_EQ(f.MP, tc.wantMP);
    EXPECT_EQ(f.conditions, tc.wantConditions);
    std::vector<int> cured;
    for (int c = 0; c < 6; c++) {
      if (tc.conditions[c] && !tc.wantConditions[c]) cured.push_back(c);
    }
    EXPECT_EQ(f.CuredSince(before), cured);
  }
  Fighter f;
  EXPECT_EQ(f.Condition(), deathCondition);
  f.HP = 1;
  EXPECT_EQ(f.Condition(), -1);
  f.conditions = {1, 0, 1, 0, 0, 0};
  EXPECT_EQ(f.Condition(), silence);
  EXPECT_TRUE(f.CanUseSpells());
  f.conditions[paralysis] = 1;
  EXPECT_FALSE(f.CanUseSpells());
}

// Conditions 0 and 5 are written back, while 2, 3 and 4 end with the battle. Condition 1 stays set
// in the record although the fighter does not hold it.
TEST(StoreAfterBattle, BattleConditionsEndWithTheBattle) {
  KelmoSave save;
  save.members[4].conditions = {0, 1, 0, 0, 0, 0};
  save.members[4].hp = 30;
  save.members[4].level = 9;
  auto s = loadSave(save);
  Fighter f;
  f.member = 4;
  f.HP = 0;
  f.MP = 70000;  // wider than the record
  f.conditions = {1, 0, 1, 1, 1, 1};
  const base::Bytes before = inside(*s).saved;
  inside(*s).storeAfterBattle(f);
  auto r = inside(*s).memberRecord(4);
  EXPECT_EQ(r[recordAlive], 0);
  EXPECT_EQ(std::vector<int>(r.begin() + 2, r.begin() + 8), (std::vector<int>{1, 1, 0, 0, 0, 1}));
  EXPECT_EQ(base::U16(r, recordHP), 0);
  // 70000 stops at the 16-bit maximum; keeping just the low 16 bits would store 4464.
  EXPECT_EQ(base::U16(r, recordMP), 65535);
  EXPECT_EQ(r[recordLevel], 9);
  for (size_t i = 0; i < before.size(); i++) {
    // Member 4's record is bytes 4 * 80 = 320 to 399; all others must be untouched.
    if (i >= 320 && i < 400) continue;
    ASSERT_EQ(inside(*s).saved[i], before[i]) << i;
  }
  f.member = 12;
  const base::Bytes kept = inside(*s).saved;
  inside(*s).storeAfterBattle(f);
  inside(*s).storeFighter(f);
  EXPECT_EQ(inside(*s).saved, kept);
}

// The first argument of both calls is a place in the party, not a member number; place 0 is member
// 6 here.
TEST(PartyMemberDetails, FiguresAndEquipmentChange) {
  KelmoSave save;
  save.place.party = {6};
  KelmoRecord& r = save.members[6];
  r.base = {10, 20, 30, 40};
  r.stats = {22, 20, 30, 45};
  r.equip = {1, 255, 255, 255, 3};
  r.spells[4] = 17;
  r.xp = 1234;
  r.nextXP = 2000;
  auto s = loadSave(save);
  PartyMemberDetails d = s->PartyMemberDetails(0);
  EXPECT_EQ(d.Stats, (std::array<int, 4>{22, 20, 30, 45}));
  EXPECT_EQ(d.BaseStats, (std::array<int, 4>{10, 20, 30, 40}));
  EXPECT_EQ(d.Equipment, (std::array<std::uint8_t, 5>{1, 255, 255, 255, 3}));
  EXPECT_EQ(d.Magic[4], 17);
  EXPECT_EQ(d.Magic[5], 255);
  EXPECT_EQ(d.Experience, 1234u);
  EXPECT_EQ(d.NextExperience, 2000u);
  EXPECT_EQ(s->PartyMemberDetails(1), PartyMemberDetails{});

  std::vector<Item> items(256);
  items[1].bonuses = {12, 0, 0, 0};
  items[2].bonuses = {30, -25, 0, 0};
  items[3].bonuses = {0, 0, 0, 5};
  const base::Bytes before = inside(*s).saved;
  // Item 2 in place of item 1 turns 22 into 10 + 30 = 40, a change of 18. The second stat would be
  // 20 - 25 = -5 but stops at 0, so it changes by -20 and not -25.
  EXPECT_EQ(s->EquipmentChange(0, 0, 2, items), (std::array<int, 4>{18, -20, 0, 0}));
  // 255 takes item 3 off, and the last stat falls from 45 back to 40.
  EXPECT_EQ(s->EquipmentChange(0, 4, 255, items), (std::array<int, 4>{0, 0, 0, -5}));
  EXPECT_EQ(inside(*s).saved, before);
  const std::array<int, 4> none{};
  // A bad argument gives four zeros, not an error: a place outside the party, an equipment place
  // past the fifth, an item above 255 or a party entry that names no member.
  EXPECT_EQ(s->EquipmentChange(1, 0, 2, items), none);
  EXPECT_EQ(s->EquipmentChange(-1, 0, 2, items), none);
  EXPECT_EQ(s->EquipmentChange(0, 5, 2, items), none);
  EXPECT_EQ(s->EquipmentChange(0, 0, 256, items), none);
  s->Party = {12};
  EXPECT_EQ(s->EquipmentChange(0, 0, 2, items), none);
}

}  // namespace
}  // namespace kelmo
