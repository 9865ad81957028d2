/*
 * Checks the effect parser and the effect player through short effect texts. The parser tests
 * compare whole segments, number widths and error messages. The player tests load a text, request
 * an effect, call tick and read the SSG registers back: 0 to 3 for tone periods, 6 for noise, 7
 * for the mixer and 8 and 9 for volumes. A request takes effect only at the following tick, so
 * register checks come after one.
 */
#include "internal/music/effects.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace music {
namespace {

// A parse error is recorded without stopping the test, and an empty result is returned because the
// error case holds no value to read.
soundEffects parse(std::string_view text) {
  auto e = parseEffects(base::AsBytes(text));
  EXPECT_TRUE(e.has_value()) << text << ": " << (e ? "" : e.error().Message());
  return e ? *e : soundEffects{};
}

effectPlayer loaded(std::string_view text) {
  effectPlayer p;
  p.sounds = parse(text);
  return p;
}

int reg(const effectPlayer& p, int r) { return p.chip.ssg.registers[r]; }
// Joins the low byte and the high bits of a period: 300 is stored as 44 and 1, and 1 << 8 | 44
// gives 300 again.
int tonePeriod(const effectPlayer& p, int c) { return reg(p, 2 * c) | reg(p, 2 * c + 1) << 8; }

// Four SOUND lines give four segments: effect 3, its continuation, effect 64 and the second
// definition of 3. The lower-case header still counts, while the unknown PITCH line adds nothing.
TEST(ParseEffects, EveryHeaderFillsItsSegment) {
  soundEffects e = parse(
      "TONE1: 1 2 3 0\n"  // before any segment: skipped
      "SOUND: @3 30 2 4\n"
      "TONE1: 400 -100 5 0\n"
      "tone2: 300 50 0 1\n"
      "VOL1: 15 -15 15 1\n"
      "VOL2: 10 5 2 2\n"
      "NOISE: 3 20 -10 5 0\n"
      "PITCH: 1 2 3\n"
      "SOUND: 0\n"
      "SOUND: @64\n"
      "SOUND: @3 7\n");
  ASSERT_EQ(e.segments.size(), 4u);
  effectSegment first;
  first.duration = 30;
  // Both tone lines clear bits 0 and 1, and noise selection 3 clears bits 3 and 4, which leaves
  // 0xE4.
  first.mask = 0xFF & ~0x03 & ~0x18;
  // Tone sweeps divide by steps times the tone scale (2), volumes by steps times the volume scale (4).
  first.tone[0] = {400, -10, 10, 0};
  // Zero steps count as one, so the divisor is 1 * 2 and the step is 50 / 2 = 25.
  first.tone[1] = {300, 25, 2, 1};
  first.volume[0] = {15 * 256, -3840 / 60, 60, 1};
  first.volume[1] = {10 * 256, 1280 / 8, 8, 2};
  // Noise is scaled like a tone, 5 steps times 2, although its values are in 1/256 of a register
  // step like volumes.
  first.noise = {20 * 256, -2560 / 10, 10, 0};
  EXPECT_EQ(e.segments[0], first);

  // "SOUND: 0" has neither a number nor a usable duration, so it becomes a continuation of 60
  // ticks with the default sweeps.
  effectSegment defaults;
  defaults.duration = 60;
  defaults.tone[0] = defaults.tone[1] = {100, 10, 10, 0};
  defaults.volume[0] = defaults.volume[1] = {0, -375, 10, 1};
  defaults.noise = {3840, -375, 10, 0};
  defaults.continuation = true;
  EXPECT_EQ(e.segments[1], defaults);
  defaults.continuation = false;
  EXPECT_EQ(e.segments[2], defaults);
  EXPECT_EQ(e.segments[3].duration, 7);

  for (int n = 0; n < effectCount; ++n) {
    int want = n == 3 ? 3 : n == 64 ? 2 : -1;  // a later definition of 3 replaces the first
    EXPECT_EQ(e.effects[n], want) << n;
  }
}

// The values wrap rather than saturate: 70000 becomes 4464, volume 300 becomes 44, and a span of
// 200 * 256 = 51200 becomes a step of -14336.
TEST(ParseEffects, ValuesKeptToTheirWidths) {
  soundEffects e = parse(
      "SOUND: @0\n"
      "TONE1: 70000 1 1 0\n"
      "VOL1: 300 200 1 0\n");
  EXPECT_EQ(e.segments[0].tone[0].initial, 70000 & 0xFFFF);
  EXPECT_EQ(e.segments[0].volume[0].initial, (300 & 255) * 256);
  EXPECT_EQ(e.segments[0].volume[0].step, static_cast<std::int16_t>(200 * 256));
}

// An empty message marks a text that must parse. The blank line in the third case shows that
// reported line numbers count lines of the file, not just those with a header.
TEST(ParseEffects, Errors) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"SOUND: @65", "line 1: invalid sound effect 65"},
      {"SOUND: @-1", "line 1: invalid sound effect -1"},
      {"SOUND: @1\n\nVOL1: 1 1 1 3", "line 3: invalid sound effect sweep"},
      {"SOUND: @1 10 -1\nTONE1: 1 1 1 0", "line 2: invalid sound effect sweep"},
      {"SOUND: @1 10 1 -2\nVOL2: 1 1 1 0", "line 2: invalid sound effect sweep"},
      {"SOUND: @1 10 1 1\nNOISE: 1 1 1 -1 0", "line 2: invalid sound effect sweep"},
      // Overflowing products are not wrapped round into a valid divisor.
      {"SOUND: @1 10 65536 1\nTONE1: 1 1 65536 0", ""},
  };
  for (const Case& c : cases) {
    auto e = parseEffects(base::AsBytes(c.text));
    if (*c.message == 0) {
      EXPECT_TRUE(e.has_value()) << c.text;
      continue;
    }
    ASSERT_FALSE(e.has_value()) << c.text;
    EXPECT_EQ(e.error().Message(), c.message) << c.text;
  }
}

