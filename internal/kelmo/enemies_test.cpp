/*
 * Checks the battle data readers and the start of a battle against files built in memory. Each
 * test fills a fixture, turns it into the bytes of a game file, puts them in a view under the path
 * the loader asks for, and compares the decoded result or the exact error text. Enemy groups come
 * first, then enemy bitmaps and backgrounds, and last startBattle, which brings the save, item and
 * enemy data together. Most expected values follow from record offsets and plane sizes, so a
 * change of layout shows up as a wrong field or length.
 */
#include "internal/kelmo/enemies.h"

#include <gtest/gtest.h>

#include "internal/kelmo/battle_fixture.h"
#include "internal/kelmo/battle_probe.h"

namespace kelmo {
namespace {

using testkit::KelmoEnemy;
using testkit::KelmoEnemyFile;

base::MemoryView enemyView(const base::Bytes& file) {
  base::MemoryView view;
  view.Add(enemyFile, file);
  return view;
}

TEST(LoadEnemyGroup, Fields) {
  KelmoEnemyFile file;
  // Experience and HP lie above 2147483647, so reading either as a signed 32-bit number would turn
  // it negative and fail the checks below.
  KelmoEnemy e{.name = "ドラゴン",
               .graphic = 7,
               .experience = 4000000000u,
               .money = 1234,
               .hp = 3000000000u,
               .mp = 99,
               .attack = 120,
               .defense = 80,
               .spirit = 60,
               .speed = 40,
               .escape = 30,
               .dropChance = 12,
               .drop = 44,
               .formAt = 500,
               .form = 255,
               .large = true};
  e.affinities = {3, 0, 1, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 1, 2, 3};
  // The list mixes real actions with entries that only set properties. 1 and 2 stay as actions, 7,
  // 8 and 9 set the three flags checked below, 14 and 20 fill reactions, and 30 ends up in no
  // action.
  e.actions = {{1, 5}, {7, 0}, {8, 0}, {9, 0}, {20, 33}, {14, 3}, {2, 0}, {30, 9}};
  file.enemies[4] = e;
  // 255 marks an empty slot wherever it stands, so the gaps are skipped and enemy 4 is loaded
  // twice, giving a group of two.
  file.groups[2] = {255, 4, 255, 4, 255};
  auto view = enemyView(file.Bytes());
  auto group = LoadEnemyGroup(view, 2);
  ASSERT_TRUE(group.has_value()) << group.error().Message();
  ASSERT_EQ(group->size(), 2u);
  EXPECT_EQ((*group)[0], (*group)[1]);
  const Enemy& d = (*group)[0];
  EXPECT_EQ(d.Name, "ドラゴン");
  EXPECT_EQ(d.Graphic, 7);
  EXPECT_EQ(d.Experience, 4000000000u);
  EXPECT_EQ(d.Money, 1234u);
  EXPECT_EQ(d.HP, 3000000000LL);
  EXPECT_EQ(d.MP, 99);
  EXPECT_EQ(d.Attack, 120);
  EXPECT_EQ(d.Defense, 80);
  EXPECT_EQ(d.Spirit, 60);
  EXPECT_EQ(d.Speed, 40);
  EXPECT_TRUE(d.Large);
  EXPECT_EQ(d.escapeChance, 30);
  EXPECT_EQ(d.dropChance, 12);
  EXPECT_EQ(d.drop, 44);
  EXPECT_EQ(d.formAt, 500);
  // A form byte of 255 means no transformation and is turned into -1.
  EXPECT_EQ(d.form, -1);
  EXPECT_EQ(d.affinities, e.affinities);
  EXPECT_EQ(d.actions, (std::vector<enemyAction>{{1, 5}, {2, 0}}));
  EXPECT_TRUE(d.selfish);
  EXPECT_TRUE(d.revives);
  EXPECT_TRUE(d.leader);
  // A reaction's index is its action code less 14: code 20 with argument 33 fills entry 6, and
  // code 14 with argument 3 fills entry 0. An entry nobody sets stays empty, not zero.
  EXPECT_EQ(d.reactions[6], std::optional<std::uint8_t>(33));
  EXPECT_EQ(d.reactions[0], std::optional<std::uint8_t>(3));
  EXPECT_EQ(d.reactions[1], std::nullopt);

  // A fighter of 32-bit HP starts alive, at full HP and MP, its stats as the start values.
  Fighter f = d.fighter();
  EXPECT_EQ(f.HP, 3000000000LL);
  EXPECT_EQ(f.MaxHP, 3000000000LL);
  EXPECT_EQ(f.MP, 99);
  EXPECT_EQ(f.base, (std::array<std::int64_t, 4>{120, 80, 60, 40}));
  EXPECT_EQ(f.affinities, e.affinities);
  EXPECT_EQ(f.HitChance, 95);
  EXPECT_EQ(f.criticalChance, 5);
  EXPECT_EQ(f.Condition(), -1);
}

TEST(LoadEnemyGroup, AffinitiesArePackedFourToAByte) {
  base::Bytes file = KelmoEnemyFile{}.Bytes();
  // Enemy records are 80 bytes each, so this is byte 26 of enemy 3. An enemy with no HP counts as
  // inactive and would make the whole load fail.
  file[80 * 3 + 26] = 1;  // HP 1
  // 0x1B is 00 01 10 11 in binary. The highest pair comes first, so the byte gives 0, 1, 2, 3 to
  // affinities 16 to 19, and affinity 15 belongs to the byte before.
  file[80 * 3 + 44] = 0x1B;
  // The groups follow 256 enemy records (256 * 80 = 20480). Each takes 22 bytes, with its member
  // slots from byte 17 on.
  file[20480 + 22 * 0 + 17] = 3;
  auto view = enemyView(file);
  auto group = LoadEnemyGroup(view, 0);
  ASSERT_TRUE(group.has_value()) << group.error().Message();
  const auto& a = (*group)[0].affinities;
  EXPECT_EQ((std::vector<int>{a[15], a[16], a[17], a[18], a[19]}), (std::vector<int>{0, 0, 1, 2, 3}));
}

TEST(LoadEnemyGroup, ActionLists) {
  struct Case {
    std::vector<std::pair<std::uint8_t, std::uint8_t>> actions;
    size_t count;
    int turns, hit, critical;
  };
  // An entry of {0, 0} is a real action and not padding, so eight of them give eight actions.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> zeros(8, {0, 0});
  // Codes 12 and 13 set the turns to 2 and 3, and the larger wins in either order. Codes 10 and 11
  // together move the hit chance from 95 to 70 and the critical chance from 5 to 30. Codes 21 and
  // 255 are dropped without an effect on these values.
  const Case cases[] = {
      {zeros, 8, 1, 95, 5},
      {{{13, 0}, {12, 0}}, 0, 3, 95, 5},
      {{{12, 0}, {13, 0}}, 0, 3, 95, 5},
      {{{12, 0}}, 0, 2, 95, 5},
      {{{10, 0}, {11, 0}, {4, 0}}, 1, 1, 70, 30},
      {{{21, 0}, {255, 0}, {6, 1}}, 1, 1, 95, 5},
  };
  for (const Case& tc : cases) {
    KelmoEnemyFile file;
    file.enemies[0] = KelmoEnemy{.name = "a", .actions = tc.actions};
    file.groups[0] = {0, 255, 255, 255, 255};
    auto view = enemyView(file.Bytes());
    auto group = LoadEnemyGroup(view, 0);
    ASSERT_TRUE(group.has_value());
    const Enemy& e = (*group)[0];
    EXPECT_EQ(e.actions.size(), tc.count);
    EXPECT_EQ(e.turns, tc.turns);
    EXPECT_EQ(e.hitChance, tc.hit);
    EXPECT_EQ(e.criticalChance, tc.critical);
  }
}

TEST(LoadEnemyGroup, TransformationChains) {
  KelmoEnemyFile file;
  // Enemies 10 and 11 turn into each other and 14 turns into itself, so a loader that followed
  // forms without remembering the ones already read would not finish.
  file.enemies[10] = KelmoEnemy{.name = "A", .form = 11};
  file.enemies[11] = KelmoEnemy{.name = "B", .form = 10};
  file.enemies[12] = KelmoEnemy{.name = "C", .form = 13};  // 13 holds no enemy
  file.enemies[14] = KelmoEnemy{.name = "D", .form = 14};
  file.groups[5] = {10, 12, 14, 255, 255};
  auto view = enemyView(file.Bytes());
  enemyTable forms;
  auto group = loadEnemyGroup(view, 5, forms);
  ASSERT_TRUE(group.has_value()) << group.error().Message();
  EXPECT_EQ((*group)[0].form, 11);
  EXPECT_EQ(forms.at(11).Name, "B");
  EXPECT_EQ(forms.at(11).form, 10);
  EXPECT_EQ(forms.at(10).form, 11);
  // A form that points to a record without an enemy is dropped to -1 instead of failing the group.
  EXPECT_EQ((*group)[1].form, -1);
  EXPECT_EQ((*group)[2].form, 14);
  // Four entries fit enemies 10, 11, 12 and 14, each held once although the chains come back to
  // them.
  EXPECT_EQ(forms.size(), 4u);
}

TEST(LoadEnemyGroup, Errors) {
  base::MemoryView missing;
  EXPECT_TRUE(base::Is(LoadEnemyGroup(missing, 0).error(), base::ErrNotExist));

  // One byte short: 256 enemies of 80 bytes and 256 groups of 22 bytes make 26112.
  auto shortView = enemyView(base::Bytes(26111));
  EXPECT_EQ(LoadEnemyGroup(shortView, 0).error().Message(), "DAT_RPG/ENEMY.DAT: invalid length 26111");

  KelmoEnemyFile file;
  file.enemies[1] = KelmoEnemy{.name = "a"};
  file.enemies[9] = KelmoEnemy{.name = "b", .hp = 0};
  // One inactive member fails the whole group, even with good members on both sides of it. The
  // error is a different one from that of an empty formation.
  file.groups[3] = {1, 9, 1, 255, 255};
  auto view = enemyView(file.Bytes());
  auto empty = LoadEnemyGroup(view, 7);
  ASSERT_FALSE(empty.has_value());
  EXPECT_EQ(empty.error().Message(), "battle group 7: no enemies in the formation");
  EXPECT_TRUE(base::Is(empty.error(), ErrNoEnemies));
  auto inactive = LoadEnemyGroup(view, 3);
  ASSERT_FALSE(inactive.has_value());
  EXPECT_EQ(inactive.error().Message(), "group 3 references inactive enemy 9");
  EXPECT_FALSE(base::Is(inactive.error(), ErrNoEnemies));
}

// The red value is 16 times the index, so a pixel's colour tells which palette entry it came from:
// index 9 gives 144.
std::vector<base::Color> palette16() {
  std::vector<base::Color> p;
  for (int i = 0; i < 16; i++) p.push_back(base::Color{static_cast<std::uint8_t>(i * 16), 1, 2, 255});
  return p;
}

TEST(LoadEnemyGraphic, Bitmaps) {
  Enemy small;
  small.Graphic = 7;
  Enemy large = small;
  large.Large = true;
  // A pixel of -1 is left out of the mask and comes back fully transparent, whereas index 0 would
  // be a colour.
  std::vector<int> pixels(80 * 96, -1);
  pixels[0] = 9;  // mask, planes 0 and 3 at bit 7 of byte 0
  pixels[80 * 95 + 79] = 15;
  base::MemoryView view;
  view.Add("EGD_ENS/ENS007.EGD", testkit::KelmoEnemyBitmap(80, 96, pixels));
  view.Add("EGD_ENL/ENL007.EGD", testkit::KelmoEnemyBitmap(160, 128, {3}));
  base::Bytes raw = testkit::KelmoEnemyBitmap(80, 96, {});
  // A 50-byte header precedes five planes, the mask and four of colour. At 80 by 96 a plane has 10
  // * 96 = 960 bytes, so 50 + 5 * 960 = 4850; at 160 by 128 it has 2560, which gives 12850.
  EXPECT_EQ(raw.size(), 4850u);
  EXPECT_EQ(testkit::KelmoEnemyBitmap(160, 128, {}).size(), 12850u);

  auto image = LoadEnemyGraphic(view, small, palette16());
  ASSERT_TRUE(image.has_value()) << image.error().Message();
  EXPECT_EQ(image->width, 80);
  EXPECT_EQ(image->height, 96);
  EXPECT_EQ(image->At(0, 0), palette16()[9]);
  EXPECT_EQ(image->At(1, 0), (base::Color{0, 0, 0, 0}));
  EXPECT_EQ(image->At(79, 95), palette16()[15]);

  auto big = LoadEnemyGraphic(view, large, palette16());
  ASSERT_TRUE(big.has_value()) << big.error().Message();
  EXPECT_EQ(big->width, 160);
  EXPECT_EQ(big->height, 128);
  EXPECT_EQ(big->At(0, 0), palette16()[3]);

  // Colour planes without a mask stay transparent.
  base::Bytes unmasked = raw;
  // The mask is the first plane, so filling starts after its 960 bytes and leaves it zero.
  for (size_t i = 50 + 960; i < unmasked.size(); i++) unmasked[i] = 0xFF;
  view.Add("EGD_ENS/ENS008.EGD", unmasked);
  small.Graphic = 8;
  auto clear = LoadEnemyGraphic(view, small, palette16());
  ASSERT_TRUE(clear.has_value());
  // Pixels are four bytes with alpha last, so the walk starts at 3 and steps by 4.
  for (size_t i = 3; i < clear->pixels.size(); i += 4) ASSERT_EQ(clear->pixels[i], 0) << i;
}

TEST(LoadEnemyGraphic, Errors) {
  Enemy e;
  e.Graphic = 7;
  base::MemoryView view;
  view.Add("EGD_ENS/ENS007.EGD", base::Bytes(4851));
  EXPECT_EQ(LoadEnemyGraphic(view, e, palette16()).error().Message(),
            "EGD_ENS/ENS007.EGD: invalid enemy bitmap length 4851");
  e.Large = true;
  EXPECT_TRUE(base::Is(LoadEnemyGraphic(view, e, palette16()).error(), base::ErrNotExist));
  e.Large = false;
  // The view still holds the bitmap of the wrong length, so getting the palette message shows that
  // the palette is checked before the length.
  std::vector<base::Color> few(15);
  EXPECT_EQ(LoadEnemyGraphic(view, e, few).error().Message(),
            "EGD_ENS/ENS007.EGD: palette must hold 16 colours, has 15");
}

TEST(LoadBattleBackground, Files) {
  base::MemoryView view;
  // 48 bytes of palette, three for each of 16 colours, and four planes of 80 * 128 = 10240 bytes
  // make 41008.
  base::Bytes file(41008, 0);
  file[0] = 0x0F;   // colour 0 red
  file[48] = 0x80;  // plane 0, first pixel
  view.Add("EBD_BKG/BKG004.EBD", file);
  view.Add("EBD_BKG/BKG003.EBD", base::Bytes(41007));
  auto image = LoadBattleBackground(view, 4);
  ASSERT_TRUE(image.has_value()) << image.error().Message();
  EXPECT_EQ(image->width, 640);
  EXPECT_EQ(image->height, 128);
  EXPECT_EQ(image->palette.size(), 16u);
  // The background keeps palette indices rather than colours: a bit set in plane 0 alone is index
  // 1.
  EXPECT_EQ(image->At(0, 0), 1);
  EXPECT_EQ(image->At(1, 0), 0);
  EXPECT_EQ(LoadBattleBackground(view, 3).error().Message(),
            "EBD_BKG/BKG003.EBD: image has 41007 bytes, expected 41008");
  EXPECT_TRUE(base::Is(LoadBattleBackground(view, 5).error(), base::ErrNotExist));
}

TEST(StartBattle, PartyAndOpponents) {
  BattleWork w;
  w.save.place.party = {0, 3};
  w.save.members[0].equip = {1, 2, 255, 255, 255};
  w.save.members[0].stats = {40, 12, 7, 9};
  // Member 3 is down but still joins the battle with 0 HP, since one conscious member is enough to
  // start.
  w.save.members[3].hp = 0;
  w.save.members[3].maxHP = 30;
  w.items.items[1] = testkit::KelmoItem{
      .name = "剣", .kind = 1, .element = 0x02, .hit = 90, .status = 0x10, .statusChance = 25};
  w.items.items[2] = testkit::KelmoItem{.name = "鎧", .kind = 2, .element = 0x05};
  // An unarmed member fights with the weapon fields of item 255.
  w.items.items[255] = testkit::KelmoItem{.name = "素手", .kind = 1, .element = 0x08, .hit = 77};
  w.enemies.enemies[1].attack = 13;
  w.enemies.groups[0] = {1, 1, 255, 255, 255};
  auto p = startBattle(w);
  ASSERT_TRUE(p.b) << p.err.Message();
  const Battle& b = *p.b;
  ASSERT_EQ(b.Party.size(), 2u);
  const Fighter& a = b.Party[0];
  EXPECT_EQ(a.HitChance, 90);
  EXPECT_EQ(a.element, 0x02);
  EXPECT_EQ(a.weaponStatus, 0x10);
  EXPECT_EQ(a.statusChance, 25);
  EXPECT_EQ(a.base, (std::array<std::int64_t, 4>{40, 12, 7, 9}));
  // The armour's element 0x05 has bits 0 and 2 set. Bit 0 goes to affinity 14, so bit 2 lands on
  // 16 and affinity 15 stays 0.
  EXPECT_EQ(a.affinities[14], 1);
  EXPECT_EQ(a.affinities[15], 0);
  EXPECT_EQ(a.affinities[16], 1);
  EXPECT_EQ(b.Party[1].HitChance, 77);
  EXPECT_EQ(b.Party[1].element, 0x08);
  EXPECT_EQ(b.Party[1].HP, 0);
  ASSERT_EQ(b.Opponents.size(), 2u);
  EXPECT_EQ(b.Opponents[1].Name, "スライム");
  EXPECT_EQ(b.Opponents[1].Attack, 13);
  EXPECT_EQ(b.Enemies.size(), 2u);
  EXPECT_EQ(b.Result, BattleActive);
  EXPECT_EQ(b.Drop, noDrop);
  EXPECT_EQ(inside(b).fled, (std::vector<bool>{false, false}));
  EXPECT_EQ(inside(b).downTurns, (std::vector<int>{0, 0}));
  EXPECT_FALSE(inside(b).inRound);
}

TEST(StartBattle, Errors) {
  {
    BattleWork w;
    w.save.members[0].hp = 0;
    EXPECT_EQ(startBattle(w).err.Message(), "party has no conscious member");
  }
  {
    BattleWork w;
    EXPECT_TRUE(base::Is(startBattle(w, 9).err, ErrNoEnemies));
  }
  {
    BattleWork w;
    w.save.place.party = {0, 14};
    EXPECT_EQ(startBattle(w).err.Message(), "invalid party member 14");
  }
  const char* files[] = {"DAT_RPG/PLAYER.DAT", "DAT_RPG/ITEM.DAT", "DAT_RPG/MAGIC.DAT", "DAT_RPG/ENEMY.DAT"};
  // Each file in turn is cut to 7 bytes while the others stay good, so the error has to come from
  // that file.
  for (const char* name : files) {
    SCOPED_TRACE(name);
    BattleWork w;
    auto view = w.View();
    view->Add(name, base::Bytes(7));
    auto s = loadSave(w.save, view);
    auto b = StartBattle(*view, *s, Encounter{});
    ASSERT_FALSE(b.has_value());
    // rfind with position 0 can match only at the start, so the message must begin with the file's
    // name.
    EXPECT_EQ(b.error().Message().rfind(name, 0), 0u) << b.error().Message();
  }
}

}  // namespace
}  // namespace kelmo
