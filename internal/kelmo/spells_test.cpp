/*
 * Checks spells from the bytes of the data file up to their effect on a party and its save record.
 * The loading tests build a file in memory and decode it with loadSpells(); the strength tests
 * script the random draws, so that each result can be worked out by hand. The casting tests start
 * from a FieldCast and compare both copies of a member's state, the Fighter in the party and the
 * record in the save, because a cast has to change the two together.
 */
#include "internal/kelmo/spells.h"

#include <gtest/gtest.h>

#include "internal/kelmo/party_fixture.h"
#include "internal/kelmo/scenario_probe.h"

namespace kelmo {
namespace {

using testkit::KelmoSave;
using testkit::KelmoSpell;
using testkit::KelmoSpellFile;

// Serves the built file from memory under the path the loader asks for. A load failure is reported
// here, and an empty list is returned.
std::vector<FieldSpell> spellsOf(const KelmoSpellFile& file) {
  base::MemoryView view;
  view.Add(spellFile, file.Bytes());
  auto spells = loadSpells(view);
  EXPECT_TRUE(spells.has_value()) << spells.error().Message();
  return spells.has_value() ? *spells : std::vector<FieldSpell>{};
}

// Uses slot 1 rather than 0, so the record offset of 80 bytes takes part in the decoding.
FieldSpell spellOf(const KelmoSpell& spell) {
  KelmoSpellFile file;
  file.spells[1] = spell;
  return spellsOf(file)[1];
}

TEST(LoadSpells, Fields) {
  // Nearly every field has a value of its own, so a swapped offset shows up. The flag 321 needs
  // both bytes of its field (1 * 256 + 65), and so does the base of 300.
  KelmoSpell fire{.name = "ファイア",
                  .target = 2,
                  .flag = 321,
                  .attributes = {0x81, 0x02, 0x04},
                  .base = 300,
                  .attack = 15,
                  .spirit = 5,
                  .spread = 12,
                  .hit = 90,
                  .cost = 4,
                  .flashSwitch = 1,
                  .flash = {0x1F, 0x03, 0x10},
                  .failure = 1,
                  .sound = 5,
                  .message = "は炎を放った！"};
  FieldSpell s = spellOf(fire);
  EXPECT_EQ(s.Name, "ファイア");
  EXPECT_EQ(s.Message, "は炎を放った！");
  EXPECT_EQ(s.MPCost, 4);
  EXPECT_EQ(s.target, 2);
  EXPECT_TRUE(s.TargetsEnemy());
  EXPECT_FALSE(s.TargetsEnemies());
  EXPECT_EQ(s.flag, 321);
  EXPECT_EQ(s.effect, 0x81);
  EXPECT_EQ(s.flags, (std::array<std::uint8_t, 3>{0x81, 0x02, 0x04}));
  EXPECT_EQ(s.base, 300);
  EXPECT_EQ(s.attack, 15);
  EXPECT_EQ(s.spirit, 5);
  EXPECT_EQ(s.spread, 12);
  EXPECT_EQ(s.hit, 90);
  EXPECT_EQ(s.failure, 1);
  // The stored 5 is raised by 10 on loading.
  EXPECT_EQ(s.Sound(), 15);
  // Only the low four bits of a channel count, times 17: 0x1F gives 255, 0x03 gives 51 and 0x10
  // gives 0.
  EXPECT_EQ(s.Flash(), (::base::Color{255, 51, 0, 255}));

  KelmoSpell dark = fire;
  // With the switch off the colour bytes have to be ignored, although they are still set in the
  // record.
  dark.flashSwitch = 0;
  EXPECT_EQ(spellOf(dark).Flash(), (::base::Color{0, 0, 0, 0}));
}

TEST(LoadSpells, AttributeBits) {
  struct Case {
    std::array<std::uint8_t, 3> bytes;
    int bit;
  };
  // Bits count from the top of each byte and run on into the next: the four stats end at 0x04 of
  // the second byte, and the six elements start at 0x02 there and end at 0x10 of the third.
  const Case cases[] = {{{0x80, 0, 0}, spellHeals},         {{0x40, 0, 0}, spellDrainsMind},
                        {{0x20, 0, 0}, spellCondition + 0}, {{0x01, 0, 0}, spellCondition + 5},
                        {{0, 0x80, 0}, spellDeath},         {{0, 0x40, 0}, spellAbsorbs},
                        {{0, 0x20, 0}, spellStat + 0},      {{0, 0x04, 0}, spellStat + 3},
                        {{0, 0x02, 0}, spellElement + 0},   {{0, 0x01, 0}, spellElement + 1},
                        {{0, 0, 0x80}, spellElement + 2},   {{0, 0, 0x10}, spellElement + 5},
                        {{0, 0, 0x08}, spellSacrifice},     {{0, 0, 0x04}, spellPiercing}};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.bit);
    FieldSpell s = spellOf(KelmoSpell{.name = "x", .attributes = tc.bytes});
    // Tries all 24 positions, so a bit that answers for a neighbour fails as well.
    for (int n = 0; n < 24; n++) EXPECT_EQ(s.hasAttribute(n), n == tc.bit) << n;
    EXPECT_EQ(s.revives, tc.bit == spellDeath);
  }
}

