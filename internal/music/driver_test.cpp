#include "internal/music/driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "internal/testkit/music_text.h"

namespace music {
namespace {

// A song chip with a driver and an effect player whose effect n is segment n.
struct rig {
  // edit changes the compiled song before the driver takes it.
  explicit rig(const std::string& mml, const std::function<void(song&)>& edit = nullptr) {
    auto s = compileMML(base::AsBytes(mml));
    EXPECT_TRUE(s.has_value()) << mml << ": " << (s ? "" : s.error().Message());
    if (s && edit) edit(*s);
    auto e = parseEffects(
        base::AsBytes("SOUND: @0\nSOUND: @1\nSOUND: @2\nSOUND: @3\nSOUND: @4\nSOUND: @5\nSOUND: @6\n"));
    fx.sounds = *e;
    chip.reset();
    chip.extended = true;
    unit = d.init(chip, s ? *s : song{}, &fx);
  }
  rig(const rig&) = delete;

  // The effect each tick requested, -1 for none.
  std::vector<int> drums(int ticks) {
    std::vector<int> out;
    for (int t = 0; t < ticks; ++t) {
      d.tick();
      out.push_back(fx.pending);
      fx.pending = -1;
    }
    return out;
  }
  int hits(int ticks) {
    int n = 0;
    for (int e : drums(ticks)) n += e >= 0;
    return n;
  }
  const operator_& op(int channel, int slot = 0) const { return chip.channels[channel].operators[slot]; }
  // F-number times 2^block of a channel's first operator: proportional to its pitch.
  int effective(int channel) const { return op(channel).frequency << op(channel).block; }
  int ssgPeriod(int c) const { return chip.ssg.registers[2 * c] | (chip.ssg.registers[2 * c + 1] & 15) << 8; }
  // What read(r) shows after each of the given number of ticks.
  template <typename F>
  std::vector<int> perTick(int ticks, F read) {
    std::vector<int> out;
    for (int t = 0; t < ticks; ++t) {
      d.tick();
      out.push_back(read(*this));
    }
    return out;
  }

