// The audio task reads while the game loop changes songs, effects and gains.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "internal/music/synth.h"
#include "internal/testkit/music_text.h"

namespace music {
namespace {

TEST(SynthThreads, ReadAgainstGameLoopCalls) {
  auto s = NewSynth(44100);
  const std::string songs[] = {
      testkit::SineToneMML(0) + "1: @0 v16 o4 c8 e8 g8\nD: c8 d8\n4: v12 o5 c4",
      testkit::LoudToneMML(3) + "2: @3 v14 {0 o3 a16 > c16 < }\n5: v10 S8 M300 c",
      "; nothing to play",
  };
  const std::string effects = "SOUND: @2 20\nTONE1: 300 -50 5 0\nVOL1: 15 -15 15 1\nSOUND: @3 10\n";
  ASSERT_TRUE(s->LoadEffects(base::AsBytes(effects)).ok());

  // The audio thread reports through this flag instead of gtest checks, and it is judged once,
  // after the join.
  std::atomic<bool> bad{false};
  std::thread audio([&] {
    std::uint8_t buffer[14112];
    for (int i = 0; i < 150; ++i) {
      auto n = s->Read(buffer);
      // A read must fill the whole buffer whatever the other thread does, after Stop and with the
      // song that has nothing to play as well.
      if (!n || *n != sizeof buffer) bad = true;
      for (size_t j = 0; j + 4 <= sizeof buffer; j += 4) {
        float v;
        std::memcpy(&v, buffer + j, 4);
        if (!std::isfinite(v) || std::fabs(v) >= 1.0f) bad = true;
      }
    }
  });
  for (int i = 0; i < 300; ++i) {
    // 300 turns make 50 rounds of six calls, and (i / 6) % 3 moves on to the next song each round.
    switch (i % 6) {
      case 0:
        EXPECT_TRUE(s->Play(base::AsBytes(songs[(i / 6) % 3])).ok());
        break;
      case 1:
        s->Effect(2 + i % 3);
        break;
      case 2:
        // The first gain takes the values 0.5, 0.75, 1, 0 and 0.25 in successive rounds (i = 2, 8,
        // 14, 20, 26).
        s->SetGain(static_cast<float>(i % 5) / 4, 0.5f);
        break;
      case 3:
        EXPECT_FALSE(s->Play(base::AsBytes("1: o9")).ok());
        break;
      case 4:
        EXPECT_TRUE(s->LoadEffects(base::AsBytes(effects)).ok());
        break;
      default:
        // Stops only in every other round (i = 5, 17, 29), so Play also follows a song that was
        // not stopped.
        if (i % 12 == 5) s->Stop();
        break;
    }
    std::this_thread::yield();
  }
  audio.join();
  EXPECT_FALSE(bad);
}

}  // namespace
}  // namespace music