TEST(LoadSpells, Errors) {
  base::MemoryView view;
  // One byte short of 256 * 80 = 20480.
  view.Add(spellFile, base::Bytes(20479));
  auto bad = loadSpells(view);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Message(), "DAT_RPG/MAGIC.DAT: unsupported size 20479");
  auto missing = LoadSpells(base::MemoryView{});
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(base::Is(missing.error(), base::ErrNotExist));
}

TEST(SpellRecoveryAmount, Draws) {
  struct Case {
    std::int64_t base;
    int spread;
    // Pairs of a draw's bound and the value it yields, in the order the code asks for them.
    std::vector<std::pair<int, int>> draws;
    int want;
  };
  // With base 100 and spread 12, the first draw of 2 makes 102, the spread is 12 * 102 / 12 = 102,
  // and the second draw of 0 leaves 102 + 51 = 153. Base 2 with spread 1 reaches 4, whose spread 4
  // / 12 rounds to 0, so no second draw is made. The huge base is first cut to 8388608, and half
  // of that is the bound 4194304.
  const Case cases[] = {
      {100, 12, {{3, 0}, {100, 0}}, 150},
      {100, 12, {{3, 2}, {102, 0}}, 153},
      {100, 12, {{3, 0}, {100, 99}}, 51},
      {1, 12, {}, 1},
      {0, 255, {}, 1},
      {-5, 3, {}, 1},
      {2, 1, {{3, 2}}, 4},
      {40000, 0, {}, 30000},
      {30, 0, {}, 30},
      // With a large spread the amount can fall below 1; it is then 1.
      {10, 255, {{3, 0}, {212, 211}}, 1},
      // A huge strength keeps its draws within the source's bound.
      {5000000000LL, 6, {{3, 0}, {4194304, 0}}, 30000},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.base);
    ScriptedDraws rolls(tc.draws);
    EXPECT_EQ(spellRecoveryAmount(tc.base, tc.spread, rolls), tc.want);
  }
}

TEST(FieldSpell, AmountOfACaster) {
  FieldSpell s;
  s.base = 10;
  s.attack = 15;
  s.spirit = 5;
  Fighter caster;
  caster.Attack = 33;
  caster.Spirit = 7;
  ScriptedDraws rolls;
  // 10 + 15 * 33 / 10 + 5 * 7 / 10 = 10 + 49 + 3, with both quotients rounded down. The spread is
  // 0, so no draws are scripted.
  EXPECT_EQ(s.amount(caster, rolls), 62);
  // The caster terms enter the strength that the spread then varies.
  s.base = 0;
  s.attack = 0;
  s.spirit = 0;
  // A strength of 0 still yields 1.
  EXPECT_EQ(s.amount(caster, rolls), 1);
}

TEST(FieldSpell, FailureMessage) {
  BattleWords words;
  struct Case {
    std::uint8_t target;
    std::array<std::uint8_t, 3> bytes;
    std::uint8_t failure;
    std::string want;
  };
  // The choice 2 gives no line even for a spell with an effect. Targets 4 and 5 get one without
  // any attribute bit, because travelling is their effect, while target 6 gets none.
  const Case cases[] = {
      {0, {0, 0, 0}, 0, ""},
      {0, {0x80, 0, 0}, 0, words.MagicFailed},
      {0, {0x80, 0, 0}, 1, words.Failed},
      {0, {0x80, 0, 0}, 2, ""},
      {3, {0, 0, 0x10}, 1, words.Failed},
      {4, {0, 0, 0}, 1, words.Failed},
      {5, {0, 0, 0}, 0, words.MagicFailed},
      {6, {0, 0, 0}, 0, ""},
      {0, {0, 0, 0x08}, 0, ""},  // only the sacrifice bit
      {0, {0, 0, 0x04}, 0, ""},  // only the piercing bit
  };
  for (const Case& tc : cases) {
    FieldSpell s;
    s.target = tc.target;
    s.flags = tc.bytes;
    s.failure = tc.failure;
    EXPECT_EQ(s.FailureMessage(words), tc.want) << int(tc.target) << " " << int(tc.bytes[0]);
  }
}