// The step is -15 * 256 / 15 = -256, one level per tick. It is applied before the first write, so
// the first tick already shows 14 and the fifteenth shows 0.
TEST(EffectPlayer, VolumeSweepReachesZeroOnTheFifteenthTick) {
  effectPlayer p = loaded(
      "SOUND: @0 20\n"
      "TONE1: 200 0 1 1\n"
      "VOL1: 15 -15 15 1\n");
  ASSERT_TRUE(p.request(0));
  std::vector<int> levels;
  for (int t = 1; t <= 20; ++t) {
    p.tick();
    levels.push_back(reg(p, 8));
    // The twentieth tick both plays and ends the segment, so the mixer is already off when that
    // tick returns.
    if (t < 20) {
      EXPECT_EQ(reg(p, 7), 0xBE) << t;  // tone A on, every other tone and noise off
      EXPECT_EQ(tonePeriod(p, 0), 200) << t;
    }
  }
  EXPECT_EQ(levels[0], 14);
  EXPECT_EQ(levels[13], 1);
  EXPECT_EQ(levels[14], 0);
  EXPECT_EQ(levels[19], 0);
  // After its last tick the effect has ended.
  EXPECT_EQ(reg(p, 7), 0xBF);
  EXPECT_EQ(reg(p, 9), 0);
  EXPECT_EQ(p.remaining, 0);
}

// The step is 30 / 3 = 10. In mode 0 the fourth tick puts back 100 without stepping; modes 1 and 2
// both hold 130.
TEST(EffectPlayer, RunsRepeatInModeZeroAndHoldOtherwise) {
  for (int mode : {0, 1, 2}) {
    effectPlayer p = loaded("SOUND: @0 9\nTONE2: 100 30 3 " + std::to_string(mode) + "\n");
    p.request(0);
    std::vector<int> periods;
    for (int t = 0; t < 9; ++t) {
      p.tick();
      periods.push_back(tonePeriod(p, 1));
    }
    std::vector<int> want = mode == 0 ? std::vector<int>{110, 120, 130, 100, 110, 120, 130, 100, 110}
                                      : std::vector<int>{110, 120, 130, 130, 130, 130, 130, 130, 130};
    EXPECT_EQ(periods, want) << "mode " << mode;
  }
}

// One step per sweep is enough to pass the limit, and 40 of 50 ticks leave the effect playing, so
// the mixer still shows its channels.
TEST(EffectPlayer, SweepsStayInRange) {
  effectPlayer p = loaded(
      "SOUND: @0 50\n"
      "TONE1: 10 -100 1 1\n"
      "TONE2: 4000 1000 1 1\n"
      "VOL1: 255 120 1 1\n"
      "NOISE: 1 250 120 1 1\n");
  p.request(0);
  for (int t = 0; t < 40; ++t) p.tick();
  EXPECT_EQ(tonePeriod(p, 0), 0);
  EXPECT_EQ(tonePeriod(p, 1), 4095);
  EXPECT_EQ(reg(p, 8), 15);
  EXPECT_EQ(reg(p, 6), 63);
  EXPECT_EQ(reg(p, 7), 0xBF & ~0x03 & ~0x08);
}

