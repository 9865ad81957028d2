/*
 * Checks the party list and the status screen cell by cell, each expected text being looked up at
 * its exact column and line. The panels are called directly on a fresh Game, without scripted
 * keys, and the windows they leave open are then read. A missing value in a case means that no
 * text may start at that cell.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "internal/classic/party_play.h"
#include "internal/classic/scripted_play.h"
#include "internal/classic/task_probe.h"

namespace classic {
namespace {

TEST(PartyWindow, ListsEachMemberUnderTheHeadings) {
  Game g;
  logicTask& t = engineSide::task(g);
  // Limits 5 x 20 + 30 = 130 and 5 x 7 = 35; the stored maxima are not shown.
  inside(t).State.Members[3] =
      makeMember({.name = "ARIA", .level = 5, .growth = {0, 0, 20, 7, 0}, .hp = 0, .mp = 12});
  // A stored maximum of 999 differs from the computed 130, so a panel that read it would fail.
  inside(t).State.Members[3].setWord(memberMaxHP, 999);
  inside(t).State.Members[6] = makeMember({.name = "BORIS", .level = 12, .hp = 1});
  inside(t).State.Party = {3, noMember, 6, noMember};
  inside(t).partyWindow();
  ASSERT_FALSE(inside(t).windowing.windows.empty());
  const Window& w = *inside(t).windowing.windows.back();
  EXPECT_EQ((std::array{w.Left, w.Top, w.Right, w.Bottom}), (std::array{22, 3, 75, 8}));
  struct {
    int column, line;
    std::optional<std::string> want;
  } cases[] = {
      {52, 3, " HP/ MAX "}, {63, 3, " MP/ MAX "},  {29, 4, "ARIA"},       {47, 4, "L5 "},
      {51, 4, "   0/ 130"}, {62, 4, "  12/  35"},  {71, 4, "　死"},       {29, 6, "BORIS"},
      {47, 6, "L12"},       {71, 6, std::nullopt}, {29, 5, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << "," << c.line);
    EXPECT_EQ(textAt(w, c.column, c.line), c.want);
  }
}

// One cell to look up, with the level and experience of the member shown; the other fields are the
// same for the cases, apart from attack growth.
struct statusCase {
  std::string name;
  int level;
  std::int32_t exp;
  int column, line;
  std::optional<std::string> want;
};

// At level 1 attack growth is 10 and the sword adds 15, so attack shows 10 + 10 + 15 = 35, while
// strength leaves the sword out and shows 20. Level 2 needs 10 experience: with 4 gathered 6 are
// missing, and with 12 the figure is -2.
TEST(StatusScreen, ShowsTheMemberBesideItsAbilities) {
  statusCase cases[] = {
      {"the level", 1, 4, 63, 1, "レベル　１"},
      {"what is missing to level 2", 1, 4, 57, 6, ideographicSpaces(7) + "６ｐ．"},
      {"experience gathered", 1, 4, 57, 5, ideographicSpaces(7) + "４ｐ．"},
      {"the label at the top level", 99, 4, 35, 6, "次のレベルまで　あと"},
      {"no figure at the top level", 99, 4, 57, 6, std::nullopt},
      {"from level 20 on", 20, 0, 57, 6, ideographicSpaces(3) + "２２１６８ｐ．"},
      {"more than needed shows below 0", 1, 12, 57, 6, ideographicSpaces(6) + "－２ｐ．"},
      {"attack, padded", 1, 0, 35, 8, "攻撃力…３５" + ideographicSpaces(2)},
      {"defence", 1, 0, 35, 9, "防御力…１０" + ideographicSpaces(2)},
      {"quickness two columns left", 1, 0, 33, 13, "すばやさ…０" + ideographicSpaces(3)},
      {"strength", 1, 0, 39, 10, "力…２０" + ideographicSpaces(2)},
      {"the weapon", 1, 0, 35 + 18, 8, "武器／sword"},
      {"no parentheses with the switch off", 1, 0, 35 + 13, 8, std::nullopt},
      {"HP", 1, 0, 41, 2, "ＨＰ　　　　９／"},
      {"the HP limit", 1, 0, 57, 2, "ｍａｘ　　　３０"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    logicTask& t = engineSide::task(g);
    setItem(t, 1, "sword", weaponKind, 15);
    Member m = makeMember({.level = c.level,
                           .growth = {static_cast<std::uint8_t>(c.level == 1 ? 10 : 0), 0, 0, 0, 0},
                           .hp = 9,
                           .exp = c.exp,
                           .gear = {1, noItem, noItem, noItem, noItem}});
    t.statusScreen(m);
    // The second window comes from showGold, so the status window is taken from the front of the
    // list.
    ASSERT_EQ(inside(t).windowing.windows.size(), 2u);
    const Window& w = *inside(t).windowing.windows[0];
    EXPECT_EQ((std::array{w.Left, w.Top, w.Right, w.Bottom}), (std::array{30, 0, 79, 15}));
    EXPECT_EQ(textAt(w, c.column, c.line), c.want);
  }
}

// Quickness is 10 x 100 = 1000 bare and 1234 with the ring's 234. The bare value appears in
// parentheses only because the equipment comfort is on.
TEST(StatusScreen, MovesLeftForTheLongestRowWithTheSwitchOn) {
  Game g;
  g.ComfortEquipment();
  logicTask& t = engineSide::task(g);
  setItem(t, 4, "リング", ringKind, 234);
  Member m = makeMember(
      {.name = "CID", .level = 10, .growth = {0, 100, 0, 0, 0}, .gear = {noItem, noItem, noItem, noItem, 4}});
  t.statusScreen(m);
  const Window& w = *inside(t).windowing.windows[0];
  // Shift 12: the window starts at 18 and the panel's base column is 23.
  EXPECT_EQ(w.Left, 18);
  // Columns are those of the unshifted screen less 12: the name moves from 35 to 23 and the level
  // from 63 to 51.
  EXPECT_EQ(textAt(w, 23, 1), "CID");
  EXPECT_EQ(textAt(w, 51, 1), "レベル１０");
  EXPECT_EQ(textAt(w, 21, 13), "すばやさ…１２３４");
  EXPECT_EQ(textAt(w, 23 + 17, 13), "（１０００）");
  EXPECT_EQ(textAt(w, 23 + 31, 8 + 4), "指輪／リング");
}

}  // namespace
}  // namespace classic
