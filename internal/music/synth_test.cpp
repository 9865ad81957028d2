/*
 * Checks the synthesiser through its public calls: tests compile a short song or load effects,
 * pull frames with Read, then judge the samples by pitch, level, timing or exact equality with a
 * second synthesiser. Time advances only inside Read, so whatever is requested between two reads
 * takes hold at a tick in the next one. Two synthesisers given the same calls produce the same
 * bits, which lets many tests compare whole outputs instead of storing expected samples.
 */
#include "internal/music/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "internal/testkit/music_signal.h"
#include "internal/testkit/music_text.h"

namespace music {
namespace {

constexpr int rate = 44100;

// Reads frames and returns the left channel, checking that each right sample has the same bits.
std::vector<double> render(Synth& s, int frames) {
  // A frame is 8 bytes, two 4-byte floats, so Read must fill the buffer exactly.
  base::Bytes buffer(static_cast<size_t>(frames) * 8);
  auto n = s.Read(buffer);
  EXPECT_TRUE(n.has_value());
  EXPECT_EQ(n.value_or(0), buffer.size());
  std::vector<double> out;
  out.reserve(frames);
  for (int i = 0; i < frames; ++i) {
    const std::uint8_t* f = &buffer[static_cast<size_t>(i) * 8];
    EXPECT_EQ(std::memcmp(f, f + 4, 4), 0) << "frame " << i;
    // The top byte is widened to unsigned before its shift, because in a negative sample it sets
    // bit 31, the sign bit of an int.
    std::uint32_t bits = f[0] | f[1] << 8 | f[2] << 16 | static_cast<std::uint32_t>(f[3]) << 24;
    float v;
    std::memcpy(&v, &bits, 4);
    out.push_back(v);
  }
  return out;
}

// The song is started but nothing is read, so the caller's first frame is the first of the song.
std::unique_ptr<Synth> playing(const std::string& mml, int outputRate = rate) {
  auto s = NewSynth(outputRate);
  base::Status st = s->Play(base::AsBytes(mml));
  EXPECT_TRUE(st.ok()) << mml << ": " << (st.ok() ? "" : st.error().Message());
  return s;
}

double maxMagnitude(std::span<const double> v) {
  double m = 0;
  for (double x : v) {
    // std::max(m, NaN) would return m and hide the bad sample. Returned as it is, NaN fails every
    // comparison with a bound, upper or lower.
    if (std::isnan(x)) return x;
    m = std::max(m, std::fabs(x));
  }
  return m;
}

// The two effects differ in tone period and volume, so their outputs can be told apart.
const std::string twoEffects =
    "SOUND: @1 40\nTONE1: 300 0 1 1\nVOL1: 15 0 1 1\n"
    "SOUND: @2 40\nTONE1: 120 0 1 1\nVOL1: 12 0 1 1\n";

TEST(SynthRead, BufferSizes) {
  struct Case {
    size_t size;
    size_t written;
    bool fails;
  };
  // Only a non-empty buffer shorter than one frame fails. Of 12 bytes, 8 are written and the last
  // 4 keep their 0xAA.
  for (Case c :
       {Case{0, 0, false}, {1, 0, true}, {7, 0, true}, {8, 8, false}, {12, 8, false}, {17, 16, false}}) {
    auto s = NewSynth(rate);
    base::Bytes buffer(c.size, 0xAA);
    auto n = s->Read(buffer);
    if (c.fails) {
      ASSERT_FALSE(n.has_value()) << c.size;
      EXPECT_EQ(n.error().Message(), "audio read buffer needs 8 bytes");
      continue;
    }
    ASSERT_TRUE(n.has_value()) << c.size;
    EXPECT_EQ(*n, c.written) << c.size;
    for (size_t i = c.written; i < c.size; ++i) EXPECT_EQ(buffer[i], 0xAA) << c.size << " byte " << i;
  }
}

TEST(SynthRead, HowTheFramesAreAskedForChangesNoSample) {
  // Frame by frame against other read sizes: runs of frames cut at odd places, a ring of chip samples
  // overrun within one frame at a very low rate, and the renumbering after a million chip samples (18 s).
  const std::string song =
      testkit::SineToneMML(0) + "1: @0 v15 o4 {0 c8 e8 g8 }\n4: v15 o5 {0 c16 d16 e8 }\n";
  struct Case {
    int rate, frames;
    std::vector<std::vector<size_t>> reads;  // frames a read, over and over
  };
  // Read works in runs of at most 256 frames, so 257 spills one frame into a second run and 255
  // falls just short of one. At 40 Hz a frame advances nearly 1,400 chip samples, more than the
  // ring's 1,024, so each run holds a single frame.
  for (const Case& c :
       {Case{rate, rate * 19, {{257, 1, 3, 1000, 255}, {rate * 19}}}, Case{40, 200, {{7, 1, 60}}}}) {
    auto bytesIn = [&](const std::vector<size_t>& sizes) {
      auto s = playing(song, c.rate);
      base::Bytes all(static_cast<size_t>(c.frames) * 8);
      for (size_t at = 0, k = 0; at < all.size(); ++k) {
        // The last read is cut to what remains. Both operands are multiples of 8, so no read ends
        // inside a frame.
        size_t n = std::min(sizes[k % sizes.size()] * 8, all.size() - at);
        EXPECT_EQ(s->Read(std::span(all).subspan(at, n)).value_or(0), n);
        at += n;
      }
      return all;
    };
    base::Bytes one = bytesIn({1});
    for (const auto& sizes : c.reads) {
      base::Bytes other = bytesIn(sizes);
      auto diff = std::mismatch(one.begin(), one.end(), other.begin());
      EXPECT_EQ(diff.first, one.end())
          << c.rate << " Hz, reads of " << sizes[0] << "...: frame " << (diff.first - one.begin()) / 8;
    }
  }
}

TEST(SynthRead, SilentUntilSomethingPlays) {
  auto s = NewSynth(rate);
  for (double v : render(*s, 4000)) ASSERT_EQ(v, 0.0);
}

TEST(SynthPlay, FMNoteSoundsAtItsPitch) {
  auto s = playing(testkit::SineToneMML(0) + "1: @0 v16 o4 a1");
  auto out = render(*s, rate * 17 / 10);
  // The first tenth of a second is left out because the first tick and the note's attack fall
  // there.
  std::span<const double> steady(out.begin() + rate / 10, out.begin() + rate * 16 / 10);
  EXPECT_NEAR(testkit::Frequency(steady, rate), 440.10, 0.05);
  EXPECT_GT(testkit::Swing(steady), 0.2);
}

TEST(SynthPlay, SSGNoteSoundsAtItsPitchOnlyAfterAVolume) {
  auto s = playing("4: o4 v15 a");
  auto out = render(*s, rate * 9 / 10);
  std::span<const double> steady(out.begin() + rate / 20, out.begin() + rate * 85 / 100);
  EXPECT_NEAR(testkit::Frequency(steady, rate), 440.99, 0.05);

  auto quiet = playing("4: o4 a");
  for (double v : render(*quiet, rate)) ASSERT_EQ(v, 0.0);
}

TEST(SynthPlay, TicksEvery1568ChipSamplesTheFirstAfter784) {
  // An output rate of 55,466 Hz puts output samples within a fraction of the chip samples.
  auto s = playing("4: v15 r64 v8 r64 v4 r", 55466);
  auto out = render(*s, 5000);
  // Returns out.size() when nothing matches, so a missing step fails the comparison below instead
  // of indexing past the end.
  auto firstIndex = [&](size_t from, auto cond) {
    for (size_t i = from; i < out.size(); ++i) {
      if (cond(out[i])) return i;
    }
    return out.size();
  };
  // Each search starts where the previous one ended, so the three volumes must appear in order,
  // one tick apart.
  size_t first = firstIndex(0, [](double v) { return v > 0.13; });
  size_t second = firstIndex(first, [](double v) { return v < 0.15; });
  size_t third = firstIndex(second, [](double v) { return v < 0.0145; });
  // With 49 as the driver's unit, the period is 32 * 49 = 1568 and the first wait 16 * 49 = 784.
  // The count drops before it is tested, so the tick comes in the 784th step, just before the
  // sample with index 783 is made.
  EXPECT_EQ(first, 783u);
  EXPECT_EQ(second, 783u + 1568);
  EXPECT_EQ(third, 783u + 2 * 1568);
}

TEST(SynthPlay, CompileErrorKeepsTheSongPlaying) {
  const std::string song = testkit::SineToneMML(0) + "1: @0 v16 o4 c8 e8 g8\n4: v12 o5 c4";
  auto a = playing(song);
  auto b = playing(song);
  auto before = render(*a, 3000);
  base::Status st = a->Play(base::AsBytes("1: h"));
  ASSERT_FALSE(st.ok());
  // The code is that of a capital H although the text has a small one.
  EXPECT_EQ(st.error().Message(), "line 1: unknown MML command 0x48");
  auto after = render(*a, 30000);
  before.insert(before.end(), after.begin(), after.end());
  // One read of 33,000 frames can stand against 3,000 and 30,000 because the division into reads
  // changes no sample.
  EXPECT_EQ(before, render(*b, 33000));
}

TEST(SynthPlay, TextsOverTheBoundAreRefusedAndChangeNothing) {
  // The newline and the semicolon take the 2 bytes subtracted; size must be at least song.size() +
  // 2, or the unsigned count wraps.
  const std::string song = "4: v15 o4 a";
  // A comment line pads a valid text to the bound and one byte past it.
  auto padded = [&](size_t size) { return song + "\n;" + std::string(size - song.size() - 2, 'x'); };
  auto s = playing(padded(MaxFileSize));
  auto b = playing(song);
  base::Status st = s->Play(base::AsBytes(padded(MaxFileSize + 1)));
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(), "4194305 bytes, more than the 4194304 allowed");
  EXPECT_EQ(render(*s, 3000), render(*b, 3000));  // the song goes on

