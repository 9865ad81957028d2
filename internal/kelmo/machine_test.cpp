/*
 * Checks how many frames scripts, screen effects, rests and messages take and what shows in them.
 * runner puts a script into an event on a small map and starts it; after that each frame() is one
 * call of AdvanceWithInput, so the tests count frames exactly. Many scripts end with command 0x16
 * and the operands 1, 0, 0, 0, which adds 1 to Money: the frame in which Money changes is the one
 * in which the script got past the command before it.
 */
#include <gtest/gtest.h>

#include "internal/base/sjis.h"
#include "internal/base/utf8.h"
#include "internal/kelmo/dialogue.h"
#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field_clock.h"
#include "internal/kelmo/play_fixture.h"
#include "internal/kelmo/scenario_probe.h"
#include "internal/kelmo/screen_effects.h"
#include "internal/kelmo/script.h"
#include "internal/testkit/kelmo_draws.h"

namespace kelmo {
namespace {

using testkit::KelmoCommand;
using testkit::KelmoEvent;
using testkit::KelmoMap;
using testkit::KelmoPage;
using testkit::KelmoScript;

base::Bytes sjis(std::string_view utf8) {
  std::string out;
  base::ForEachRune(utf8, [&](char32_t r, size_t, size_t) { out += *base::EncodeShiftJIS(r); });
  return base::ToBytes(out);
}

// Command 0x01 carries its message in Shift JIS, so the tests can write their text in UTF-8 and
// have it encoded here.
base::Bytes text(std::string_view utf8) {
  return KelmoCommand(0x01, [&] {
    base::Bytes b = sjis(utf8);
    return std::vector<std::uint8_t>(b.begin(), b.end());
  }());
}

base::Bytes op(std::uint8_t code, std::vector<std::uint8_t> operands = {}, std::uint8_t group = 0) {
  return KelmoCommand(code, std::move(operands), group);
}

// A map whose event in slot 2 runs the given script when started.
struct Runner {
  Play p;
  Scenario& s() { return *p.s; }
  base::Status frame(bool confirm = false, bool fast = false) { return p.s->AdvanceWithInput(confirm, fast); }
  // Frames until the script waits on the player or ends; how many it took.
  int until(std::function<bool()> done, int limit = 2000) {
    for (int i = 1; i <= limit; i++) {
      // A failed frame is reported but does not stop the loop. done is asked after the frame, so
      // the first frame counts as 1.
      EXPECT_TRUE(frame().ok());
      if (done()) return i;
    }
    return -1;
  }
};

Runner runner(base::Bytes script, std::vector<KelmoEvent> more = {}) {
  KelmoMap map;
  map.battleMusic = "BATTLE";
  map.events = {KelmoEvent{.slot = 2, .x = 5, .y = 6, .pages = {KelmoPage{.script = std::move(script)}}}};
  map.events.insert(map.events.end(), more.begin(), more.end());
  testkit::KelmoSave save = saveOn(3, 5, 5);
  Runner r{enterPlay(save, map, {})};
  EXPECT_TRUE(r.p.entered.ok());
  EXPECT_TRUE(inside(*r.p.s).startEvent(2, eventConfirm));
  return r;
}

TEST(Machine, TheCommandBudget) {
  // 300 commands against a budget of 256 a frame: the first frame stops at 256 with the event
  // still busy, the second runs the other 44 and ends it.
  std::vector<base::Bytes> commands(300, op(0x16, {1, 0, 0, 0}));
  Runner r = runner(KelmoScript(commands));
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Money, 256u);
  EXPECT_TRUE(r.s().Busy());
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Money, 300u);
  EXPECT_FALSE(r.s().Busy());
}

TEST(Machine, AMessageThatEndsTheScriptsBytesStaysUntilAKeyLikeOneBeforeAnOpcode0) {
  for (bool endCommand : {true, false}) {
    SCOPED_TRACE(endCommand ? "with an opcode 0" : "at the end of the bytes");
    base::Bytes script = text("AB");
    if (endCommand) script.push_back(0);
    Runner r = runner(script);
    // The end of the script gives the player back.
    inside(r.s()).playerCommand = 1;
    for (int i = 0; i < 30; i++) ASSERT_TRUE(r.frame().ok());
    EXPECT_EQ(r.s().Message, std::vector<std::string>{"AB"}) << "shown whole";
    EXPECT_TRUE(r.s().WaitingForDialogueInput());
    EXPECT_TRUE(r.s().Busy());
    EXPECT_EQ(inside(r.s()).playerCommand, 1) << "not ended while the message shows";
    ASSERT_TRUE(r.frame(true).ok());
    EXPECT_TRUE(r.s().Message.empty());
    EXPECT_FALSE(r.s().Busy());
    EXPECT_EQ(inside(r.s()).playerCommand, 0) << "ended once the message closed";
  }
}

