/*
 * Checks the ability rows, the layout and the gear comparison against columns and values worked
 * out by hand. All tests but the one for the delta text build a comparing, which sets up a game
 * with five known items and the equipment switch on or off, and reach the task's methods through
 * inside. Members come from makeMember with chosen level, growth and gear, so the expected numbers
 * can be recomputed from the item values in the fixture.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "internal/classic/party_play.h"
#include "internal/classic/scripted_play.h"

namespace classic {
namespace {

constexpr int sword = 1;
constexpr int mail = 2;
constexpr int blade = 3;
constexpr int ring = 4;
constexpr int potion = 5;

// t is bound to the task of g, so g has to stay declared before it.
struct comparing {
  Game g;
  logicTask& t = engineSide::task(g);

  explicit comparing(bool on) {
    if (on) g.ComfortEquipment();
    setItem(t, sword, "ドラゴンスレイヤ", weaponKind, 15);  // a gear text of 22 columns
    setItem(t, mail, "mail", armorKind, 6);
    setItem(t, blade, "blade", weaponKind, 21);
    setItem(t, ring, "リング", ringKind, 234);
    setItem(t, potion, "potion", healKind, 50);
  }
};

// Attack 35 with the sword, 20 without; defence 10; quickness 0.
Member swordsman() {
  // The attack of 35 is 1 * 10 from growth, 15 from the sword and a flat 10.
  return makeMember(
      {.level = 1, .growth = {10, 0, 0, 0, 0}, .gear = {sword, noItem, noItem, noItem, noItem}});
}

TEST(AbilityRows, PlaceTheBareValueAndTheChangeAfterTheText) {
  comparing c(true);
  auto rows = inside(c.t).abilityRows(swordsman());
  const abilityRow& attack = rows[0];
  EXPECT_EQ(attack.text(), "攻撃力…３５");
  EXPECT_EQ(textColumns(attack.text()), 12);
  EXPECT_EQ(attack.paren(), "（２０）");
  EXPECT_EQ(attack.parenAt(), 13);
  EXPECT_EQ(attack.deltaAt(), 23);
  // The change starts at 23 and takes two full-width characters of two columns each.
  EXPECT_EQ(attack.end(5), 27);
  EXPECT_EQ(attack.end(std::nullopt), 21);
  // Its label is two columns longer, so the quickness row starts two columns left to end alike.
  EXPECT_EQ(rows[2].text(), "すばやさ…０");
  EXPECT_EQ(rows[2].parenAt(), 11);
  EXPECT_EQ(rows[1].text(), "防御力…１０");
}

TEST(DeltaText, SignsTheChangeAndMarksItBetterOrWorse) {
  struct {
    int change;
    std::string text;
    Mark mark;
  } cases[] = {{5, "＋５", Better}, {-3, "－３", Worse}, {0, "\uFF0D", Plain}, {-120, "－１２０", Worse}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    EXPECT_EQ(deltaText(c.change), std::make_pair(c.text, c.mark));
  }
}

TEST(Layout, MovesTheGearPastTheLongestRowAndThePanelLeftToFit) {
  comparing c(true);
  Member a = swordsman();
  // With +5 the attack row ends at 27, so the gear stands at 29; the sword's text of 22 columns then
  // needs 29 + 22 - 42 = 9 columns.
  std::vector<std::optional<abilityChange>> changes{abilityChange{5, 0, 0}};
  EXPECT_EQ(inside(c.t).layoutFor(std::span(&a, 1), changes), (abilityLayout{29, 22, 9}));
  // Without a change the rows end at 21 and the gear keeps its column.
  EXPECT_EQ(inside(c.t).layoutOf(a), (abilityLayout{23, 22, 3}));

  // Level 10, quickness growth 100 and a ring of 234: the quickness row ends at 29.
  Member quick =
      makeMember({.level = 10, .growth = {0, 100, 0, 0, 0}, .gear = {noItem, noItem, noItem, noItem, ring}});
  // Quickness is 10 * 100 + 234 = 1234 over a bare 1000: the text takes 18 columns from -2, the
  // paren starts at 17 and takes 12, hence the end at 29 and the gear at 31. The ring's text is 12
  // wide, and 31 + 12 - 42 = 1.
  EXPECT_EQ(inside(c.t).layoutOf(quick), (abilityLayout{31, 12, 1}));
  // The quickness row's 29 - 17 = 12 outweighs the 1 needed by the gear text.
  EXPECT_EQ(inside(c.t).statusLayout(quick).shift, 12);

  // Two members shown together line up on the larger of their ends and widths.
  std::vector<Member> both{a, quick};
  std::vector<std::optional<abilityChange>> oneChange{std::nullopt, abilityChange{0, 0, -3}};
  // The change puts the end of quick's row at 17 + 12 + 2 + 4 = 35, so the gear moves to 37, while
  // the width of 22 comes from the other member's sword: 37 + 22 - 42 = 17.
  EXPECT_EQ(inside(c.t).layoutFor(both, oneChange), (abilityLayout{37, 22, 17}));
}

TEST(Layout, WithTheSwitchOffIsTheFixedOne) {
  comparing c(false);
  // Long texts and large changes that would widen the layout if the switch were on.
  Member quick =
      makeMember({.level = 10, .growth = {0, 100, 0, 0, 0}, .gear = {sword, noItem, noItem, noItem, ring}});
  std::vector<std::optional<abilityChange>> changes{abilityChange{99, 99, 99}};
  EXPECT_EQ(inside(c.t).layoutFor(std::span(&quick, 1), changes), (abilityLayout{18, 0, 0}));
  EXPECT_EQ(inside(c.t).statusLayout(quick), (abilityLayout{18, 0, 0}));
}

TEST(GearText, NamesTheWornPieceAfterItsPlace) {
  comparing c(false);
  Member m = makeMember({.gear = {sword, noItem, noItem, 200, ring}});
  EXPECT_EQ(inside(c.t).gearText(m, 0), "武器／ドラゴンスレイヤ");
  EXPECT_EQ(inside(c.t).gearText(m, 1), "　鎧／");
  EXPECT_EQ(inside(c.t).gearText(m, 3), "　兜／");
  EXPECT_EQ(inside(c.t).gearText(m, 4), "指輪／リング");
}

TEST(WearChange, ComparesThePieceWithWhatItsPlaceHolds) {
  comparing c(true);
  Member m =
      makeMember({.level = 2, .growth = {3, 4, 5, 0, 0}, .gear = {sword, mail, noItem, noItem, noItem}});
  // The blade replaces the sword, 21 - 15 = 6; the ring adds its full 234 because its place is
  // empty.
  struct {
    std::string name;
    int id;
    abilityChange want;
  } cases[] = {
      {"a better weapon", blade, {6, 0, 0}},
      {"the same weapon", sword, {0, 0, 0}},
      {"a ring into an empty place", ring, {0, 0, 234}},
      {"not gear", potion, {0, 0, 0}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(inside(c.t).wearChange(m, k.id), k.want);
  }
  EXPECT_EQ(inside(c.t).offeredChange(m, blade, true), (abilityChange{6, 0, 0}));
  EXPECT_EQ(inside(c.t).offeredChange(m, blade, false), std::nullopt);
  EXPECT_EQ(inside(c.t).offeredChange(m, noItem, true), std::nullopt);
}

TEST(GearAbility, IsTheAbilityThePlaceGoverns) {
  comparing c(true);
  Member m = makeMember({.level = 2, .growth = {3, 4, 5, 0, 0}, .gear = {sword, mail, noItem, noItem, ring}});
  // Place 3 is empty, yet it answers with the defence that the mail at place 1 raises.
  struct {
    int place;
    std::string label;
    int value, bare;
  } cases[] = {
      {0, "攻撃力", 2 * 3 + 15 + 10, 2 * 3 + 10},
      {1, "防御力", 2 * 5 + 6 + 10, 2 * 5 + 10},
      {3, "防御力", 2 * 5 + 6 + 10, 2 * 5 + 10},
      {4, "すばやさ", 2 * 4 + 234, 2 * 4},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.place);
    EXPECT_EQ(inside(c.t).gearAbility(m, k.place), std::make_pair(k.label, k.value));
    // Here all gear is taken off, not just the piece at this place.
    EXPECT_EQ(inside(c.t).bareAbility(m, k.place), k.bare);
  }
}

TEST(PutBare, ReplacesTheParenAndAddsTheMarkedChange) {
  comparing c(true);
  auto rows = inside(c.t).abilityRows(swordsman());
  Window w;
  w.put(10 + 13, 4, "old");
  inside(c.t).putBare(w, rows, 10, 4, abilityChange{5, -2, 0});
  auto texts = [&](int column, int line) {
    std::vector<Text> found;
    for (const Text& t : w.Texts)
      if (t.Column == column && t.Line == line) found.push_back(t);
    return found;
  };
  EXPECT_EQ(texts(23, 4), (std::vector<Text>{{.Column = 23, .Line = 4, .Value = "（２０）"}}));
  EXPECT_EQ(texts(33, 4), (std::vector<Text>{{.Column = 33, .Line = 4, .Value = "＋５", .Mark = Better}}));
  EXPECT_EQ(texts(33, 5), (std::vector<Text>{{.Column = 33, .Line = 5, .Value = "－２", .Mark = Worse}}));
  // The quickness row: offset -2, line 5.
  EXPECT_EQ(texts(10 + 11, 9), (std::vector<Text>{{.Column = 21, .Line = 9, .Value = "（０）"}}));
  // The paren here is 6 columns wide: 11 + 6 + 2 = 19. A change of zero is written too, unmarked.
  EXPECT_EQ(texts(10 + 19, 9),
            (std::vector<Text>{{.Column = 29, .Line = 9, .Value = "\uFF0D", .Mark = Plain}}));
}

}  // namespace
}  // namespace classic