TEST(LearnedSpells, SkipsEmptySlotsAndUnnamedSpells) {
  // The member knows spell 3 twice, which has to be listed twice. Spell 7 has a record but no
  // name, so it is left out.
  KelmoSpellFile file;
  file.spells[3] = KelmoSpell{.name = "ケアル"};
  file.spells[7] = KelmoSpell{.name = ""};
  auto spells = spellsOf(file);
  KelmoSave save;
  save.place.party = {2};
  save.members[2].spells[0] = 3;
  save.members[2].spells[1] = 255;
  save.members[2].spells[2] = 7;
  save.members[2].spells[3] = 3;
  auto s = loadSave(save);
  // The 0 is a position in the party, which holds member 2, not a member number.
  auto known = inside(*s).learnedSpells(0, spells);
  ASSERT_EQ(known.size(), 2u);
  EXPECT_EQ(known[0].Name, "ケアル");
  EXPECT_EQ(known[1].Name, "ケアル");
  EXPECT_TRUE(inside(*s).learnedSpells(1, spells).empty());
  // The list is cut to ids 0 to 2, so the known id 3 points past its end and has to be skipped.
  EXPECT_TRUE(inside(*s).learnedSpells(0, std::span<const FieldSpell>(spells).first(3)).empty());
  s->Party = {12};
  EXPECT_TRUE(inside(*s).learnedSpells(0, spells).empty());

  s->Party = {2};
  auto view = workOf({}, {}, file.Bytes());
  auto loaded = s->LoadFieldSpells(*view, 0);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->size(), 2u);
  auto missing = s->LoadFieldSpells(base::MemoryView{}, 0);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(base::Is(missing.error(), base::ErrNotExist));
}

// A party of two for casting: member 0 is hurt at 80 of 100 HP, member 1 has fallen and carries
// the first condition. The save is filled completely before loadSave(), and the fighters are read
// from the scenario after that, so both start from the same values.
struct FieldCast {
  KelmoSave save;
  std::unique_ptr<Scenario> s;
  std::vector<Fighter> party;

  FieldCast() {
    save.place.party = {0, 1};
    for (auto& m : save.members) {
      m.hp = 80;
      m.maxHP = 100;
      m.mp = 10;
      m.maxMP = 20;
      m.stats = {20, 10, 30, 10};
    }
    save.members[1].hp = 0;
    save.members[1].alive = false;
    save.members[1].conditions = {1, 0, 0, 0, 0, 0};
    s = loadSave(save);
    party = *inside(*s).loadParty(testkit::KelmoPlayerFile{}.Bytes());
  }
};

TEST(CastFieldSpell, Outcomes) {
  FieldSpell heal;
  heal.target = targetMember;
  heal.flags = {0x80, 0, 0};
  heal.base = 50;
  heal.MPCost = 4;
  FieldSpell raise = heal;
  raise.flags = {0, 0x80, 0};
  raise.revives = true;
  // More than the maximum of 100, so the revived member's HP must stop there.
  raise.base = 500;
  FieldSpell curePoison = heal;
  curePoison.flags = {0x20, 0, 0};
  FieldSpell healAll = heal;
  healAll.target = targetParty;

  struct Case {
    const char* name;
    FieldSpell spell;
    int target;
    std::vector<FieldSpellRecovery> want;
    std::int64_t hp0, hp1;
    std::uint8_t poison1;
  };
  // The 50 HP asked for are listed although only 20 are missing. The fallen member is skipped by
  // the party heal, and the cure leaves its condition in place, because only a revival reaches
  // someone at 0 HP.
  const Case cases[] = {
      {"heal", heal, 0, {{0, 50, 0, false, {}}}, 100, 0, 1},
      {"revive: no heal on top, conditions kept", raise, 1, {{1, 0, 0, true, {}}}, 80, 100, 1},
      {"cure a member without the condition", curePoison, 0, {}, 80, 0, 1},
      {"cure without revival on the fallen", curePoison, 1, {}, 80, 0, 1},
      {"heal the party", healAll, 0, {{0, 50, 0, false, {}}}, 100, 0, 1},
      {"a target outside the party", heal, 2, {}, 80, 0, 1},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    // Built anew for each row, since a cast changes both the party and the save.
    FieldCast f;
    ScriptedDraws rolls(*f.s);
    auto got = f.s->CastFieldSpell(tc.spell, f.party, 0, tc.target);
    EXPECT_EQ(got, tc.want);
    // The cost of 4 is taken in each row, even where the target is outside the party or nothing
    // was cured.
    EXPECT_EQ(f.party[0].MP, 6);
    EXPECT_EQ(base::U16(inside(*f.s).memberRecord(0), recordMP), 6);
    EXPECT_EQ(f.party[0].HP, tc.hp0);
    EXPECT_EQ(base::U16(inside(*f.s).memberRecord(0), recordHP), tc.hp0);
    EXPECT_EQ(f.party[1].HP, tc.hp1);
    EXPECT_EQ(base::U16(inside(*f.s).memberRecord(1), recordHP), tc.hp1);
    EXPECT_EQ(inside(*f.s).memberRecord(1)[recordAlive], tc.hp1 > 0 ? 1 : 0);
    EXPECT_EQ(inside(*f.s).memberRecord(1)[recordPoison], tc.poison1);
  }
}