TEST(Machine, FramesHeldByEachWait) {
  struct Case {
    const char* name;
    base::Bytes command;
    int next;  // the frame after the command's own in which the next command runs (0: the same frame)
  } cases[] = {
      {"shake: 11 frames held", op(0x33), 12},
      {"tint of speed 2: 13 frames held", op(0x36, {4, 2}), 14},
      {"pause of 2 units", op(0x13, {2}), 13},
      {"pause of 0", op(0x13, {0}), 0},
      {"flash", op(0x32), 13},
      {"fade out at speed 1", op(0x34, {1}), 18},
      {"fade at speed 0", op(0x34, {0}), 0},
      {"two clocks of motion: 24 frames with the command's", op(0x57, {2}), 24},
      {"no clocks of motion", op(0x57, {0}), 0},
      {"a quarter clock", op(0x58), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Runner r = runner(KelmoScript({c.command, op(0x16, {1, 0, 0, 0})}));
    // until counts the command's own frame as 1, so taking 1 off gives 0 for the same frame. A
    // pause of 2 units holds 12 further frames and gives 13, while a wait of two motion clocks
    // spends the first of its 24 frames in the command's own and gives 24.
    EXPECT_EQ(r.until([&] { return r.s().Money == 1; }) - 1, c.next);
  }
}

TEST(Machine, TintSteps) {
  Runner r = runner(KelmoScript({op(0x36, {4, 2}), op(0x16, {1, 0, 0, 0})}));
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Palette, 5);
  EXPECT_EQ(r.s().Tint(), (Tint{0, 0, 0}));
  std::vector<int> steps;
  while (r.s().Money == 0) {
    ASSERT_TRUE(r.frame().ok());
    steps.push_back(r.s().Tint().Step);
  }
  // Speed 2 keeps each step from 1 to 6 for two frames. The 13 frames held run from the first 0 to
  // the second 6, and the last 0 comes from the frame that ends the tint and adds the money.
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 0}));
}

TEST(Machine, ShakeOffsets) {
  screenEffects fx;
  fx.startShake();
  std::vector<int> got{fx.ShakeOffset()};
  while (fx.stepShake()) got.push_back(fx.ShakeOffset());
  got.push_back(fx.ShakeOffset());
  // The first value is read before a step and the last after stepShake has returned false, which
  // leaves the 11 frames held in between.
  EXPECT_EQ(got, (std::vector<int>{0, 0, 16, 16, 0, 0, 16, 16, 0, 0, 16, 16, 0}));
}

TEST(Machine, FlashAndPicture) {
  Runner r = runner(KelmoScript({op(0x32), op(0x3A, {7, 0}), op(0x16, {1, 0, 0, 0})}));
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Brightness, 1.2);
  std::vector<double> seen;
  for (int i = 0; i < 12; i++) {
    ASSERT_TRUE(r.frame().ok());
    seen.push_back(r.s().Brightness);
  }
  // Up by 0.06 for seven frames, from 1.2 to 1.62, then down to 1.0 in five. The comparison is
  // exact, so a brightness built by repeated adding could miss these values through rounding.
  EXPECT_EQ(seen, (std::vector<double>{1.26, 1.32, 1.38, 1.44, 1.5, 1.56, 1.62, 1.56, 1.44, 1.32, 1.2, 1.0}));
  ASSERT_TRUE(r.frame().ok());  // the picture command: one black frame first
  EXPECT_EQ(r.s().Picture, -1);
  EXPECT_EQ(r.s().Brightness, 0.0);
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Picture, 7);
  EXPECT_EQ(r.s().Brightness, 1.0);
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Picture, 7);  // until a key press
  ASSERT_TRUE(r.frame(true).ok());
  EXPECT_EQ(r.s().Picture, -1);
  EXPECT_EQ(r.s().Brightness, 0.0);
  EXPECT_EQ(r.s().Money, 0u);
  // The black frame after the key takes no command; this one restores the light and, with no
  // picture left to show, runs on into the script.
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Brightness, 1.0);
  EXPECT_EQ(r.s().Money, 1u);
}

