/*
 * Checks the game state's rules and the reading of a new game. The newState tests build a small
 * work with testkit, change it and read it back through a file view; the others fill a State by
 * hand. A default State has zeros in Items and in gear, and zero is a real item number, so the
 * stock tests fill the slots first. Expected numbers are written out rather than computed with the
 * code under test.
 */
#include "internal/classic/state.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "internal/testkit/classic_work.h"

namespace classic {
namespace {

using Files = std::map<std::string, base::Bytes>;

TEST(NewState, ReadsThePlayerFile) {
  testkit::ClassicWork work;
  // Level 3 with growth 5 in the third place gives 3 * 5 + 30 = 45 HP, and growth 0 in the fourth
  // gives no MP.
  work.members[2].level = 3;
  work.members[2].growth = {1, 2, 5, 0, 4};
  work.members[2].figure = 42;
  work.members[2].spells[31] = 7;
  work.gold = -1;
  work.song = 9;
  work.party = {2, 0, 255, 7};
  // The highest values that newState accepts: screen 1023, cell 239, which is tile (19, 11), and a
  // world limit of 15. The next test goes one beyond each.
  work.startScreen = 1023;
  work.startCell = 239;
  // The second number is the cell: 21 becomes tile (1, 1), and 45 on the airship becomes (5, 2).
  work.boat = {300, 21, 70, 11};
  work.airship = {301, 45, 71, 12};
  work.battleSong = 13;
  work.worldLimit = 15;
  // The last number is the wearers' mask; 0x0005 lets members 0 and 2 wear the sword.
  work.items[4] = {"SWORD", 120, 1, 7, 0x0005};
  work.enemyMap[1023] = 31;

  auto game = newState(*work.View());
  ASSERT_TRUE(game.has_value()) << game.error().Message();
  const State& s = game->state;
  const Member& m = s.Members[2];
  EXPECT_EQ(m.Name(), "BOLT");
  EXPECT_EQ(m.Level(), 3);
  EXPECT_EQ(m.HP(), 45);
  EXPECT_EQ(m.MaxHP(), 45);
  EXPECT_EQ(m.MP(), 0);
  EXPECT_EQ(m.MaxMP(), 0);
  EXPECT_EQ(m.Figure(), 42);
  EXPECT_EQ(m.bytes[memberStats + 4], 4);
  EXPECT_EQ(m.bytes[memberSpells + 31], 7);
  EXPECT_EQ(m.Status(), 0);
  EXPECT_EQ(m.Exp(), 0);
  for (int g = 0; g < gearSlots; ++g) EXPECT_EQ(m.bytes[static_cast<size_t>(memberGear + g)], noItem);

  EXPECT_EQ(s.Gold, -1);
  EXPECT_EQ(s.Song, 9);
  EXPECT_EQ(s.Party, (std::array<std::uint8_t, 4>{2, 0, 255, 7}));
  EXPECT_EQ(s.Screen, 1023);
  EXPECT_EQ(game->start, (Place{1023, 19, 11}));
  Vehicle boat;
  boat.Screen = 300, boat.X = 1, boat.Y = 1, boat.Figure = 70, boat.Song = 11;
  Vehicle airship;
  airship.Screen = 301, airship.X = 5, airship.Y = 2, airship.Figure = 71, airship.Song = 12;
  EXPECT_EQ(s.Boat, boat);
  EXPECT_EQ(s.Airship, airship);
  EXPECT_EQ(game->tables.battleSong, 13);
  EXPECT_EQ(game->tables.worldLimit, 15);
  EXPECT_EQ(s.Tone, noTone);
  EXPECT_EQ(s.ReturnTone, noTone);
  EXPECT_EQ(s.ReturnSong, 1);
  EXPECT_EQ(s.Vehicle, OnFoot);
  EXPECT_EQ(s.Return, (Place{0, 0, 0}));
  // The empty mark must be in all the slots, since a slot left at 0 would read as item 0.
  for (int i = 0; i < stockSize; ++i) {
    EXPECT_EQ(s.Items[static_cast<size_t>(i)], noItem);
    EXPECT_EQ(s.Counts[static_cast<size_t>(i)], 0);
  }
  EXPECT_EQ(s.Flags, (std::array<std::uint8_t, flagBytes>{}));

  const Item& sword = game->tables.items[4];
  EXPECT_EQ(sword.Name(), "SWORD");
  EXPECT_EQ(sword.Price(), 120);
  EXPECT_EQ(sword.Kind(), weaponKind);
  EXPECT_EQ(sword.Value(), 7);
  EXPECT_EQ(sword.wearers(), 0x0005);
  EXPECT_EQ(game->tables.encounters[1023], 31);
  EXPECT_EQ(game->tables.encounters[0], 255);
}

TEST(NewState, RefusesBadStartBlocksAndFiles) {
  using WorkChange = std::function<void(testkit::ClassicWork&)>;
  using FileChange = std::function<void(Files&)>;
  // A case changes either the work before its files are made or the finished files; a null
  // function skips that step. Lengths are off by one in both directions, such as 3329 against 128
  // * 26 = 3328.
  struct Case {
    WorkChange work;
    FileChange files;
    const char* message;
  } cases[] = {
      {[](auto& w) { w.startCell = 240; }, nullptr,
       "PLAYER.DAT: invalid start screen 0, tile (0, 12) or world limit 0"},
      {[](auto& w) { w.startScreen = 1024, w.startCell = 21; }, nullptr,
       "PLAYER.DAT: invalid start screen 1024, tile (1, 1) or world limit 0"},
      {[](auto& w) { w.worldLimit = 16; }, nullptr,
       "PLAYER.DAT: invalid start screen 0, tile (0, 0) or world limit 16"},
      {[](auto& w) {
         w.party = {8, 0, 1, 2};
       },
       nullptr, "PLAYER.DAT: invalid leading party member 8"},
      {nullptr, [](auto& f) { f["PLAYER.DAT"].resize(469); }, "PLAYER.DAT: invalid length 469, want 470"},
      {nullptr, [](auto& f) { f["ITEM.DAT"].resize(3329); }, "ITEM.DAT: invalid length 3329, want 3328"},
      {nullptr, [](auto& f) { f["MAGIC.DAT"].resize(639); }, "MAGIC.DAT: invalid length 639, want 640"},
      {nullptr, [](auto& f) { f.erase("ENEMYMAP.DAT"); }, "open ENEMYMAP.DAT: file does not exist"},
  };
  for (const auto& c : cases) {
    // A new work for each case keeps one change from reaching the next.
    testkit::ClassicWork work;
    if (c.work) c.work(work);
    Files files = work.Files();
    if (c.files) c.files(files);
    auto game = newState(*testkit::ClassicFilesView(files));
    ASSERT_FALSE(game.has_value()) << c.message;
    EXPECT_EQ(game.error().Message(), c.message);
  }
}

TEST(NextLevel, Table) {
  // Level 3 shows the fraction being dropped, 15 * 3 / 2 = 22, and level 4 builds on that 22.
  // Levels 19 and 20 stand on both sides of the switch to the linear formula, where 20 * 10,000 -
  // 177,832 = 22,168.
  struct Case {
    int level, need;
  } cases[] = {{0, 10},   {1, 10},      {2, 15},      {3, 22},      {4, 33},
               {10, 366}, {19, 14'053}, {20, 22'168}, {99, 812'168}};
  for (const auto& c : cases) EXPECT_EQ(nextLevel(c.level), c.need) << c.level;
}

// Member 3 sits in party slot 0, so code that mixes up slot and member number fails the tests. The
// other slots are empty.
State withMember(int level, int hp, std::int32_t exp) {
  State s;
  s.Party = {3, noMember, noMember, noMember};
  Member& m = s.Members[3];
  m.bytes[memberLevel] = static_cast<std::uint8_t>(level);
  m.setWord(memberHP, hp);
  m.setExp(exp);
  return s;
}

TEST(AddExp, RaisesLevelsAndUsesUpExperience) {
  // The last case pays the cost of level 99 twice, 812,168 each time, and keeps 5, while the level
  // does not move. The negative case ends at 3 - 10 = -7, so experience may go below zero.
  struct Case {
    const char* what;
    int level, hp;
    std::int32_t exp;
    int slot;
    std::int64_t amount;
    int reached, levelAfter;
    std::int32_t expAfter;
  } cases[] = {
      {"two levels at once", 1, 10, 0, 0, 25, 3, 3, 0},
      {"not enough", 1, 10, 0, 0, 9, 0, 1, 9},
      {"carried experience counts", 2, 10, 14, 0, 1, 3, 3, 0},
      {"a dead member gains nothing", 1, 0, 5, 0, 100, 0, 1, 5},
      {"an empty party slot gains nothing", 1, 10, 0, 1, 100, 0, 1, 0},
      {"a negative amount lowers it", 5, 10, 3, 0, -10, 0, 5, -7},
      {"level 99 uses it up and stays", 99, 10, 0, 0, 812'168 * 2 + 5, 99, 99, 5},
  };
  for (const auto& c : cases) {
    State s = withMember(c.level, c.hp, c.exp);
    EXPECT_EQ(s.addExp(c.slot, c.amount), c.reached) << c.what;
    EXPECT_EQ(s.Members[3].Level(), c.levelAfter) << c.what;
    EXPECT_EQ(s.Members[3].Exp(), c.expAfter) << c.what;
  }
}

TEST(Stock, AddingAndRemoving) {
  State s;
  s.Items.fill(noItem);
  // Slot 0 is full, so the first unit added opens slot 1 and the second joins it there.
  s.Items[0] = 5, s.Counts[0] = 99;
  EXPECT_TRUE(s.addItem(5));
  EXPECT_EQ(s.Items[1], 5);
  EXPECT_EQ(s.Counts[1], 1);
  EXPECT_EQ(s.Counts[0], 99);
  EXPECT_TRUE(s.addItem(5));
  EXPECT_EQ(s.Counts[1], 2);

  // An unknown number in a slot reads as empty.
  s.Items[2] = 200, s.Counts[2] = 7;
  // The old count of 7 must not carry over to the new item.
  EXPECT_TRUE(s.addItem(9));
  EXPECT_EQ(s.Items[2], 9);
  EXPECT_EQ(s.Counts[2], 1);

  s.Items[3] = 11, s.Counts[3] = 4;
  s.Items[49] = 12, s.Counts[49] = 3;
  s.removeItem(5);  // slot 0 holds 99 of them
  EXPECT_EQ(s.Counts[0], 98);
  // With one unit left, the next removal empties slot 0 and moves everything up: the second pile
  // of 5 to slot 0, 11 from slot 3 to slot 2, and 12 from slot 49 to slot 48.
  s.Counts[0] = 1;
  s.removeItem(5);
  EXPECT_EQ(s.Items[0], 5);
  EXPECT_EQ(s.Counts[0], 2);  // slot 1 moved up
  EXPECT_EQ(s.Items[2], 11);
  EXPECT_EQ(s.Counts[2], 4);
  EXPECT_EQ(s.Items[48], 12);
  EXPECT_EQ(s.Items[49], noItem);
  EXPECT_EQ(s.Counts[49], 3);  // the count stays behind

  State before = s;
  // Neither number is in the stock, so the whole state has to compare equal afterwards.
  s.removeItem(77);
  s.removeItem(200);
  EXPECT_EQ(s, before);
}

TEST(Stock, ASlotWithoutUnitsGoesAtTheFirstRemoval) {
  State s;
  s.Items.fill(noItem);
  s.Items[0] = 5, s.Counts[0] = 0;  // as a save may hold it
  s.Items[1] = 6, s.Counts[1] = 2;
  // A count of 0 is treated like a last unit; taking one from it would wrap the byte to 255.
  s.removeItem(5);
  EXPECT_EQ(s.Items[0], 6);
  EXPECT_EQ(s.Counts[0], 2);
  EXPECT_EQ(s.Items[1], noItem);
}

TEST(Stock, AFullStockTakesNothing) {
  State s;
  // All 50 slots hold different items at 99, so item 60 finds no empty slot and item 3 finds its
  // own slot full.
  for (int i = 0; i < stockSize; ++i)
    s.Items[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i), s.Counts[static_cast<size_t>(i)] = 99;
  State before = s;
  EXPECT_FALSE(s.addItem(60));
  EXPECT_FALSE(s.addItem(3));
  EXPECT_EQ(s, before);
}

TEST(Gold, StaysWithinLimits) {
  State s;
  // newState can deliver -1, and adding nothing is enough to bring it to 0.
  s.Gold = -1;
  s.addGold(0);
  EXPECT_EQ(s.Gold, 0);
  s.addGold(std::int64_t{maxGold} * 3);
  EXPECT_EQ(s.Gold, maxGold);
  s.addGold(-std::int64_t{maxGold} * 3);
  EXPECT_EQ(s.Gold, 0);
}

TEST(Flags, BitOrderAndRange) {
  State s;
  // Flag 9 is bit 1 of byte 1, hence 0x40, and flag 199 is the lowest bit of byte 24. Flags 200
  // and -1 lie outside the array and must change nothing.
  s.setFlag(0, true);
  s.setFlag(9, true);
  s.setFlag(199, true);
  s.setFlag(200, true);
  s.setFlag(-1, true);
  EXPECT_EQ(s.Flags[0], 0x80);
  EXPECT_EQ(s.Flags[1], 0x40);
  EXPECT_EQ(s.Flags[24], 0x01);
  EXPECT_TRUE(s.flag(9));
  EXPECT_FALSE(s.flag(8));
  s.setFlag(9, false);
  EXPECT_FALSE(s.flag(9));
  EXPECT_EQ(s.Flags[1], 0);
}

TEST(Holds, StockOrGearOfThePartyOnly) {
  // The gear bytes not set here are 0 and read as item 0, so the numbers asked for below avoid 0.
  State s;
  s.Items.fill(noItem);
  s.Party = {0, 2, noMember, noMember};
  s.Items[4] = 10;
  s.Members[2].bytes[memberGear + 4] = 20;  // ring of a party member
  s.Members[5].bytes[memberGear] = 30;      // weapon of someone outside the party
  EXPECT_TRUE(s.holds(10));
  EXPECT_TRUE(s.holds(20));
  EXPECT_FALSE(s.holds(30));
  EXPECT_FALSE(s.holds(11));
  // The empty stock slots hold this very value, yet it must not count as an item.
  EXPECT_FALSE(s.holds(noItem));
}

TEST(DecodeText, StopsAtTheFirstNul) {
  // A name may fill its 17 bytes with no NUL at the end.
  base::Bytes all17(17, 'A');
  EXPECT_EQ(decodeText(all17), std::string(17, 'A'));
  base::Bytes cut = {'A', 'B', 0, 'C'};
  EXPECT_EQ(decodeText(cut), "AB");
  EXPECT_EQ(decodeText(base::Bytes{}), "");
  // The lone lead byte after the NUL would spoil the decoding if the cut did not come first.
  base::Bytes hero = {0x97, 0x45, 0x8E, 0xD2, 0xB1, 0, 0x97};
  EXPECT_EQ(decodeText(hero), "勇者ｱ");
  // A lead byte without its trail, or with an ASCII one, makes no name at all.
  EXPECT_EQ(decodeText(base::Bytes{'A', 0x97}), "");
  // 0x20 is below the range of trail bytes, which starts at 0x40.
  EXPECT_EQ(decodeText(base::Bytes{0x81, 0x20, 'B'}), "");
}

}  // namespace
}  // namespace classic