  base::Status effects = s->LoadEffects(base::Bytes(MaxFileSize + 1, ' '));
  ASSERT_FALSE(effects.ok());
  EXPECT_EQ(effects.error().Message(), "4194305 bytes, more than the 4194304 allowed");
}

TEST(SynthPlay, ASongWithoutTracksStopsTheMusic) {
  auto s = playing("4: v15 o4 a");
  auto loud = render(*s, rate / 2);
  ASSERT_GT(maxMagnitude(loud), 0.1);
  ASSERT_TRUE(s->Play(base::AsBytes("; no tracks\nSOUND: 1")).ok());
  auto out = render(*s, 1000);
  // The resampler keeps its last two chip samples between reads, so the start of this read may
  // still blend in one made before the stop.
  for (size_t i = 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0) << i;
  s->Stop();  // stopping again changes nothing
  for (double v : render(*s, 100)) ASSERT_EQ(v, 0.0);
}

// Loops without notes and strings that call themselves must not trap the sequencer: it ticks
// inside Read, so a tick that never returned would hang the test here.
TEST(SynthPlay, EndlessCodeStillRenders) {
  for (const char* mml : {"1: {0 }", "STR: a $a$\n1: $a$", "STR: a {0 c64\n-> 205 222 251 13\n1: $a$ }",
                          "D: {0 c64 }\n4: v15 {0 w64 }"}) {
    auto s = playing(mml);
    ASSERT_TRUE(s->LoadEffects(base::AsBytes(twoEffects)).ok());
    auto out = render(*s, rate);
    EXPECT_LT(maxMagnitude(out), 1.0) << mml;
  }
}

TEST(SynthGain, ZeroGainSilencesSongAndEffects) {
  auto s = playing(testkit::SineToneMML(0) + "1: @0 v16 o4 a1\n4: v15 o4 c");
  ASSERT_TRUE(s->LoadEffects(base::AsBytes(twoEffects)).ok());
  ASSERT_TRUE(s->Effect(1));
  // At 44,100 Hz the song's first tick comes after about 623 frames and the first effect tick
  // after about 782, so 4,000 frames hold both.
  ASSERT_GT(maxMagnitude(render(*s, 4000)), 0.1);
  s->SetGain(0, 0);
  auto out = render(*s, 4000);
  for (size_t i = 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0) << i;
}

TEST(SynthGain, NoSampleReachesFullScale) {
  std::string dense = testkit::LoudToneMML(0) + "1: @0 v16 o4 c\n2: @0 v16 o4 e\n3: @0 v16 o4 g\n" +
                      "4: v15 o3 c\n5: v15 o3 e\n6: v15 o3 g";
  // The last gain is cut to the largest float. Unbounded, it could make the mix infinite, and the
  // limiter's peak, which decays by a factor, would then stay infinite.
  for (double gain : {1.0, 4.0, 50.0, 1.7e308}) {
    auto s = playing(dense);
    ASSERT_TRUE(s->LoadEffects(base::AsBytes(twoEffects)).ok());
    s->Effect(1);
    s->SetGain(gain, gain);
    auto out = render(*s, rate);
    EXPECT_LT(maxMagnitude(out), 1.0) << gain;
    // The lower bound shows that the limiter turns the mix down without crushing it.
    EXPECT_GT(maxMagnitude(out), 0.6) << gain;
  }
}

TEST(SynthGain, GainsKeepTheirFullPrecision) {
  // The player passes (volume / 100)^2 computed in double; 0.49 is not a single-precision number.
  const std::string song = testkit::SineToneMML(0) + "1: @0 v16 o4 a1";
  auto exact = playing(song), narrowed = playing(song);
  exact->SetGain(0.49, 0.49);
  narrowed->SetGain(static_cast<float>(0.49), static_cast<float>(0.49));
  // One differing sample is enough; the two gains differ only by the rounding of 0.49 to a float.
  EXPECT_NE(render(*exact, rate / 4), render(*narrowed, rate / 4));
}

TEST(SynthGain, LimiterPullsALoudNoteDownToAboutPointEightFive) {
  for (float gain : {1.0f, 4.0f, 50.0f}) {
    auto s = playing(testkit::LoudToneMML(0) + "1: @0 v16 o4 c1");
    s->SetGain(gain, gain);
    auto out = render(*s, rate);
    // The note starts with the first tick, after about 623 output samples; a period of the note (169
    // samples) and a few dozen samples later the peaks are held near 0.85.
    std::span<const double> settled(out.begin() + 850, out.end());
    // A peak held at 0.85 still passes the soft clip above 0.75: 0.75 + 0.25 * tanh(4 * 0.1) is
    // about 0.845, which lies between the two bounds.
    EXPECT_LT(maxMagnitude(settled), 0.86) << gain;
    EXPECT_GT(maxMagnitude(settled), 0.8) << gain;
  }
}

TEST(SynthEffect, Requests) {
  auto s = NewSynth(rate);
  // Nothing is loaded yet, so any number is refused.
  EXPECT_FALSE(s->Effect(0));
  base::Status bad = s->LoadEffects(base::AsBytes("SOUND: @65"));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Message(), "line 1: invalid sound effect 65");
  ASSERT_TRUE(s->LoadEffects(base::AsBytes(twoEffects)).ok());
  for (int n : {-1, 0, 3, 64, 65}) EXPECT_FALSE(s->Effect(n)) << n;
  EXPECT_TRUE(s->Effect(1));
  // A bad file keeps the effects loaded before it.
  EXPECT_FALSE(s->LoadEffects(base::AsBytes("SOUND: @1\nVOL1: 1 1 1 9")).ok());
  EXPECT_TRUE(s->Effect(2));
  EXPECT_GT(maxMagnitude(render(*s, 4000)), 0.05);
}