TEST(Machine, KeyWaitCountsTheClock) {
  Runner r = runner(KelmoScript({op(0x0E), op(0x16, {1, 0, 0, 0})}));
  ASSERT_TRUE(r.frame().ok());
  const int clock = scenarioProbe::clock(r.s()).now();
  ASSERT_TRUE(r.frame().ok());
  ASSERT_TRUE(r.frame().ok());
  // The clock goes on during both frames held without a key, though the script stands still.
  EXPECT_EQ(scenarioProbe::clock(r.s()).now(), clock + 2);
  EXPECT_EQ(r.s().Money, 0u);
  ASSERT_TRUE(r.frame(true).ok());
  EXPECT_EQ(r.s().Money, 1u);
}

TEST(Machine, RestHoldsIts168Frames) {
  // The key wait keeps the script busy, so the rest begins in the middle of an event. The INN song
  // stays for 168 frames, and frame 169 brings back song and light although no key was pressed.
  Runner r = runner(KelmoScript({op(0x16, {1, 0, 0, 0}), op(0x0E), op(0x16, {1, 0, 0, 0})}));
  ASSERT_TRUE(r.frame().ok());
  r.s().Music = "TOWN";
  r.s().Brightness = 0.5;
  scenarioProbe::rest(r.s(), 0);
  EXPECT_EQ(r.s().Music, "INN");
  EXPECT_EQ(r.s().Brightness, 0.0);
  EXPECT_EQ(inside(r.s()).saved[savedTransaction], 1);
  for (int i = 0; i < 168; i++) ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Music, "INN");
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Music, "TOWN");
  EXPECT_EQ(r.s().Brightness, 0.5);

  // Aborted during a rest, the song and the light come back at once.
  scenarioProbe::rest(r.s(), 0);
  r.s().Abort();
  EXPECT_EQ(r.s().Music, "TOWN");
  // Abort sets full light after finishRest, so the 0.5 from before the rest does not stay.
  EXPECT_EQ(r.s().Brightness, 1.0);
  EXPECT_FALSE(r.s().Busy());
  EXPECT_EQ(scenarioProbe::machine(r.s()).failures(), std::set<int>{2});
}

TEST(Dialogue, RevealDelays) {
  Runner r = runner(KelmoScript({text("AB"), text("あい"), op(0x16, {1, 0, 0, 0})}));
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Message, std::vector<std::string>{"A"});
  EXPECT_EQ(scenarioProbe::talk(r.s()).revealDelay(), 480);
  EXPECT_FALSE(r.s().WaitingForDialogueInput());
  ASSERT_TRUE(r.frame().ok());  // 480 - 1000 + 480 < 1: both shown, nothing left to wait
  EXPECT_EQ(r.s().Message, std::vector<std::string>{"AB"});
  EXPECT_EQ(scenarioProbe::talk(r.s()).revealDelay(), 0);
  EXPECT_TRUE(r.s().WaitingForDialogueInput());
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Message, std::vector<std::string>{"AB"});  // waits for a key
  ASSERT_TRUE(r.frame(true).ok());
  EXPECT_EQ(r.s().Message, std::vector<std::string>{"あ"});
  EXPECT_EQ(scenarioProbe::talk(r.s()).revealDelay(), 960);
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Message, std::vector<std::string>{"あい"});
  // Each frame takes 1000 off the delay and each glyph adds its own: 960 - 1000 is -40, so the
  // second glyph shows, and its 960 brings the delay to 920.
  EXPECT_EQ(scenarioProbe::talk(r.s()).revealDelay(), 920);
  // A message enters the history when it closes, so the one on screen is not in it yet.
  EXPECT_EQ(r.s().MessageHistory(), (std::vector<std::vector<std::string>>{{"AB"}}));
  ASSERT_TRUE(r.frame().ok());
  ASSERT_TRUE(r.frame(true).ok());
  EXPECT_FALSE(r.s().Busy());
  EXPECT_EQ(r.s().MessageHistory(), (std::vector<std::vector<std::string>>{{"AB"}, {"あい"}}));
}

