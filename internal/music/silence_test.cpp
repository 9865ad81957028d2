// The chip skips the work of voices that cannot be heard; these songs must sound the same to the bit
// with the skipping and without it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "internal/music/driver.h"
#include "internal/music/effects.h"
#include "internal/music/mml.h"
#include "internal/music/opn.h"

namespace music {
namespace {

const std::string effectsText =
    "SOUND: @2 20\nTONE1: 300 -50 5 0\nVOL1: 15 -15 15 1\n"
    "SOUND: @3 12\nNOISE: 1 10 20 6 0\nVOL1: 14 -14 12 1\n"
    "SOUND: @4 30\nTONE1: 150 100 10 0\nTONE2: 400 -80 8 0\nVOL1: 12 0 1 1\nVOL2: 12 -12 30 1\n";

// Song and effect chip samples, stepped as the synthesiser steps them, with an effect now and then.
std::vector<double> render(const std::string& mml, bool skip, int samples) {
  auto s = compileMML(base::AsBytes(mml));
  EXPECT_TRUE(s.has_value()) << mml;
  auto e = parseEffects(base::AsBytes(effectsText));
  EXPECT_TRUE(e.has_value());
  opn chip;
  chip.skipSilent = skip;
  effectPlayer fx;
  fx.chip.skipSilent = skip;
  fx.sounds = *e;
  driver d;
  chip.reset();
  chip.extended = true;
  int unit = d.init(chip, s ? *s : song{}, &fx);
  std::vector<double> out;
  out.reserve(2 * static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    if (i % (32 * unit) == 16 * unit) d.tick();
    if (i % 983 == 0) fx.tick();
    if (i % 40000 == 20000) fx.request(2 + i / 40000 % 3);
    out.push_back(fx.chip.sample());
    out.push_back(chip.sample());
  }
  return out;
}

TEST(SilentVoices, SkippingThemKeepsEverySample) {
  struct songCase {
    const char* name;
    std::string mml;
  };
  const songCase songs[] = {
      {"seven busy parts",
       "SOUND: @0\nLFO: 1 40 3 4 5\n"
       "OP1: 31 8 2 6 3 20 1 2 3 0\nOP3: 28 6 2 6 2 30 1 1 0 1\nOP2: 31 5 1 7 2 0 1 1 5 2\n"
       "OP4: 31 4 1 7 1 0 1 1 0 3\n"
       "SOUND: @1\nLFO: 0 0 0 7 0\n"
       "OP1: 31 3 0 8 1 0 0 1 0 0\nOP3: 31 3 0 8 1 10 0 2 0 0\nOP2: 31 3 0 8 1 20 0 3 0 0\n"
       "OP4: 31 3 0 8 1 30 0 4 0 0\n"
       "SSGENV: @1 2 15 14 13 12 11 10 9 8\n"
       "1: @0 v15 o4 {0 c16 e16 g16 > c16 < d8 f8 a8 > c8 < }\n"
       "2: @1 v14 o3 i20 4 3 {0 c4 e4 g4 b4 }\n"
       "3: @0 v13 o5 p6 {0 c8 g8 e8 > c8 < }\n"
       "D: {0 c8 d8 c8 e8 }\n"
       "4: @1 v15 o5 {0 c16 d16 e16 f16 g16 a16 b16 > c16 < }\n"
       "5: v14 o3 s10 m400 {0 c4 g4 }\n"
       "6: @1 v12 o4 y7,55 q6 {0 e8 g8 }\n"},
      // Voices fall silent for whole notes and come back on other pitches, the noise and the hardware
      // envelope with them, so that each generator is brought up to date after long gaps.
      {"rests between notes",
       "SOUND: @0\nOP1: 31 8 2 6 3 20 1 2 3 0\nOP3: 28 6 2 6 2 30 1 1 0 1\nOP2: 31 5 1 7 2 0 1 1 5 2\n"
       "OP4: 31 4 1 7 1 0 1 1 0 3\n"
       "1: @0 v15 o4 {0 c8 r1 r1 e8 r2 > g4 < r1 }\n"
       "2: @0 v12 o2 {0 r2 c2 r1 r1 }\n"
       "4: v14 o4 {0 c8 r1 > d16 r2 < a4 r1 r1 }\n"
       "5: v13 o3 s10 m700 {0 r1 c2 r1 r2 g4 }\n"
       "6: v12 o5 y7,7 {0 e8 r2 y7,28 c8 r1 y6,3 d4 r1 }\n"},
  };
  const int samples = 6 * 55466;
  for (const songCase& c : songs) {
    std::vector<double> skipped = render(c.mml, true, samples), full = render(c.mml, false, samples);
    ASSERT_EQ(skipped.size(), full.size());
    size_t differ = 0;
    while (differ < full.size() && skipped[differ] == full[differ]) ++differ;
    EXPECT_EQ(differ, full.size()) << c.name << ": first difference at sample " << differ / 2
                                   << (differ % 2 == 0 ? " of the effect chip" : " of the song chip");
    double loudest = 0;
    for (double v : full) loudest = std::max(loudest, std::abs(v));
    EXPECT_GT(loudest, 0.0) << c.name << " must sound";
  }
}

// Writes, each followed by so many samples.
struct write {
  int address, value, samples;
};

std::vector<double> renderWrites(const std::vector<write>& script, bool skip) {
  opn chip;
  chip.skipSilent = skip;
  std::vector<double> out;
  for (const write& w : script) {
    chip.write(w.address, w.value);
    for (int i = 0; i < w.samples; ++i) out.push_back(chip.sample());
  }
  return out;
}

TEST(SilentVoices, GeneratorsLeftRunningUnheardComeBackInStep) {
  // Tone A with the triangle envelope, tone B and the noise on C: each is muted for a long stretch (the
  // envelope for many of its cycles) and heard again, some with a new period set while unheard; once B's
  // period drops from 4,095 to 1 for only two unheard samples, too few for its counter to run down.
  const std::vector<write> script = {
      {7, 0x1C, 0},  {0, 100, 0},    {2, 255, 0},   {3, 15, 0},    {6, 9, 0},       {11, 50, 0},
      {12, 0, 0},    {13, 10, 0},    {8, 16, 0},    {9, 11, 0},    {10, 13, 3000},  {9, 0, 0},
      {3, 0, 0},     {2, 1, 2},      {9, 11, 1000}, {2, 37, 0},    {3, 1, 0},       {8, 0, 40000},
      {8, 16, 5000}, {9, 0, 30001},  {3, 0, 0},     {2, 1, 3000},  {9, 14, 4000},   {10, 0, 50000},
      {6, 31, 0},    {10, 15, 4000}, {7, 0x3F, 0},  {8, 9, 20000}, {7, 0x1C, 6000},
  };
  std::vector<double> skipped = renderWrites(script, true), full = renderWrites(script, false);
  ASSERT_EQ(skipped.size(), full.size());
  size_t differ = 0;
  while (differ < full.size() && skipped[differ] == full[differ]) ++differ;
  EXPECT_EQ(differ, full.size()) << "first difference at sample " << differ;
}

}  // namespace
}  // namespace music