TEST(SynthEffect, TheLastRequestWithinATickWins) {
  auto make = [] {
    auto s = NewSynth(rate);
    EXPECT_TRUE(s->LoadEffects(base::AsBytes(twoEffects)).ok());
    return s;
  };
  auto both = make(), second = make(), first = make();
  // No frame is read between the two requests, so no effect tick can start the first before the
  // second replaces it.
  both->Effect(1);
  both->Effect(2);
  second->Effect(2);
  first->Effect(1);
  auto out = render(*both, 4000);
  EXPECT_EQ(out, render(*second, 4000));
  // Guards the equality above: it would prove nothing if both effects sounded alike.
  EXPECT_NE(out, render(*first, 4000));
}

TEST(SynthEffect, RhythmNotesStartEffectsWhileReading) {
  auto s = playing("D: c64 r1");  // C starts effect 2
  // Loading after Play is in time, since no tick has run yet, and it replaces the sounds inside
  // the same player the sequencer was given.
  ASSERT_TRUE(s->LoadEffects(base::AsBytes(twoEffects)).ok());
  EXPECT_GT(maxMagnitude(render(*s, rate / 2)), 0.05);

  // C sharp leads to neither loaded effect, and the silence shows that the rhythm part makes no
  // sound of its own.
  auto none = playing("D: c+64 r1");
  ASSERT_TRUE(none->LoadEffects(base::AsBytes(twoEffects)).ok());
  for (double v : render(*none, rate / 2)) ASSERT_EQ(v, 0.0);
}

TEST(NewSynth, AnyRateGivesWorkingOutput) {
  // Rates below 1 are raised to 1, where the second frame lies a whole second of chip samples
  // after the first. render checks that Read succeeds and fills both frames.
  for (int r : {8000, 1, 0, -44100}) {
    auto s = playing("4: v15 o4 a", r);
    auto out = render(*s, 2);
    EXPECT_EQ(out.size(), 2u) << r;
  }
}

}  // namespace
}  // namespace music
