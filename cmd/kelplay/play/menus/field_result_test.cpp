/*
 * Steps a fieldResult frame by frame, without a play session in most tests, and checks when its
 * flash, its outcome lines and its settling fall. opening() builds a result of a chosen kind, and
 * run() updates it the way an owner would and records a timeline to compare with the expected
 * frames. The remaining tests cover how a result is constructed, how a travel step waits for the
 * fade, and where the window's two rows land on screen. Frames count from 1, the first one after
 * the cast.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/play/menus/field_menu_rig.h"
#include "cmd/kelplay/play/menus/field_result.h"

namespace kelplay {
namespace {

// A flash color with alpha 0 gives a spell that does not flash; the timing cases depend on this to
// get the plain opening.
kelmo::FieldSpell spellOf(base::Color flash, int sound = 7) {
  kelmo::FieldSpell spell;
  spell.Name = "ヒール";
  spell.flash = flash;
  spell.sound = sound;
  return spell;
}

enum class kind { flashSpell, plainSpell, item, none };

// The sound written to effect is dropped here, since these cases look at timing alone. Both spell
// kinds differ only in the alpha of the flash, 128 against 0.
fieldResult opening(kind k, bool fast) {
  int effect = -1;
  switch (k) {
    case kind::flashSpell:
      return fieldResult::spellOpening("t", {}, spellOf({255, 0, 0, 128}), fast, effect);
    case kind::plainSpell:
      return fieldResult::spellOpening("t", {}, spellOf({255, 0, 0, 0}), fast, effect);
    case kind::item:
      return fieldResult::itemOpening("t", {}, fast);
    case kind::none:
      break;
  }
  return fieldResult::settled("t", {});
}

// What the owner does each frame after the cast (frame 0): update while busy, as often as frames run.
struct timeline {
  std::vector<int> flashes;                          // frames drawn as the flash
  std::vector<std::pair<int, std::string>> reveals;  // frames a new outcome line shows
  int settled = -1;                                  // first frame after which the window takes keys
};

// Update comes first in each frame and the state is read afterwards, so a recorded frame number is
// the count of updates that led to it. Updates stop once the result settles, but the loop runs on
// to catch a late flash or line.
timeline run(fieldResult& r, bool fast, int frames) {
  timeline t;
  std::string shown = r.lines()[1];
  for (int frame = 1; frame <= frames; frame++) {
    if (r.busy()) {
      EXPECT_FALSE(r.update(fast).has_value()) << "no move without a travel step";
    }
    if (r.flashShown()) t.flashes.push_back(frame);
    // The assignment inside the call also moves shown forward, so a line that stays up for many
    // frames is recorded once.
    if (r.lines()[1] != shown) t.reveals.emplace_back(frame, shown = r.lines()[1]);
    if (!r.busy() && t.settled < 0) t.settled = frame;
  }
  return t;
}

TEST(FieldResult, OutcomesFollowTheOpeningAndEachOtherByTheirPauses) {
  // The flashing opening lasts 30 frames with or without Shift, and the flash is drawn on ten of
  // them. Plain openings do shrink: 21 to 9 for a spell, 14 to 6 for an item. Each further outcome
  // comes 28 frames later, or 12 with Shift, so three outcomes after a plain spell show at 21, 49
  // and 77. The last reveal also settles the window; with no outcomes the end of the opening does.
  const std::vector<int> everyThird{2, 5, 8, 11, 14, 17, 20, 23, 26, 29};
  struct Case {
    const char* name;
    kind k;
    bool fast;
    int outcomes;
    std::vector<int> flashes, reveals;
    int settled;
  } cases[] = {
      {"flash", kind::flashSpell, false, 2, everyThird, {30, 58}, 58},
      {"flash with Shift", kind::flashSpell, true, 2, everyThird, {30, 42}, 42},
      {"no flash", kind::plainSpell, false, 3, {}, {21, 49, 77}, 77},
      {"no flash with Shift", kind::plainSpell, true, 1, {}, {9}, 9},
      {"item", kind::item, false, 1, {}, {14}, 14},
      {"item with Shift", kind::item, true, 2, {}, {6, 18}, 18},
      {"no outcomes", kind::plainSpell, false, 0, {}, {}, 21},
  };
  // The 100 frames given to run() reach past the longest case, which settles at 77.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fieldResult r = opening(c.k, c.fast);
    std::vector<std::string> outcomes;
    for (int i = 0; i < c.outcomes; i++) outcomes.push_back("line " + std::to_string(i));
    r.tell(outcomes);
    EXPECT_EQ(r.lines()[1], "") << "nothing shows before the opening ends";
    const timeline t = run(r, c.fast, 100);
    EXPECT_EQ(t.flashes, c.flashes);
    std::vector<int> frames;
    for (size_t i = 0; i < t.reveals.size(); i++) {
      frames.push_back(t.reveals[i].first);
      EXPECT_EQ(t.reveals[i].second, "line " + std::to_string(i)) << "one outcome at a time, in order";
    }
    EXPECT_EQ(frames, c.reveals);
    EXPECT_EQ(t.settled, c.settled);
    EXPECT_EQ(r.lines()[0], "t") << "the title stays";
  }
}

TEST(FieldResult, OpeningsStartFreshAndPlayTheSpellsSound) {
  int effect = -1;
  fieldResult r = fieldResult::spellOpening("ALICEはヒールを唱えた", {kelmo::Fighter{}},
                                            spellOf({0, 0, 255, 255}, 21), false, effect);
  // The spell's sound comes back through the effect argument, for the caller to play.
  EXPECT_EQ(effect, 21);
  EXPECT_EQ(r.flash, (base::Color{0, 0, 255, 255}));
  EXPECT_EQ(r.party.size(), 1u) << "the party is copied as it was";
  EXPECT_EQ(r.lines()[0], "ALICEはヒールを唱えた");

  // No opening: settled at once, and outcomes told later show at once.
  fieldResult taught = fieldResult::settled("t", {});
  EXPECT_FALSE(taught.busy());
  taught.tell({"覚えた", "second"});
  EXPECT_EQ(taught.lines()[1], "覚えた");
  fieldResult quiet = fieldResult::settled("t", {});
  quiet.tell({});
  EXPECT_EQ(quiet.lines()[1], "");
}

// The travel step must be set before the opening runs out, because the update that ends the
// opening is the one that starts the fade.
TEST(FieldResult, ATravelFadesAfterTheOpeningAndHandsItsStepOutOnce) {
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "Shift" : "no Shift");
    int effect = -1;
    fieldResult r = fieldResult::spellOpening("t", {}, spellOf({0, 0, 0, 0}), fast, effect);
    travelStep step;
    step.destination.Name = "町";
    step.caster = 1;
    r.travel = step;
    const int opening = pauseFrames(spellPauseUnits, fast);
    // Stops one update short of the end, so the next call is the one that crosses from the opening
    // into the fade.
    for (int frame = 1; frame < opening; frame++) ASSERT_FALSE(r.update(fast).has_value());
    EXPECT_DOUBLE_EQ(r.brightness(), 1);
    ASSERT_FALSE(r.update(fast).has_value()) << "the opening's end starts the fade";
    ASSERT_EQ(r.fading, departureUpdates) << "the fade is not shortened by Shift";
    struct Level {
      int fading, percent;
    } levels[] = {{34, 100}, {33, 100}, {32, 94}, {31, 94}, {2, 4}, {1, 4}};
    // Brightness is read before the update, so each level belongs to the fading value still
    // standing. The sampled levels hold for two updates each: 34 and 33 give 100, 32 and 31 give
    // 94, 2 and 1 give 4.
    for (int fading = departureUpdates; fading >= 1; fading--) {
      for (const Level& l : levels) {
        if (l.fading == fading) {
          EXPECT_EQ(brightnessLevel(r.brightness()), l.percent) << fading;
        }
      }
      EXPECT_TRUE(r.busy());
      std::optional<travelStep> step = r.update(fast);
      // The step comes out only from the update made at fading 1; handing it out clears travel,
      // which the checks after the loop confirm.
      EXPECT_EQ(step.has_value(), fading == 1) << fading;
      if (step) {
        EXPECT_EQ(step->destination.Name, "町");
        EXPECT_EQ(step->caster, 1);
      }
    }
    EXPECT_FALSE(r.travel.has_value());
    EXPECT_FALSE(r.busy()) << "a failed move leaves the window settled";
    EXPECT_DOUBLE_EQ(r.brightness(), 1);
    EXPECT_EQ(r.lines()[1], "") << "a move shows no outcome";
    EXPECT_FALSE(r.update(fast).has_value());
  }
}

TEST(FieldResult, TheWindowShowsTheTitleAndTheOutcomeOnItsTwoRows) {
  auto f = frameSurface::New();
  ASSERT_TRUE(f.has_value());
  frameSurface& screen = **f;
  screen.Fill(base::Color{0, 0, 0, 255});
  const menuColors colors{menuBackground, menuInterior, menuText};
  playSession s;
  fieldResult r = fieldResult::settled("ALICEは薬草を使った！", {});
  // Only the first outcome may appear, since a settled result shows it at once and "later" would
  // need its own row or a pause.
  r.tell({"ALICEのＨＰが30回復した！", "later"});
  drawFieldResult(s, screen, r, colors);
  expectText(screen, "ALICEは薬草を使った！", 104, 272, menuText);
  expectText(screen, "ALICEのＨＰが30回復した！", 104, 296, menuText);
  // The interior runs from (84, 260) to (555, 347) inclusive; one pixel further out, at x 83, x
  // 556 or y 348, lies the border in the text color.
  EXPECT_EQ(screen.At(84, 260), menuInterior);
  EXPECT_EQ(screen.At(555, 347), menuInterior);
  EXPECT_EQ(screen.At(556, 300), menuText);
  EXPECT_EQ(screen.At(300, 348), menuText);
  EXPECT_EQ(screen.At(83, 300), menuText);
}

}  // namespace
}  // namespace kelplay