TEST(EffectPlayer, ContinuationsFollowWithoutAGap) {
  effectPlayer p = loaded(
      "SOUND: 5\nTONE1: 50 0 1 1\n"  // reachable only as a continuation, and nothing comes before it
      "SOUND: @0 2\nTONE1: 100 0 1 1\n"
      "SOUND: 3\nTONE1: 300 0 1 1\n"
      "SOUND: @1 1\nTONE1: 700 0 1 1\n");
  p.request(0);
  std::vector<int> periods, remaining;
  for (int t = 0; t < 7; ++t) {
    p.tick();
    periods.push_back(tonePeriod(p, 0));
    remaining.push_back(p.remaining);
  }
  EXPECT_EQ(periods, (std::vector<int>{100, 100, 300, 300, 300, 300, 300}));
  // The second tick uses up the first segment and starts the continuation, so the count goes from
  // 1 straight to 3. Effect 1 has its own number and is not run into; the period stays at 300
  // because silencing leaves the tone registers alone.
  EXPECT_EQ(remaining, (std::vector<int>{1, 3, 2, 1, 0, 0, 0}));
  EXPECT_EQ(reg(p, 8), 0);
}

TEST(EffectPlayer, RequestsReplaceEachOtherAtTheNextTick) {
  effectPlayer p = loaded(
      "SOUND: @0 30\nTONE1: 100 0 1 1\n"
      "SOUND: @1 30\nTONE1: 200 0 1 1\n"
      "SOUND: @2 30\nTONE1: 300 0 1 1\n");
  p.request(0);
  p.tick();
  p.tick();
  EXPECT_EQ(tonePeriod(p, 0), 100);
  // Two requests within one tick: the last wins; the playing effect goes on until that tick.
  EXPECT_TRUE(p.request(1));
  EXPECT_TRUE(p.request(2));
  EXPECT_EQ(tonePeriod(p, 0), 100);
  p.tick();
  EXPECT_EQ(tonePeriod(p, 0), 300);
  // Starting and playing share a tick, so one of the 30 ticks is already spent.
  EXPECT_EQ(p.remaining, 29);
}

// The duration is -5 because 0 would be replaced by 60. A second request of -1 means none is made,
// and the segment is reached by running on from the first.
TEST(EffectPlayer, ASegmentWithoutTicksLeavesNothingSounding) {
  struct Case {
    const char* text;
    int requests[2];
    int ticks;
  };
  const Case cases[] = {
      // It cuts off a playing effect.
      {"SOUND: @0 30\nTONE1: 100 0 1 1\nVOL1: 15 0 1 1\nSOUND: @1 -5\n", {0, 1}, 3},
      // It continues one.
      {"SOUND: @0 2\nTONE1: 100 0 1 1\nVOL1: 15 0 1 1\nSOUND: -5\n", {0, -1}, 4},
  };
  for (const Case& c : cases) {
    effectPlayer p = loaded(c.text);
    ASSERT_TRUE(p.request(c.requests[0])) << c.text;
    p.tick();
    ASSERT_EQ(reg(p, 8), 15) << c.text;
    if (c.requests[1] >= 0) {
      ASSERT_TRUE(p.request(c.requests[1])) << c.text;
    }
    for (int t = 1; t < c.ticks; ++t) p.tick();
    EXPECT_EQ(reg(p, 8), 0) << c.text;
    EXPECT_EQ(reg(p, 7), 0xBF) << c.text;
  }
}

// Refusal has several causes: no effects loaded, a number out of range, or one in range without a
// definition, such as 3 here. A refused request must leave pending at -1.
TEST(EffectPlayer, UndefinedRequestsAreRefused) {
  effectPlayer none;
  EXPECT_FALSE(none.request(0));
  effectPlayer empty = loaded("");
  for (int n : {0, 64}) EXPECT_FALSE(empty.request(n));
  effectPlayer p = loaded("SOUND: @4\n");
  for (int n : {-1, 65, 3, 1 << 30}) EXPECT_FALSE(p.request(n)) << n;
  EXPECT_EQ(p.pending, -1);
  EXPECT_TRUE(p.request(4));
  // A reset keeps the effects but forgets the request.
  p.reset();
  EXPECT_EQ(p.pending, -1);
  EXPECT_TRUE(p.request(4));
}

}  // namespace
}  // namespace music
