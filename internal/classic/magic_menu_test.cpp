/*
 * Plays the magic menu with scripted keys and checks windows, messages, sounds and party state
 * after each stretch of input. Most tests hand playing() a function that prepares State and calls
 * one method of the task; the test then drives that play from outside through pressed(), idle() or
 * Update(). The warp tests build their game with warpPlay() and start the play themselves. What
 * the play reports goes into captured locals, and the rest is read from the task through inside().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "internal/classic/menu_play.h"
#include "internal/classic/task_probe.h"
#include "internal/testkit/classic_work.h"

namespace classic {
namespace {

// Gives a name in the form a record stores it. The field starts zeroed and the copy back stops at
// the first zero byte, so the encoded text must be shorter than nameBytes.
std::string shiftJIS(std::string_view text) {
  std::array<std::uint8_t, nameBytes> field{};
  putName(field.data(), text);
  return std::string(reinterpret_cast<const char*>(field.data()));
}

// Only the low five bits count, so 35, which is 32 + 3, reads record 3 again. Cost 200 and power
// -300 show that neither is cut to a signed byte.
TEST(Spell, ReadsTheRecordOfTheNumbersLowFiveBits) {
  testkit::ClassicWork w;
  w.magic[3] = {.name = shiftJIS("ヒール"), .cost = 4, .power = 30};
  w.magic[27] = {.name = "BLAST", .cost = 200, .power = -300};
  w.magic[31] = {.name = "LAST", .cost = 9, .power = 1};
  auto g = prepared(w.View());
  const logicTask& t = engineSide::task(*g);
  struct {
    int number;
    spellRecord want;
  } cases[] = {
      {3, {"ヒール", 4, 30}},
      {35, {"ヒール", 4, 30}},
      {31, {"LAST", 9, 1}},
      // A spell item's negative value: -5 is 27 in its low five bits.
      {-5, {"BLAST", 200, -300}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(t.spell(c.number), c.want);
  }
}

TEST(Spells, AreTheNumbersWhoseLearningLevelTheMemberHasReached) {
  Member m = makeMember({.level = 5});
  auto learn = [&](int n, int level) {
    m.bytes[static_cast<std::size_t>(memberSpells + n)] = std::uint8_t(level);
  };
  // A learning level of 255 puts each spell out of reach at level 5, so only the numbers set below
  // can appear.
  for (int n = 0; n < magicCount; ++n) learn(n, 255);
  learn(31, 1);
  learn(0, 5);
  // One level above the member's: spell 0 at level 5 is known, this one is not until the level is
  // raised to 6.
  learn(1, 6);
  learn(9, 0);
  learn(4, 4);
  EXPECT_EQ(spells(m), (std::vector<int>{0, 4, 9, 31}));
  m.bytes[memberLevel] = 6;
  EXPECT_EQ(spells(m), (std::vector<int>{0, 1, 4, 9, 31}));
}

// The play calls pickSpell() twice in a row, so the second list shows whether page and line are
// remembered between calls. Three spells leave most of the four pages blank.
TEST(PickSpell, ShowsFourPagesOfEightWhateverTheSpellsAndOpensOnTheFirst) {
  std::vector<std::pair<int, bool>> got;
  auto g = playing([&](logicTask& t) {
    setSpell(t, 2, "HEAL", 4, 10);
    setSpell(t, 9, "ファイア", 12, 30);
    setSpell(t, 30, "LAST", 99, 1);
    Member m = learned({2, 9, 30});
    got.push_back(inside(t).pickSpell(m));
    got.push_back(inside(t).pickSpell(m));
  });
  const logicTask& t = engineSide::task(*g);
  ASSERT_TRUE(g->Update(Input{}));
  const Window& w = *inside(t).windowing.windows.back();
  EXPECT_EQ((rectangle{w.Left, w.Top, w.Right, w.Bottom}), (rectangle{4, 2, 31, 12}));
  const std::string blank(22, ' ');
  std::vector<std::optional<std::string>> page1{"HEAL" + std::string(12, ' ') + "  4p. ",
                                                "ファイア" + std::string(8, ' ') + " 12p. ",
                                                "LAST" + std::string(12, ' ') + " 99p. ",
                                                blank,
                                                blank,
                                                blank,
                                                blank,
                                                blank};
  auto lines = [&] {
    std::vector<std::optional<std::string>> out;
    for (int line = 4; line < 12; ++line) out.push_back(textAt(w, 8, line));
    return out;
  };
  EXPECT_EQ(textAt(w, 12, 3), "← Page 1 →");
  EXPECT_EQ(lines(), page1);
  pressed(*g, {"-", "D", "-", "R", "-"});
  EXPECT_EQ(textAt(w, 12, 3), "← Page 2 →");
  EXPECT_EQ(lines(), std::vector<std::optional<std::string>>(8, blank));
  EXPECT_EQ(w.Cursor->Line, 5);
  // Left from page 2 reaches page 1, and Left again wraps round to page 4.
  pressed(*g, {"L", "-", "L", "-"});
  EXPECT_EQ(textAt(w, 12, 3), "← Page 4 →");
  // Right wraps from page 4 to page 1 with the cursor still on its second row. Two steps down
  // reach the fourth row, the first blank one, where Confirm has no effect. One step up is then
  // the third row, spell 30.
  pressed(*g, {"R", "-", "D", "-", "D", "-", "C", "-"});
  EXPECT_TRUE(got.empty()) << "a blank line cannot be chosen";
  pressed(*g, {"U", "-", "C", "-"});
  ASSERT_EQ(got, (std::vector<std::pair<int, bool>>{{30, true}}));

  // The second call has opened its own list, with page and line starting from zero again.
  const Window& again = *inside(t).windowing.windows.back();
  EXPECT_EQ(textAt(again, 12, 3), "← Page 1 →");
  EXPECT_EQ(again.Cursor->Line, 4);
  pressed(*g, {"C", "-"});
  EXPECT_EQ(got.back(), (std::pair{2, true}));
}

TEST(PickSpell, AMemberWithoutSpellsSeesTheNoticeUntilConfirmOrCancel) {
  for (const char* key : {"C", "X"}) {
    SCOPED_TRACE(key);
    std::optional<std::pair<int, bool>> got;
    auto g = playing([&](logicTask& t) { got = inside(t).pickSpell(learned({})); });
    const logicTask& t = engineSide::task(*g);
    // Keys other than Confirm and Cancel must leave the notice waiting.
    pressed(*g, {"-", "D", "-", "R", "-"});
    ASSERT_FALSE(got.has_value());
    const Window& w = *inside(t).windowing.windows.back();
    EXPECT_EQ((rectangle{w.Left, w.Top, w.Right, w.Bottom}), (rectangle{30, 7, 50, 9}));
    EXPECT_EQ(w.Texts, (std::vector<Text>{{33, 8, 0, "魔法は使えません"}}));
    pressed(*g, {key, "-"});
    EXPECT_EQ(got, (std::pair{0, false}));
    EXPECT_EQ(inside(t).windowing.windows.back().get(), &w) << "the notice stays";
  }
}

// Only the second member varies; the leader can always cast, so a refusal must come from judging
// the member under the cursor. Sealed, confused, asleep and poisoned together still let the list
// open, because magicMenu() tests no status but paralysis.
TEST(MagicMenu, ADeadOrParalysedCasterDoesNothing) {
  struct {
    std::string name;
    int hp;
    std::uint8_t status;
    bool opens;
  } cases[] = {
      {"dead", 0, 0, false},
      {"paralysed", 9, Paralyzed, false},
      {"sealed, confused and asleep", 9, sealed | confused | asleep | Poisoned, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before g, because the play holds a reference to it and g is destroyed first.
    bool returned = false;
    auto g = playing([&](logicTask& t) {
      setSpell(t, 2, "HEAL", 4, 10);
      inside(t).State.Members[0] = learned({2}, {.level = 5, .hp = 9});
      inside(t).State.Members[1] = learned({2}, {.level = 5, .hp = c.hp, .status = c.status});
      inside(t).State.Party = {0, 1, noMember, noMember};
      inside(t).partyWindow();
      t.magicMenu();
      returned = true;
    });
    const logicTask& t = engineSide::task(*g);
    pressed(*g, {"-", "D", "-", "C", "-", "-"});
    const Window& top = *inside(t).windowing.windows.back();
    if (c.opens) {
      EXPECT_EQ(textAt(top, 8, 4), "HEAL" + std::string(12, ' ') + "  4p. ");
      pressed(*g, {"X", "-"});
    } else {
      // After a refusal the question is asked again: its caption is on top, and the member list
      // lies just below it.
      EXPECT_EQ(textAt(top, 52, 2), "※だれが使いますか？");
      EXPECT_EQ(inside(t).windowing.windows[inside(t).windowing.windows.size() - 2]->Cursor->Line, 5)
          << "the member list stays on the caster";
    }
    // Where the list opened, the Cancel above closed it; this one leaves the member question and
    // so the menu.
    pressed(*g, {"X", "-"});
    EXPECT_TRUE(returned);
  }
}

// The item number given to cast() as id. It is the only item in stock, so its count is Counts[0].
constexpr int scroll = 8;

// Each row is one call of cast() on a fresh game. The rows cover both sides of the MP check,
// targets that a spell cannot help, the whole-party heal, a number without field effect, and the
// same two outcomes for an item in place of a caster.
TEST(Cast, SpendsMPThenActsOrPrintsThatNothingHappened) {
  const std::string nothing = "しかし、何も起きなかった！";
  struct {
    std::string name;
    int caster;
    int number;
    int cost;
    memberFields target;
    // What stands in the message window at the end. A "#" in the printed text starts a new line
    // here, and neither it nor "_" is part of the text.
    std::vector<std::string> lines;
    // Each heal has power 2 and restores 2, so 10 becomes 12 and 3 becomes 5. The revived member
    // gets 18, an eighth of the HP limit rounded down.
    int hpAfter;
    // The cost is taken even when nothing happens: the heal on the dead goes from 4 to 0, and the
    // battle spell from 4 to 3. Only the cast that is one MP short leaves it alone.
    int mpAfter;
    // A cure clears the whole byte, sleep included, though only poison and paralysis get a line. A
    // revival leaves poison in place.
    std::uint8_t statusAfter;
    // The stock starts at 3 and drops to 2 only for the scroll of spell 1; spell 9 lies above
    // cure, so its scroll stays.
    int scrollsAfter;
    // The confirm sound comes from the target question, so rows without that question lack it.
    // Scrolls make no spell sound, and neither does a cast refused for want of MP.
    std::vector<Sound> sounds;
  } cases[] = {
      {"MP equal to the cost",
       0,
       1,
       4,
       {.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 10, .mp = 4},
       {"HEROは", "S1の魔法を唱えた！", "HEROのＨＰが2 p.回復した！"},
       12,
       0,
       0,
       3,
       {{EffectSound, confirmEffect}, {EffectSound, spellEffect}}},
      {"one MP short",
       0,
       1,
       5,
       {.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 10, .mp = 4},
       {"ＭＰが足りない！"},
       10,
       4,
       0,
       3,
       {{EffectSound, confirmEffect}}},
      {"a heal on the dead",
       0,
       1,
       4,
       {.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 0, .mp = 4},
       {"HEROは", "S1の魔法を唱えた！", nothing},
       0,
       0,
       0,
       3,
       {{EffectSound, confirmEffect}, {EffectSound, spellEffect}}},
      {"revival keeps the status",
       0,
       revival,
       0,
       {.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 0, .mp = 4, .status = Poisoned},
       {"HEROは", "S6の魔法を唱えた！", "HEROが生き返った！"},
       18,
       4,
       Poisoned,
       3,
       {{EffectSound, confirmEffect}, {EffectSound, spellEffect}}},
      {"revival of the living",
       0,
       revival,
       0,
       {.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 3, .mp = 4},
       {"HEROは", "S6の魔法を唱えた！", nothing},
       3,
       4,
       0,
       3,
       {{EffectSound, confirmEffect}, {EffectSound, spellEffect}}},
      {"cure of poison and paralysis",
       0,
       cure,
       0,
       {.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 3, .mp = 4, .status = Poisoned | Paralyzed | asleep},
       {"HEROは", "S7の魔法を唱えた！", "HEROの毒が消えた！", "HEROの麻痺が回復した！"},
       3,
       4,
       0,
       3,
       {{EffectSound, confirmEffect}, {EffectSound, spellEffect}}},
      {"a whole-party heal reports once",
       0,
       allHeal + 1,
       0,
       {.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 3, .mp = 4},
       {"HEROは", "S4の魔法を唱えた！", "ＨＰがそれぞれ2 p.ずつ回復した！"},
       5,
       4,
       0,
       3,
       {{EffectSound, spellEffect}}},
      {"a battle spell",
       0,
       9,
       1,
       {.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 3, .mp = 4},
       {"HEROは", "S9の魔法を唱えた！", nothing},
       3,
       3,
       0,
       3,
       {{EffectSound, lateSpellEffect}}},
      {"a scroll of a heal is used up",
       -1,
       1,
       4,
       {.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 3, .mp = 4},
       {"SCROLLを使った！", "HEROのＨＰが2 p.回復した！"},
       5,
       4,
       0,
       2,
       {{EffectSound, confirmEffect}}},
      {"a scroll of spell 9 is kept",
       -1,
       9,
       4,
       {.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 3, .mp = 4},
       {"SCROLLを使った！", nothing},
       3,
       4,
       0,
       3,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool returned = false;
    auto g = playing([&](logicTask& t) {
      setSpell(t, c.number, "S" + std::to_string(c.number), c.cost, 2);
      setItem(t, scroll, "SCROLL", spellKind, c.number);
      fillStock(t, {{scroll, 3}});
      inside(t).State.Members[0] = makeMember(c.target);
      // A dead second member: the whole-party heal reaches this slot too and must not bring it
      // back to life.
      inside(t).State.Members[1] = makeMember({.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 0});
      inside(t).State.Party = {0, 1, noMember, noMember};
      inside(t).cast(c.caster, scroll, c.number);
      returned = true;
    });
    const logicTask& t = engineSide::task(*g);
    // Confirm answers the target question, where there is one, with the first member.
    bool asks = c.number != allHeal + 1 && c.number != 9;
    std::vector<Sound> sounds = pressed(*g, {"-", asks ? "C" : "-", "-"});
    // The flash takes 360 ms, about 22 updates, so 30 are enough to reach the report, where the
    // play waits.
    ASSERT_TRUE(idle(*g, 30));
    EXPECT_EQ(messageTexts(t), c.lines);
    // These sounds came during the idle updates, after the ones pressed() returned, so appending
    // them keeps the order.
    for (const Sound& s : g->TakeSounds()) sounds.push_back(s);
    EXPECT_EQ(sounds, c.sounds);
    // Confirm ends the wait at the report and lets cast() return.
    pressed(*g, {"C", "-", "-"});
    EXPECT_TRUE(returned);
    const Member& m = inside(t).State.Members[0];
    EXPECT_EQ(m.HP(), c.hpAfter);
    EXPECT_EQ(m.MP(), c.mpAfter);
    EXPECT_EQ(m.Status(), c.statusAfter);
    EXPECT_EQ(inside(t).State.Members[1].HP(), 0) << "the dead stay dead";
    EXPECT_EQ(inside(t).State.Counts[0], c.scrollsAfter);
    EXPECT_EQ(inside(t).windowing.message.row, 1);
  }
}

TEST(Cast, ACancelledTargetQuestionCostsNothing) {
  // Slot 0 would pay with MP and -1 with a scroll; the cancel comes before either is taken.
  for (int caster : {0, -1}) {
    SCOPED_TRACE(caster);
    bool returned = false;
    auto g = playing([&](logicTask& t) {
      setSpell(t, 1, "S1", 4, 2);
      setItem(t, scroll, "SCROLL", spellKind, 1);
      fillStock(t, {{scroll, 3}});
      inside(t).State.Members[0] = makeMember({.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 3, .mp = 4});
      inside(t).State.Party = {0, noMember, noMember, noMember};
      inside(t).cast(caster, scroll, 1);
      returned = true;
    });
    const logicTask& t = engineSide::task(*g);
    pressed(*g, {"-", "X", "-"});
    EXPECT_TRUE(returned);
    // The message window is opened only after the target is chosen, so it does not exist yet.
    EXPECT_EQ(inside(t).windowing.message.window, nullptr) << "nothing printed";
    EXPECT_EQ(inside(t).State.Members[0].MP(), 4);
    EXPECT_EQ(inside(t).State.Counts[0], 3);
  }
}

TEST(Cast, TheMessageRowGoesBackWhenThePlayEndsDuringTheReport) {
  auto g = playing([](logicTask& t) {
    // The cost is 0 because the member below is made without any MP.
    setSpell(t, 1, "S1", 0, 2);
    inside(t).State.Members[0] = makeMember({.level = 10, .growth = {0, 0, 12, 1, 0}, .hp = 3});
    inside(t).State.Party = {0, noMember, noMember, noMember};
    inside(t).cast(0, 0, 1);
  });
  pressed(*g, {"-", "C", "-"});
  ASSERT_TRUE(idle(*g, 30));
  const logicTask& t = engineSide::task(*g);
  ASSERT_EQ(inside(t).windowing.message.row, 11) << "waiting in the menu's message window";
  // Closing the game unwinds the play from its wait inside cast(), and the guard there must still
  // put the row back from 11 to 1.
  g->Close();
  EXPECT_EQ(inside(t).windowing.message.row, 1);
}

TEST(SpellFlash, LightensInTwelveStepsOf30MillisecondsAndPutsTheToneBack) {
  bool returned = false;
  auto g = playing([&](logicTask& t) {
    inside(t).State.Tone = 2;
    inside(t).spellFlash();
    returned = true;
  });
  const logicTask& t = engineSide::task(*g);
  std::vector<int> fades;
  int updates = 0;
  // The limit of 40 lets a flash that never ends fail the test rather than hang it.
  while (!returned && updates < 40) {
    // The update in which the play finishes may report the end, which is no failure here.
    ASSERT_TRUE(g->Update(Input{}) || returned);
    if (returned) break;
    ++updates;
    EXPECT_EQ(inside(t).State.Tone, noTone);
    // A step of 30 ms lasts longer than one update, so a fade level is noted only when it changes.
    if (fades.empty() || fades.back() != inside(t).showing.fade) fades.push_back(inside(t).showing.fade);
  }
  EXPECT_EQ(fades, (std::vector<int>{-1, -2, -3, -4, -5, -6, -7, -8, -9, -10, -11, 0}));
  // Twelve delays of 30 ms make 360 ms. At 60 updates a second that is 21.6 updates: 21 whole
  // ones, with the remaining 600 thousandths left in debt.
  EXPECT_EQ(updates, 21);
  EXPECT_EQ(inside(t).debt, 600);
  EXPECT_EQ(inside(t).State.Tone, 2);
  EXPECT_EQ(inside(t).showing.fade, 0);
}

// A play of fieldWork whose leader knows only the return spell, with the teleport point on screen 264
// (bank 5) at cell (5, 7).
std::unique_ptr<Game> warpPlay(int screen) {
  auto g = prepared(fieldWork().View());
  logicTask& t = engineSide::task(*g);
  setSpell(t, warp, "WARP", 0, 0);
  inside(t).State.Members[0] = learned({warp}, {.level = 5, .hp = 9});
  inside(t).State.Party = {0, noMember, noMember, noMember};
  inside(t).State.Return = Place{screen, 5, 7};
  inside(t).State.ReturnTone = 2;
  inside(t).State.ReturnSong = 9;
  return g;
}

// Goes the whole way through openMenu(), so it also checks that the warp is passed up and closes
// every window. The new tone, song and place must be those stored with the return point.
TEST(ReturnToPoint, FadesToTheTeleportPointAndTheFieldMenuCloses) {
  auto g = warpPlay(264);
  std::optional<bool> closed;
  ASSERT_TRUE(engineSide::start(*g, [&](logicTask& t) { closed = t.openMenu(); }).ok());
  const logicTask& t = engineSide::task(*g);
  // The magic entry, the leader, the first spell.
  std::vector<Sound> sounds = pressed(*g, {"-", "D", "-", "C", "-", "C", "-", "C"});
  std::vector<int> fades;
  // Runs until the play ends, noting the fade after each update; 200 is only an upper bound.
  for (int i = 0; i < 200 && g->Update(Input{}); ++i) {
    fades.push_back(inside(t).showing.fade);
    for (const Sound& s : g->TakeSounds()) sounds.push_back(s);
  }
  ASSERT_EQ(closed, true);
  EXPECT_EQ(inside(t).State.Screen, 264);
  EXPECT_EQ(inside(t).field.bank, 5);
  EXPECT_EQ(inside(t).field.objects[0].x, 5);
  EXPECT_EQ(inside(t).field.objects[0].y, 7);
  EXPECT_EQ(inside(t).State.Tone, 2);
  EXPECT_EQ(inside(t).State.Song, 9);
  EXPECT_TRUE(inside(t).field.warped);
  EXPECT_TRUE(inside(t).windowing.windows.empty());
  // The song starts while the screen is dark, and the fade in after it adds no sound.
  EXPECT_EQ(sounds.back(), (Sound{SongSound, 9}));

  // After the cast's flash: 15 levels out and 14 back in, two updates each, then the menu is gone.
  auto last = std::find_if(fades.rbegin(), fades.rend(), [](int f) { return f < 0; });
  // base() points just past the last negative level, the -11 of the flash. The zeros of its
  // twelfth step follow and are dropped next, so the list begins with the first level of the fade
  // out.
  std::vector<int> fade(last.base(), fades.end());
  fade.erase(fade.begin(), std::find_if(fade.begin(), fade.end(), [](int f) { return f != 0; }));
  std::vector<int> want;
  for (int level = 1; level <= 15; ++level) want.insert(want.end(), {level, level});
  for (int level = 14; level >= 1; --level) want.insert(want.end(), {level, level});
  // 29 levels of two updates each, 58 entries in all. Level 15 appears for one pair only, since
  // the way back starts at 14.
  EXPECT_EQ(fade, want);
  EXPECT_EQ(inside(t).showing.fade, 0);
}

// Calls returnToPoint() directly, without the menu. The jump to the bad screen ends the play, so
// idle() returns false and the reason is left in Err().
TEST(ReturnToPoint, AScreenOutsideTheWorldEndsThePlay) {
  auto g = warpPlay(1024);
  ASSERT_TRUE(engineSide::start(*g, [](logicTask& t) { inside(t).returnToPoint(); }).ok());
  EXPECT_FALSE(idle(*g, 40));
  EXPECT_EQ(g->Err().Message(), "invalid map 16");
}

}  // namespace
}  // namespace classic