  opn chip;
  effectPlayer fx;
  driver d;
  int unit = 0;
};

TEST(Driver, TickUnitFromTempo) {
  struct Case {
    const char* mml;
    int unit;
  };
  for (Case c : {Case{"1: c", 49},
                 {"1: t120 c", 49},
                 {"1: t30", 196},
                 {"1: t10", 196},
                 {"1: t-5", 196},
                 {"1: t5880", 1},
                 {"1: t99999", 1},
                 {"1: t240", 24}}) {
    rig r(c.mml);
    EXPECT_EQ(r.unit, c.unit) << c.mml;
  }
}

TEST(Driver, InitialisesTheChip) {
  rig r("1: c");
  EXPECT_EQ(r.chip.ssg.registers[7], 0xBF);
  EXPECT_TRUE(r.chip.extended);
  EXPECT_EQ(r.chip.registers[0x27], 0x7A);
}

TEST(Driver, QuantizeReleasesTheKeyAndATieCancelsIt) {
  struct Case {
    std::string mml;
    int releasedAt;  // first tick with the key up
  };
  const Case cases[] = {
      {testkit::SineToneMML(0) + "1: @0 q4 c4 c4", 9},
      {testkit::SineToneMML(0) + "1: @0 q8 c4 r4", 17},
      // The tie keeps the first note's key down; the tied note has its own gate of 8 ticks.
      {testkit::SineToneMML(0) + "1: @0 q4 c4 & d4 r4", 25},
  };
  for (const Case& c : cases) {
    rig r(c.mml);
    int released = 0;
    for (int t = 1; t <= 32 && released == 0; ++t) {
      r.d.tick();
      if (!r.op(0).keyOn) released = t;
    }
    EXPECT_EQ(released, c.releasedAt) << c.mml;
  }
}

TEST(Driver, TiedNoteChangesPitchWithoutANewAttack) {
  rig r(testkit::SineToneMML(0) + "1: @0 c4 & d4");
  for (int t = 0; t < 16; ++t) r.d.tick();
  std::uint32_t phase = r.op(0).phase;
  r.chip.sample();
  r.d.tick();
  EXPECT_EQ(r.op(0).frequency, 694);
  EXPECT_NE(r.op(0).phase, 0u);
  EXPECT_GE(r.op(0).phase, phase);
}

TEST(Driver, PartsStayAlignedLineByLine) {
  rig r("1: c4\n1: d4\n2: e2\n2: f4");
  std::vector<int> one, two;
  for (int t = 0; t < 40; ++t) {
    r.d.tick();
    one.push_back(r.op(0).frequency);
    two.push_back(r.op(1).frequency);
  }
  for (int t = 0; t < 32; ++t) {
    ASSERT_EQ(one[t], 617) << t;  // C waits at its line end while E plays on
    ASSERT_EQ(two[t], 779) << t;
  }
  EXPECT_EQ(one[32], 694);
  EXPECT_EQ(two[32], 825);
}

TEST(Driver, ALoneTrackLoops) {
  rig r("1: c4 d4");
  std::vector<int> f;
  for (int t = 0; t < 48; ++t) {
    r.d.tick();
    f.push_back(r.op(0).frequency);
  }
  EXPECT_EQ(f[0], 617);
  EXPECT_EQ(f[16], 694);
  EXPECT_EQ(f[32], 617);
}

TEST(Driver, RestartKeepsThePartState) {
  rig r("1: c4 o6");
  r.d.tick();
  EXPECT_EQ(r.op(0).block, 4);
  for (int t = 0; t < 16; ++t) r.d.tick();
  EXPECT_EQ(r.op(0).block, 6);
}

TEST(Driver, RhythmNotesStartEffects) {
  rig r("D: c64 d64 e64 f64 g64 a64 b64 c+64 r64 d#64");
  EXPECT_EQ(r.drums(10), (std::vector<int>{2, 3, 4, 5, 6, 0, 1, -1, -1, -1}));
  // The rhythm part owns no channel.
  for (const fmChannel& ch : r.chip.channels) {
    for (const operator_& op : ch.operators) EXPECT_FALSE(op.keyOn);
  }
}

TEST(Driver, Loops) {
  std::string deep65, deep64;
  for (int i = 0; i < 64; ++i) deep65 += "{1 ";
  deep65 += "{3 c64 } ";
  for (int i = 0; i < 64; ++i) deep65 += "} ";
  for (int i = 0; i < 63; ++i) deep64 += "{1 ";
  deep64 += "{3 c64 } ";
  for (int i = 0; i < 63; ++i) deep64 += "} ";
  struct Case {
    std::string code;
    int ticks, hits;
  };
  const Case cases[] = {
      {"{3 c64 } r1", 10, 3},
      {"{2 {3 c64 } } r1", 10, 6},
      {"{0 c64 }", 50, 50},
      {"} c64 r1", 10, 1},
      {deep64 + "r1", 10, 3},
      // A 65th open loop is skipped; its loop end closes the 64th instead.
      {deep65 + "r1", 10, 1},
  };
  for (const Case& c : cases) {
    rig r("D: " + c.code);
    EXPECT_EQ(r.hits(c.ticks), c.hits) << c.code.substr(0, 40);
  }
}

TEST(Driver, StrayLengthIndicesTakeTheDefaultLength) {
  // An empty return stack runs on past a subroutine into the envelope bytes, which hold note, length and
  // wait bytes with the length indices 12 to 14.
  for (const char* bytes : {"205", "220 205", "221 206", "222 207", "251 12", "251 13", "251 14"}) {
    rig r(std::string("STR: a {0 c64\n-> ") + bytes + "\n1: $a$ }");
    for (int t = 0; t < 3; ++t) r.d.tick();
    EXPECT_EQ(r.d.parts[0].note, 12) << bytes;
    EXPECT_EQ(r.d.parts[0].remaining, 31) << bytes;
    EXPECT_EQ(r.d.parts[0].defaultLength, 31) << bytes;
    for (int t = 0; t < 200; ++t) r.d.tick();
  }
}

TEST(Driver, EndlessCodeDoesNotHangATick) {
  for (const char* mml : {"1: {0 }", "STR: a $a$\n1: $a$", "1: {0 {0 {0 } } }", "STR: a }\n1: {0 $a$",
                          "STR: a $a$ c64\n1: $a$", "D: {0 }\n4: {0 }", "1: w w w", "1:", "1:\n1:\n2: c64"}) {
    rig r(mml);
    for (int t = 0; t < 100; ++t) r.d.tick();
    for (const part& p : r.d.parts) {
      EXPECT_GE(p.address, 0) << mml;
      EXPECT_LE(p.address, static_cast<int>(r.d.song.data.size())) << mml;
      EXPECT_LE(p.returnCount, stackDepth);
      EXPECT_LE(p.loopCount, stackDepth);
    }
  }
}

TEST(Driver, LineEndsDoNotMultiplyTheWorkOfATick) {
  // Every line runs a loop of about 4000 operations before its end, so each pass of a tick would run
  // every part's fetch to its limit and then move all parts on to the next line.
  std::string mml;
  for (const char* track : {"1:", "2:", "3:", "D:", "4:", "5:", "6:"}) {
    for (int line = 0; line < 900; ++line) mml += std::string(track) + "{255{7>}}\n";
  }
  rig r(mml);
  const int lineBytes = 8;  // F5 FF F5 07 F1 F4 F4 FD
  r.d.tick();
  for (const part& p : r.d.parts) EXPECT_LE(p.address - p.start, 2 * lineBytes) << p.channel;
  r.d.tick();
  for (const part& p : r.d.parts) EXPECT_LE(p.address - p.start, 3 * lineBytes) << p.channel;
}

TEST(Driver, VolumeSetsTheCarrierLevels) {
  // Algorithm 4: OP4 and OP2 (slots 3 and 2) carry, OP1 and OP3 modulate.
  const std::string tone =
      "SOUND: @0\nLFO: 0 0 0 4 0\n"
      "OP1: 31 0 0 0 0 10\nOP3: 31 0 0 0 0 20\nOP2: 31 0 0 0 0 3\nOP4: 31 0 0 0 0 40\n";
  struct Case {
    const char* code;
    int slot3, slot2;
  };
  for (Case c : {Case{"v16", 40, 3}, {"v12", 56, 19}, {"v17", 36, 127}, {"v48", 127, 127}, {"v0", 104, 67}}) {
    rig r(tone + "1: @0 " + c.code + " c");
    r.d.tick();
    EXPECT_EQ(r.op(0, 3).level, c.slot3) << c.code;
    EXPECT_EQ(r.op(0, 2).level, c.slot2) << c.code;
    EXPECT_EQ(r.op(0, 0).level, 10) << c.code;
    EXPECT_EQ(r.op(0, 1).level, 20) << c.code;
  }
}

TEST(Driver, DetuneMovesTowardsTheNeighbouringSemitone) {
  struct Case {
    const char* mml;
    int fm, ssg;
  };
  // A is F-number 1040 (A# 1102, G# 981) and SSG period 2269 (A# 2142, G# 2404) before octave 4 halves
  // it four times over two.
  for (Case c : {Case{"n0 o4 a", 1040, 2269 * 2 >> 4},
                 {"n128 o4 a", 1040 + 31, (2269 - 63) * 2 >> 4},
                 {"n255 o4 a", 1040 + 61, (2269 - 126) * 2 >> 4},
                 {"n-255 o4 a", 1040 - 58, (2269 + 134) * 2 >> 4}}) {
    rig r(std::string("1: ") + c.mml + "\n4: v15 " + c.mml);
    r.d.tick();
    EXPECT_EQ(r.op(0).frequency, c.fm) << c.mml;
    EXPECT_EQ(r.ssgPeriod(0), c.ssg) << c.mml;
  }
}

TEST(Driver, PortamentoGlidesAcrossAnOctaveWithoutAJump) {
  rig r("1: o4 b64 p7 > c r1\n4: v15 o4 b64 p7 > c r1");
  std::vector<int> fm, ssg;
  for (int t = 0; t < 12; ++t) {
    r.d.tick();
    fm.push_back(r.effective(0));
    ssg.push_back(r.ssgPeriod(0));
  }
  EXPECT_EQ(fm.front(), 1167 << 4);
  EXPECT_EQ(fm.back(), 617 << 5);
  // The previous note's value is halved into the new octave, so the glide starts within a rounding step.
  for (size_t t = 1; t < fm.size(); ++t) EXPECT_LE(std::abs(fm[t] - fm[t - 1]), 256) << t;
  EXPECT_EQ(r.ssgPeriod(0), 3816 * 2 >> 5);
  for (size_t t = 1; t < ssg.size(); ++t) {
    EXPECT_LE(ssg[t], ssg[t - 1]) << t;
    EXPECT_LE(ssg[t - 1] - ssg[t], 3) << t;
  }
}

TEST(Driver, ThirdChannelRowsDriveTheOperators) {
  // Rows 0 to 3 on OP1, OP3, OP2, OP4: each operator takes its row's F-number, a block higher off row 0.
  std::string tone =
      "SOUND: @0\nLFO: 0 0 0 7 0\n"
      "OP1: 31 0 0 0 0 0 0 1 0 0\nOP3: 31 0 0 0 0 0 0 1 0 1\nOP2: 31 0 0 0 0 0 0 1 0 2\nOP4: 31 0 0 0 0 0 0 "
      "1 0 3\n";
  rig r(tone + "3: @0 o4 a");
  r.d.tick();
  const int want[4][2] = {{1040, 4}, {728, 5}, {832, 5}, {894, 5}};
  for (int slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(r.op(2, slot).frequency, want[slot][0]) << slot;
    EXPECT_EQ(r.op(2, slot).block, want[slot][1]) << slot;
  }
}

TEST(Driver, SSGEnvelopeLevelsAddToTheVolume) {
  rig r("SSGENV: @1 2 15 13 11\n4: @1 v12 o4 c2");
  std::vector<int> levels;
  for (int t = 0; t < 8; ++t) {
    r.d.tick();
    levels.push_back(r.chip.ssg.registers[8]);
  }
  // Speed 2: each level lasts two ticks; the 255 after the last holds it.
  EXPECT_EQ(levels, (std::vector<int>{12, 12, 10, 10, 8, 8, 8, 8}));
}

TEST(Driver, SilenceKeysEverythingOff) {
  rig r(testkit::SineToneMML(0) + "1: @0 c\n4: v15 c");
  r.d.tick();
  ASSERT_TRUE(r.op(0).keyOn);
  r.d.silence();
  EXPECT_FALSE(r.op(0).keyOn);
  EXPECT_EQ(r.chip.ssg.registers[8], 0);
  EXPECT_EQ(r.chip.ssg.registers[7] & 0x3F, 0x3F);
}

// Tone 0 with an LFO of the shape at speed 128 (one step every other tick) and the depth given.
std::string lfoTone(int shape, int depth) {
  return fmt::format("SOUND: @0\nLFO: {} 128 {} 0 0\n", shape, depth);
}

// Stores amplitude a for note A of tone 0, as the compiler stores base times depth.
std::function<void(song&)> amplitudeOnA(int a) {
  return [a](song& s) {
    s.tones[0][33 + 2 * 9] = static_cast<std::uint8_t>(a & 255);
    s.tones[0][34 + 2 * 9] = static_cast<std::uint8_t>((a >> 8) & 255);
  };
}

TEST(Driver, LFOShapesStepTheFNumber) {
  struct Case {
    const char* name;
    int shape, depth;
    std::function<void(song&)> edit;
    std::vector<int> steps;  // A's F-number (1040 at rest) at the note and after each LFO step
  } cases[] = {
      // Amplitude -4800 (the top byte of 2a is 37): a falling saw that restarts at step 5.
      {"saw, amplitude -4800",
       1,
       100,
       amplitudeOnA(-4800),
       {1077, 1058, 1040, 1021, 1002, 1077, 1058, 1040, 1021}},
      // Depth 23 on A: 208 * 23 = 4784 rising from -2a.
      {"saw, depth 23 compiled", 1, 23, nullptr, {1002, 1021, 1040, 1058, 1077, 1002, 1021, 1040, 1058}},
      // Without a shift: -a on odd steps, +a on even ones.
      {"square", 0, 100, amplitudeOnA(-4800), {1058, 1058, 1021, 1058, 1021, 1058, 1021, 1058, 1021}},
      {"triangle", 2, 100, amplitudeOnA(-4800), {1077, 1058, 1040, 1021, 1002, 1021, 1040, 1058, 1077}},
      {"rise then hold", 3, 100, amplitudeOnA(-4800), {1077, 1058, 1040, 1040, 1040, 1040, 1040, 1040, 1040}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig r(lfoTone(c.shape, c.depth) + "1: @0 o4 a1", c.edit);
    auto f = r.perTick(18, [](rig& x) { return x.op(0).frequency; });
    std::vector<int> steps;
    for (size_t t = 0; t < f.size(); t += 2) {
      steps.push_back(f[t]);
      EXPECT_EQ(f[t + 1], f[t]) << "tick " << t + 2 << " is between two steps";
    }
    EXPECT_EQ(steps, c.steps);
  }
}

TEST(Driver, VibratoSwingsAroundTheNote) {
  // A: 1040 on FM, up by 100 * 62 >> 8 = 24 and down by 100 * 59 >> 8 = 23; SSG period 2269 (written
  // doubled and shifted by the octave), up by 100 * 127 >> 8 = 49, down by 100 * 135 >> 8 = 52.
  const int fmUp = 1064, fmDown = 1017, fm = 1040;
  const int ssgUp = (2269 - 49) * 2 >> 4, ssgDown = (2269 + 52) * 2 >> 4, ssg = 2269 * 2 >> 4;
  struct Case {
    const char* mml;
    std::vector<int> fm, ssg;
  } cases[] = {
      // Speed 2: the value flips every second tick, starting up.
      {"i100,2,0 o4 a1",
       {fmUp, fmUp, fmDown, fmDown, fmUp, fmUp, fmDown, fmDown},
       {ssgUp, ssgUp, ssgDown, ssgDown, ssgUp, ssgUp, ssgDown, ssgDown}},
      // Delay 3: the plain note until the delay has run out.
      {"i100,2,3 o4 a1",
       {fm, fm, fm, fmUp, fmUp, fmDown, fmDown, fmUp},
       {ssg, ssg, ssg, ssgUp, ssgUp, ssgDown, ssgDown, ssgUp}},
      // Speed 0 counts as 1: a flip every tick.
      {"i100,0,0 o4 a1",
       {fmUp, fmDown, fmUp, fmDown, fmUp, fmDown, fmUp, fmDown},
       {ssgUp, ssgDown, ssgUp, ssgDown, ssgUp, ssgDown, ssgUp, ssgDown}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mml);
    rig r(std::string("1: ") + c.mml + "\n4: v15 " + c.mml);
    std::vector<int> fmSeen, ssgSeen;
    for (int t = 0; t < 8; ++t) {
      r.d.tick();
      fmSeen.push_back(r.op(0).frequency);
      ssgSeen.push_back(r.ssgPeriod(0));
    }
    EXPECT_EQ(fmSeen, c.fm);
    EXPECT_EQ(ssgSeen, c.ssg);
  }
}

TEST(Driver, TremoloSwingsTheSSGLevel) {
  struct Case {
    const char* mml;
    std::vector<int> levels;
  } cases[] = {
      // Depth 3, speed 2: the note starts at the plain level, then -3 and +3 by turns.
      {"u3,2,0 v10 c1", {10, 10, 7, 7, 13, 13, 7, 7}},
      // Delay 2: the depth joins once the delay has run out.
      {"u3,2,2 v10 c1", {10, 10, 13, 13, 7, 7, 13, 13}},
      // Limited to 0-15.
      {"u9,1,0 v12 c1", {12, 3, 15, 3, 15, 3, 15, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mml);
    rig r(std::string("4: ") + c.mml);
    EXPECT_EQ(r.perTick(8, [](rig& x) { return int{x.chip.ssg.registers[8]}; }), c.levels);
  }
}

TEST(Driver, HardwareEnvelopeUntilTheNextVolume) {
  // S and M switch the channel to the chip's envelope, which every note restarts; V returns it to a
  // fixed level.
  rig r("4: v12 s10 m300 c8 c8 v9 c8");
  struct Seen {
    int level, shape, period;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  std::vector<int> restarts;
  for (int t = 1; t <= 24; ++t) {
    r.chip.ssg.envelopeCounter = 1234;
    r.d.tick();
    auto& reg = r.chip.ssg.registers;
    if (t % 8 == 1) seen.push_back({reg[8], reg[13], reg[11] | reg[12] << 8});
    if (r.chip.ssg.envelopeCounter != 1234) restarts.push_back(t);
  }
  EXPECT_EQ(seen, (std::vector<Seen>{{16, 10, 300}, {16, 10, 300}, {9, 10, 300}}));
  EXPECT_EQ(restarts, (std::vector<int>{1, 9}));
}

TEST(Driver, RegisterSevenKeepsTheMixersTopBits) {
  // Y 7 takes only bits 0-5; a note then clears its tone bit and a rest sets it again.
  struct Case {
    const char* mml;
    std::vector<int> mixer;  // at ticks 1, 9 and 17
  } cases[] = {
      {"v15 y7,56 c8 y7,255 c8 r8", {0xB8, 0xBE, 0xBF}},
      {"v15 y7,192 c8 y7,7 r8 c8", {0x80, 0x87, 0x86}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mml);
    rig r(std::string("4: ") + c.mml);
    auto mixer = r.perTick(17, [](rig& x) { return int{x.chip.ssg.registers[7]}; });
    EXPECT_EQ((std::vector<int>{mixer[0], mixer[8], mixer[16]}), c.mixer);
    for (int t = 1; t < 8; ++t) EXPECT_EQ(mixer[t], mixer[0]) << "tick " << t + 1;
  }
}

}  // namespace
}  // namespace music