TEST(CastFieldSpell, HealAtFullHPIsListedWithTheAmountAskedFor) {
  FieldCast f;
  f.party[0].HP = 100;
  FieldSpell heal;
  heal.flags = {0x84, 0, 0};  // heal and cure confusion
  heal.base = 40;
  heal.spread = 12;
  f.party[0].conditions[confusion] = 1;
  // 40 + 1 = 41 is also the spread at 12 twelfths, and 41 + 20 - 40 = 21.
  ScriptedDraws rolls(*f.s, {{3, 1}, {41, 40}});
  auto got = f.s->CastFieldSpell(heal, f.party, 0, 0);
  EXPECT_EQ(got, (std::vector<FieldSpellRecovery>{{0, 21, 0, false, {confusion}}}));
  EXPECT_EQ(f.party[0].HP, 100);
  EXPECT_EQ(inside(*f.s).memberRecord(0)[recordConfusion], 0);
}

TEST(CastFieldSpell, MagicPoints) {
  FieldSpell heal;
  heal.flags = {0x80, 0, 0};
  heal.base = 5;
  heal.MPCost = 11;
  FieldCast f;
  // Keeps the save's bytes, so that a refused cast can be shown to have changed nothing in it.
  const base::Bytes before = inside(*f.s).saved;
  ScriptedDraws none(*f.s);
  EXPECT_TRUE(f.s->CastFieldSpell(heal, f.party, 0, 0).empty());
  EXPECT_EQ(f.party[0].MP, 10);
  EXPECT_EQ(inside(*f.s).saved, before);
  // Position 5 has no caster in a party of two.
  EXPECT_TRUE(f.s->CastFieldSpell(heal, f.party, 5, 0).empty());
  EXPECT_EQ(inside(*f.s).saved, before);

  // Exactly the points the caster has, which is enough.
  heal.MPCost = 10;
  EXPECT_EQ(f.s->CastFieldSpell(heal, f.party, 0, 0).size(), 1u);
  EXPECT_EQ(base::U16(inside(*f.s).memberRecord(0), recordMP), 0);

  // A spell that does nothing still costs its points (travel spells are charged this way).
  FieldSpell travel;
  travel.target = targetTeleport;
  travel.MPCost = 3;
  // Set only on the fighter, while the save was built with 10. The record must end at 5 - 3 = 2,
  // so the cost comes off the fighter's points and the result is written back.
  f.party[1].MP = 5;
  EXPECT_TRUE(f.s->CastFieldSpell(travel, f.party, 1, 0).empty());
  EXPECT_EQ(base::U16(inside(*f.s).memberRecord(1), recordMP), 2);
}

TEST(CastFieldSpell, Flags) {
  FieldCast f;
  FieldSpell flag;
  flag.target = targetFlag;
  // The last flag number that is accepted; 1000 is already refused.
  flag.flag = 999;
  ScriptedDraws none(*f.s);
  auto [list, took] = inside(*f.s).applyFieldSpell(flag, f.party, 0, 0);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(took);
  EXPECT_TRUE(inside(*f.s).Flags[999]);
  flag.flag = 1000;
  const auto flags = inside(*f.s).Flags;
  EXPECT_FALSE(inside(*f.s).applyFieldSpell(flag, f.party, 0, 0).second);
  flag.flag = 65535;
  EXPECT_FALSE(inside(*f.s).applyFieldSpell(flag, f.party, 0, 0).second);
  // The refused numbers must not have touched any other flag either.
  EXPECT_EQ(inside(*f.s).Flags, flags);
  flag.flag = 5;
  // The flag number is valid here, but position 2 has no caster, so the flag has to stay off.
  EXPECT_FALSE(inside(*f.s).applyFieldSpell(flag, f.party, 2, 0).second);
  EXPECT_FALSE(inside(*f.s).Flags[5]);
}

}  // namespace
}  // namespace kelmo
