/*
 * Checks the battle's picture tick by tick, some tests by reading pixels from the rig's frame and
 * others by asking the view which image, row or lines it would show. snapshot and rgb bring pixels
 * and colours to one 0xRRGGBB form for comparing; show puts a view into a round with a hand-made
 * turn at a given tick. That turn changes nothing in the model, so tests that need the HP or
 * conditions left after it set them themselves.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/play/battle/battle_rig.h"

namespace kelplay {
namespace {

using pixels = std::vector<std::uint32_t>;

pixels snapshot(frameSurface& screen) {
  const auto* rows = static_cast<const std::uint8_t*>(screen.Pixels());
  pixels out(static_cast<size_t>(screenWidth) * screenHeight);
  // Rows are copied one at a time because the surface's pitch may be wider than the visible row.
  for (int y = 0; y < screenHeight; y++)
    std::memcpy(&out[static_cast<size_t>(y) * screenWidth], rows + static_cast<size_t>(y) * screen.Pitch(),
                screenWidth * 4);
  // Drops the top byte, so differences in alpha do not count.
  for (std::uint32_t& p : out) p &= 0xFFFFFF;
  return out;
}

std::uint32_t rgb(base::Color c) { return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b; }

image flat(frameSurface& target, int w, int h, base::Color c) {
  base::RGBAImage picture(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) picture.Set(x, y, c);
  auto made = image::FromRGBA(target, picture);
  // EXPECT rather than ASSERT, since a gtest ASSERT works just in functions that return nothing.
  EXPECT_TRUE(made.has_value());
  return std::move(*made);
}

// The phase and haveTurn must both be set: without them impactOn finds no impact and shaking stays
// false.
void show(battleView& v, kelmo::BattleTurn turn, int tick) {
  v.phase = battleResolving;
  v.turn = std::move(turn);
  v.haveTurn = true;
  v.ticks = tick;
}

TEST(BattleEntry, TheWipeClosesOverTheFieldInItsColour14) {
  battleRig r;
  battleView& v = r.start(0);
  constexpr base::Color grey{119, 119, 119, 255};
  v.still = flat(*r.frame, screenWidth, screenHeight, grey);
  const std::uint32_t cover = rgb(r.g.play->fieldMenuColors().background);
  // Were the two colours equal, covered and bare rows could not be told apart.
  ASSERT_NE(cover, rgb(grey));
  // Before the wipe, its first step, one on the way and its last.
  for (int tick : {0, 14, 20, 37}) {
    v.ticks = tick;
    r.screen().draw(*r.frame);
    const pixels got = snapshot(*r.frame);
    // Tick 20 gives 16 * 7 = 112 rows from either side and tick 37 the full 384; rows from 384
    // down stay bare throughout.
    const int closed = tick < 14 ? 0 : 16 * std::min(tick - 13, 24);
    for (int y = 0; y < screenHeight; y++) {
      const bool covered = y < 384 && (y % 2 == 0 ? y < closed : y >= 384 - closed);
      for (int x : {0, 320, 639})
        ASSERT_EQ(got[static_cast<size_t>(y * screenWidth + x)], covered ? cover : rgb(grey))
            << "tick " << tick << " (" << x << ", " << y << ")";
    }
  }
}

TEST(BattleEntry, TheFlashLightsTheField) {
  battleRig r;
  battleView& v = r.start(0);
  v.still = flat(*r.frame, screenWidth, screenHeight, base::Color{119, 119, 119, 255});
  // The first and last tick of each of the three flashes, with tick 1 just ahead of them.
  for (auto [tick, want] :
       {std::pair{1, 119}, {2, 238}, {5, 238}, {6, 153}, {9, 153}, {10, 238}, {13, 238}}) {
    v.ticks = tick;
    r.screen().draw(*r.frame);
    // Row 390 lies below the part the wipe covers, and a grey has equal channels, so red alone
    // will do.
    EXPECT_EQ(r.frame->At(100, 390).r, want) << tick;
  }
}

TEST(BattleEntry, WithoutAStillTheLiveFieldShows) {
  battleRig r;
  r.g.play->screens().find<fieldFrameScreen>()->drawField(*r.frame);
  const pixels field = snapshot(*r.frame);
  r.start(0);
  // Blacked out so that the field left from the drawing above cannot pass for a new one.
  r.frame->Fill(base::Color{0, 0, 0, 255});
  r.screen().draw(*r.frame);
  EXPECT_EQ(snapshot(*r.frame), field);
}

TEST(BattleRewards, EachPromotionOfAPartyOfFiveStaysInsideTheMessageWindow) {
  battleWork w;
  const char* names[] = {"D", "E"};
  // Members 3 and 4 are copies of member 0 under new names, which gives a party of five with a
  // promotion each.
  for (size_t i = 3; i < 5; i++) {
    w.player.members[i] = w.player.members[0];
    w.player.members[i].name = names[i - 3];
    w.save.members[i] = w.save.members[0];
  }
  w.save.place.party = {0, 1, 2, 3, 4};
  battleRig r(w);
  battleView& v = r.start(0);
  v.model->Result = kelmo::BattleWon;
  v.model->Experience = 10;
  v.colors.text = base::Color{255, 255, 255, 255};  // the rig's backdrop inks in its interior colour
  v.finish();
  // The spoils page before its first line shows: the window without a line.
  v.page = 1;
  v.ticks = 0;
  ASSERT_TRUE(v.messages().empty());
  r.screen().draw(*r.frame);
  const pixels blank = snapshot(*r.frame);
  constexpr int windowBottom = 96;  // the message window's frame ends above this row
  // Page 2 belongs to the first member and page 6 to the fifth.
  for (int page = 2; page <= 6; page++) {
    SCOPED_TRACE(page);
    v.page = page;
    v.ticks = rewardDelay;
    r.screen().draw(*r.frame);
    const pixels got = snapshot(*r.frame);
    const auto below = static_cast<std::ptrdiff_t>(windowBottom * screenWidth);
    EXPECT_TRUE(std::equal(got.begin() + below, got.end(), blank.begin() + below))
        << "drawn below the window";
    // Without this, a page that drew nothing would satisfy the check before it.
    EXPECT_FALSE(std::equal(got.begin(), got.begin() + below, blank.begin())) << "the line is drawn";
    const std::string name = v.model->Party[static_cast<size_t>(page - 2)].Name;
    EXPECT_EQ(v.messages(), std::vector<std::string>{name + "はレベル2になった！"});
  }
}

TEST(BattleShake, ScreenTakesTheSceneMovedLeftWithTheStripFromTheNextRow) {
  battleRig r;
  battleView& v = r.start(0);
  show(v, {.Attacker = "Slime", .Enemy = true, .Impacts = {{.BeforeHP = 50, .Damage = 5}}}, battleImpact + 2);
  ASSERT_TRUE(v.shaking());
  // drawScene leaves out the shift, which gives the unmoved picture to compare with.
  r.screen().drawScene(*r.frame);
  const pixels scene = snapshot(*r.frame);
  r.frame->Fill(base::Color{0, 0, 0, 255});
  r.screen().draw(*r.frame);
  const pixels got = snapshot(*r.frame);
  for (int y = 0; y < screenHeight; y++)
    for (int x = 0; x < screenWidth; x++) {
      // Column 624 takes column 0 of the next row and column 639 its column 15; the last row has
      // no next one and ends in black.
      std::uint32_t want = 0;
      if (x < 624)
        want = scene[static_cast<size_t>(y * screenWidth + x + 16)];
      else if (y + 1 < screenHeight)
        want = scene[static_cast<size_t>((y + 1) * screenWidth + x - 624)];
      ASSERT_EQ(got[static_cast<size_t>(y * screenWidth + x)], want) << "(" << x << ", " << y << ")";
    }
}

// An age counts ticks since the impact. The first cases probe both sides of the pattern 2, 3, 6,
// 7, 10, 11; the others stay at age 2, where just the kind of impact can prevent the shake.
TEST(BattleShake, OnlyAMemberHurtForMoreThan0ShakesTheScreen) {
  struct Case {
    const char* what;
    kelmo::BattleImpact impact;
    int age;
    bool want;
  } cases[] = {
      {"hurt, age 2", {.Damage = 5}, 2, true},
      {"age 3", {.Damage = 5}, 3, true},
      {"age 4", {.Damage = 5}, 4, false},
      {"age 7", {.Damage = 5}, 7, true},
      {"age 11", {.Damage = 5}, 11, true},
      {"age 14", {.Damage = 5}, 14, false},
      {"age 1", {.Damage = 5}, 1, false},
      {"hit for 0", {}, 2, false},
      {"drained", {.Damage = 5, .Absorbed = true}, 2, false},
      {"an enemy hurt", {.Enemy = true, .Damage = 5}, 2, false},
  };
  for (const Case& c : cases) {
    battleRig r;
    battleView& v = r.start(0);
    show(v, {.Attacker = "Slime", .Impacts = {c.impact}}, battleImpact + c.age);
    EXPECT_EQ(v.shaking(), c.want) << c.what;
  }
}

// These turns strike on tick 38, so the white ticks 40, 44 and 52 are ages 2, 6 and 14. The
// dissolve starts at 38 + 42 = 80 and alternates two ticks hidden with two dim until it ends at
// 114.
TEST(BattleEnemies, PictureOfEachTick) {
  enum shown { none, whole, white, dimmed };
  struct Case {
    const char* what;
    kelmo::BattleTurn turn;
    int hp;  // after the turn
    std::vector<std::pair<int, shown>> ticks;
  } cases[] = {
      {"fleeing", {.Fled = true, .Actor = 0, .Enemy = true}, 0, {{37, whole}, {38, none}}},
      {"missed",
       {.Attacker = "A", .Impacts = {{.Enemy = true, .BeforeHP = 5, .Miss = true}}},
       5,
       {{40, whole}, {44, whole}, {52, whole}}},
      {"hit",
       {.Attacker = "A", .Impacts = {{.Enemy = true, .BeforeHP = 5, .Damage = 1}}},
       4,
       {{39, whole}, {40, white}, {41, whole}, {44, white}, {52, white}, {53, whole}}},
      {"fallen",
       {.Attacker = "A", .Impacts = {{.Enemy = true, .BeforeHP = 5, .Damage = 5}}},
       0,
       {{40, white},
        {79, whole},
        {80, none},
        {81, none},
        {82, dimmed},
        {83, dimmed},
        {84, none},
        {86, dimmed},
        {110, dimmed},
        {111, dimmed},
        {112, none},
        {113, none},
        {114, none}}},
  };
  for (const Case& c : cases) {
    battleRig r;
    battleView& v = r.start(0);
    // enemyImage falls back on the HP left after the turn, which is why the fallen enemy is gone
    // between its dim ticks.
    v.model->Opponents[0].HP = c.hp;
    show(v, c.turn, 0);
    const battleSprite& s = v.enemies[0];
    for (auto [tick, want] : c.ticks) {
      v.ticks = tick;
      const image* p = v.enemyImage(0, s);
      // The variant is told by its address in the sprite, not by its pixels.
      const shown got = !p ? none : p == &s.image ? whole : p == &s.light ? white : dimmed;
      EXPECT_EQ(got, want) << c.what << " tick " << tick;
    }
  }
}

TEST(BattleEnemies, DimTakesTheMatchingPaletteEntryWithBit0Cleared) {
  battleRig r;
  std::vector<base::Color> palette(16, base::Color{0, 0, 0, 255});
  // Reds 16 apart give each red pixel a clear nearest entry: 162 is closest to 160, entry 10, and
  // clearing bit 0 leaves 10.
  for (int i = 0; i < 16; i++)
    palette[static_cast<size_t>(i)] = base::Color{static_cast<std::uint8_t>(16 * i), 0, 0, 255};
  // Matching the green to entry 4 would keep 4, while entry 3 gives 2, so the result shows which
  // of the two was taken.
  palette[3] = palette[4] = base::Color{0, 200, 0, 255};  // a tie goes to the lower entry
  struct Case {
    base::Color pixel;
    base::Color want;
  } cases[] = {
      {palette[15], palette[14]},
      {palette[13], palette[12]},
      {palette[1], palette[0]},
      {palette[3], palette[2]},
      {base::Color{162, 3, 0, 255}, palette[10]},  // nearest is 10
  };
  base::RGBAImage graphic(std::size(cases), 1);
  for (size_t i = 0; i < std::size(cases); i++) graphic.Set(static_cast<int>(i), 0, cases[i].pixel);
  auto sprite = newBattleSprite(*r.frame, graphic, palette);
  ASSERT_TRUE(sprite.has_value()) << sprite.error().Message();
  // No palette entry is blue, so a pixel the picture leaves undrawn would show.
  r.frame->Fill(base::Color{0, 0, 255, 255});
  r.frame->DrawImage(sprite->dim, 0, 0);
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_EQ(rgb(r.frame->At(static_cast<int>(i), 0)), rgb(cases[i].want)) << i;
}

TEST(BattleParty, RowsShowTheHPOfTheImpactTickAndConditionsAtOnce) {
  struct Case {
    const char* what;
    kelmo::BattleImpact impact;
    int hp;
    std::uint8_t afflicted;  // the member's conditions after the turn
    int tick;
    battleRow want;
  } cases[] = {
      {"before the impact",
       {.BeforeHP = 50, .BeforeMP = 10, .Damage = 12},
       38,
       0,
       37,
       {false, "A", "Ｌ 1", "  50/  50", "  10"}},
      {"on it",
       {.BeforeHP = 50, .BeforeMP = 10, .Damage = 12},
       38,
       0,
       38,
       {false, "A", "Ｌ 1", "  38/  50", "  10"}},
      {"flashing",
       {.BeforeHP = 50, .BeforeMP = 10, .Damage = 12},
       38,
       0,
       40,
       {true, "A", "Ｌ 1", "  38/  50", "  10"}},
      {"a missed one does not flash",
       {.BeforeHP = 50, .BeforeMP = 10, .Miss = true},
       50,
       0,
       40,
       {false, "A", "Ｌ 1", "  50/  50", "  10"}},
      {"an inflicted condition from the first tick",
       {.BeforeHP = 50, .BeforeMP = 10, .Afflicted = 1},
       50,
       1,
       0,
       {false, "A", "毒", "  50/  50", "  10"}},
      {"knocked out, before",
       {.BeforeHP = 5, .BeforeMP = 10, .Damage = 5},
       0,
       0,
       37,
       {false, "A", "Ｌ 1", "   5/  50", "  10"}},
      {"knocked out, after",
       {.BeforeHP = 5, .BeforeMP = 10, .Damage = 5},
       0,
       0,
       38,
       {false, "A", "気絶", "   0/  50", "  10"}},
  };
  for (const Case& c : cases) {
    battleRig r;
    battleView& v = r.start(0);
    kelmo::Fighter& a = v.model->Party[0];
    // HP and conditions are those after the turn; the row must bring back BeforeHP by itself for
    // ticks up to 37.
    a.HP = c.hp;
    a.Level = 1;
    a.conditions[0] = c.afflicted;
    show(v, {.Attacker = "Slime", .Enemy = true, .Impacts = {c.impact}}, c.tick);
    EXPECT_EQ(v.partyRow(0), c.want) << c.what;
  }
}

TEST(BattleParty, AMarkedRowIsFilledWithTheTextColour) {
  battleRig r;
  battleView& v = r.start(0);
  // Three distinct colours, so the bar cannot be mistaken for the window around it.
  v.colors = menuColors{{1, 2, 3, 255}, {0, 0, 80, 255}, {250, 250, 250, 255}};
  v.phase = battleCommands;
  v.member = 1;
  r.screen().draw(*r.frame);
  const std::uint32_t text = rgb(v.colors.text);
  const int y = 256 + 24;
  // The fill's right and lower bounds are exclusive: it covers x from 296 to 631 and rows y - 2 to
  // y + 17. Each point lies just inside or just outside an edge.
  for (auto [x, py, want] : {std::tuple{296, y - 2, true},
                             {631, y + 17, true},
                             {295, y, false},
                             {632, y, false},
                             {400, y - 3, false},
                             {400, y + 18, false}})
    EXPECT_EQ(rgb(r.frame->At(x, py)) == text, want) << x << ", " << py;
}

TEST(BattleLines, HelpReplacesTheMessagesOnlyInTheLists) {
  // The item's help is one long engine line and "使っても減らない"; the spell's runs to six lines of 440
  // pixels, of which three show.
  battleWork w;
  w.items.items[1] =
      testkit::KelmoItem{.name = "Elixir", .kind = 6, .consumable = false, .hp = 10, .mp = 20, .cure = 0x7F};
  testkit::KelmoSpell& curse = w.spells.spells[2] =
      testkit::KelmoSpell{.name = "Curse", .target = 2, .cost = 1};
  // Setting bits 0 to 21 together makes the help far longer than the three lines shown.
  for (int bit = 0; bit < 22; bit++) curse.With(bit);
  battleRig r(w);
  battleView& v = r.start(0);
  auto spells = kelmo::LoadSpells(*r.g.play->work().data);
  ASSERT_TRUE(spells.has_value());
  v.items = {{1, 3}};
  v.spells = {(*spells)[2]};
  const std::vector<std::string> itemHelp = {"倒れた仲間をＨＰ 10で生き返らせる。ＭＰを 20回復。毒、",
                                             "暗闇、沈黙、混乱、睡眠、麻痺を治す", "使っても減らない"};
  const std::vector<std::string> spellHelp = {"敵1体　ＨＰダメージ、ＭＰダメージ、毒、暗闇、沈黙、混乱",
                                              "、睡眠、麻痺を付ける、即死させる、与えた分を吸収、攻撃",
                                              "力、防御力、精神力、素早さを下げる、属性Ａ・Ｂ・Ｃ・Ｄ"};
  // Outside help the list phases have no messages.
  const std::vector<std::string> none;
  struct Case {
    const char* name;
    battlePhase phase;
    int command, selected;
    bool itemSwitch, magicSwitch;
    std::vector<std::string> want;
  } cases[] = {
      {"item list", battleItems, 2, 0, true, false, itemHelp},
      {"item list, only spell help on", battleItems, 2, 0, false, true, none},
      {"item list, cursor past the last item", battleItems, 2, 1, true, true, none},
      {"member choice after the item list", battleAllyTarget, 2, 0, true, true, none},
      {"spell list", battleSpells, 1, 0, false, true, spellHelp},
      {"spell list, only item help on", battleSpells, 1, 0, true, false, none},
      {"member choice after the spell list", battleAllyTarget, 1, 0, true, true, none},
  };
  // One rig serves the whole table because each case sets the phase, command, cursor and both
  // switches anew.
  for (const Case& c : cases) {
    v.phase = c.phase;
    v.command = c.command;
    v.stock = {.selected = c.selected};
    r.g.play->work().extensions.ItemHelp = c.itemSwitch;
    r.g.play->work().extensions.MagicHelp = c.magicSwitch;
    // With the messages known to be empty, a line that shows up must come from the help.
    ASSERT_EQ(v.messages(), none) << c.name;
    EXPECT_EQ(r.screen().lines(), c.want) << c.name;
  }
}

}  // namespace
}  // namespace kelplay