TEST(Dialogue, Steps) {
  struct Case {
    const char* name;
    base::Bytes line;
    std::vector<dialogueStep> steps;
    std::string visible;
  } cases[] = {
      {"half-width", sjis("AB"), {{0, 1, revealGlyph, 480}, {0, 2, revealGlyph, 480}}, "AB"},
      {"full-width", sjis("あい"), {{0, 3, revealGlyph, 960}, {0, 6, revealGlyph, 960}}, "あい"},
      {"half-width katakana", sjis("ｱ"), {{0, 3, revealGlyph, 480}}, "ｱ"},
      {"immediate",
       sjis("a\\>bc"),
       {{0, 1, revealGlyph, 480}, {0, 2, revealGlyph, 0}, {0, 3, revealGlyph, 0}},
       "abc"},
      {"timed pause",
       sjis("a\\.b"),
       {{0, 1, revealGlyph, 480}, {0, 1, pauseTimed, 0}, {0, 2, revealGlyph, 480}},
       "ab"},
      {"key pause", sjis("a\\!"), {{0, 1, revealGlyph, 480}, {0, 1, pauseKey, 0}}, "a"},
      {"money", sjis("\\$"), {{0, 0, pauseMoney, 0}}, ""},
      {"no final wait", sjis("\\^"), {{0, 0, skipFinalWait, 0}}, ""},
      {"at sign", sjis("\\@x"), {{0, 1, revealGlyph, 480}}, "x"},
      {"another escape is a glyph", sjis("\\q"), {{0, 1, revealGlyph, 480}, {0, 2, revealGlyph, 480}}, "\\q"},
      {"a backslash at the end", sjis("x\\"), {{0, 1, revealGlyph, 480}, {0, 2, revealGlyph, 480}}, "x\\"},
      {"trailing NULs", base::Bytes{'z', 0, 0}, {{0, 1, revealGlyph, 480}}, "z"},
  };
  // A step holds the line, the bytes of visible UTF-8 shown so far, the kind and the delay. The
  // delay follows the glyph's width and not its bytes: a half-width katakana takes 3 bytes but
  // waits 480. Escapes that are acted on add no visible text, and glyphs after the \> escape have
  // a delay of 0.
  for (const auto& c : cases) {
    std::vector<dialogueStep> steps;
    auto visible = revealSteps(c.line, 0, steps);
    ASSERT_TRUE(visible.has_value()) << c.name;
    EXPECT_EQ(*visible, c.visible) << c.name;
    EXPECT_EQ(steps, c.steps) << c.name;
  }
  std::vector<dialogueStep> steps;
  // A lead byte without its second byte fails the whole line, even after a good letter.
  auto bad = revealSteps(base::Bytes{'a', 0x81}, 0, steps);
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(base::Is(bad.error(), base::ErrShiftJIS));
}

TEST(Dialogue, PausesWhilePlaying) {
  Runner r = runner(KelmoScript({text("\\>ab\\!cd\\$"), text("\\>x\\^"), op(0x16, {1, 0, 0, 0})}));
  r.s().Money = 1234567;
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Message, std::vector<std::string>{"ab"});
  EXPECT_TRUE(scenarioProbe::talk(r.s()).keyPause());
  EXPECT_TRUE(r.s().WaitingForDialogueInput());
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Message, std::vector<std::string>{"ab"});
  ASSERT_TRUE(r.frame(true).ok());
  EXPECT_EQ(r.s().Message, std::vector<std::string>{"abcd"});
  // The window shows the limit in place of 1234567.
  EXPECT_EQ(r.s().MoneyWindow, "999999Ｇ");
  ASSERT_TRUE(r.frame(true).ok());  // closes and shows the next, which closes by itself
  EXPECT_EQ(r.s().Message, std::vector<std::string>{"x"});
  EXPECT_TRUE(r.s().MoneyWindow.empty());
  EXPECT_FALSE(r.s().WaitingForDialogueInput());
  ASSERT_TRUE(r.frame().ok());
  EXPECT_TRUE(r.s().Message.empty());
  EXPECT_EQ(r.s().Money, 999999u);
}

TEST(Dialogue, FastTextStopsAtTimedPauses) {
  Runner r = runner(KelmoScript({text("abcdef\\.gh"), op(0x16, {1, 0, 0, 0})}));
  ASSERT_TRUE(r.frame().ok());
  EXPECT_EQ(r.s().Message, std::vector<std::string>{"a"});
  ASSERT_TRUE(r.frame(false, true).ok());
  EXPECT_EQ(r.s().Message, std::vector<std::string>{"abcdef"});
  EXPECT_EQ(scenarioProbe::talk(r.s()).revealDelay(), 24000);
  int frames = 0;
  while (r.s().Message[0] != "abcdefgh") {
    ASSERT_TRUE(r.frame(false, true).ok());
    frames++;
  }
  // 24000 at 1000 a frame makes 24 frames, so fast text does not shorten a timed pause.
  EXPECT_EQ(frames, 24);
}

TEST(Dialogue, MoneyWithoutTheWorkHasNoCurrency) {
  auto s = NewScenario(Location{});
  s->Money = 42;
  // The number is set right in six places, as wide as the limit of 999999.
  EXPECT_EQ(scenarioProbe::moneyText(*s), "    42");
}

}  // namespace
}  // namespace kelmo
