// The output's own thread pulls the synthesisers while the game loop changes them and attaches and
// detaches their players; run under ThreadSanitizer.

#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "cmd/kelplay/audio/audio.h"
#include "internal/music/synth.h"
#include "internal/testkit/music_text.h"

namespace kelplay {
namespace {

using namespace std::chrono_literals;

// Forty short-lived pairs of synthesiser and player share one output device. Each pair is
// attached, driven through five bursts of Play, Effect and SetGain on this thread, then torn down.
// The loop starts once the device reports ready, and the shared output is closed after the local
// reference to it is dropped.
TEST(AudioThreads, PlayersComeAndGoWhileTheOutputPulls) {
  auto output = audioOutput();
  ASSERT_TRUE(output.has_value()) << output.error().Message();
  std::shared_ptr<audioContext> device = *output;
  auto until = std::chrono::steady_clock::now() + 20s;
  while (!device->Ready()) {
    ASSERT_TRUE(device->Err().ok()) << device->Err().Message();
    ASSERT_LT(std::chrono::steady_clock::now(), until) << "the output never became ready";
    std::this_thread::sleep_for(5ms);
  }
  const std::string song = testkit::SineToneMML(0) + "1: @0 v16 o4 a8 b8 c8\n";
  const std::string effects = "SOUND: @3 20\nTONE1: 300 0 1 1\nVOL1: 15 0 1 1\n";
  for (int round = 0; round < 40; round++) {
    auto synth = music::NewSynth(audioRate);
    ASSERT_TRUE(synth->LoadEffects(base::AsBytes(effects)).ok());
    auto player = device->NewPlayer(*synth, playerBufferBytes);
    player->Play();
    for (int frame = 0; frame < 5; frame++) {
      ASSERT_TRUE(synth->Play(base::AsBytes(song)).ok());
      synth->Effect(3);
      synth->SetGain(0.5f, 0.25f);
      EXPECT_TRUE(player->Err().ok());
      // The pause runs from 0 to 3 ms depending on the round, so the teardown meets the output's
      // pulling at different moments.
      std::this_thread::sleep_for(std::chrono::milliseconds(round % 4));
    }
    // The player was made over a reference to the synth, so it is closed and destroyed before the
    // synth goes.
    player->Close();
    player.reset();
    synth.reset();
  }
  device.reset();
  closeAudioOutput();
}

}  // namespace
}  // namespace kelplay
