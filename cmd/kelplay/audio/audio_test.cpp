/*
 * Checks the audio of a work at three levels. Fakes for the output and its player let the tests
 * set readiness and errors by hand, while the samples are rendered straight from the synthesiser.
 * Session tests then check which song and which effect a frame plays, by comparing the rendered
 * samples with those of a lone effect. The last tests open SDL's output for real and poll for what
 * its own threads bring about. That output is shared by the whole process, so tests that need a
 * particular driver close it before and after.
 */
#include "cmd/kelplay/audio/audio.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "cmd/kelplay/ground/frame.h"
#include "cmd/kelplay/ground/test_works.h"
#include "cmd/kelplay/input/pads.h"
#include "cmd/kelplay/play/battle/battle_rig.h"
#include "cmd/kelplay/play/play_works.h"
#include "cmd/kelplay/play/session/play_session.h"
#include "cmd/kelplay/shell/shell_game.h"
#include "internal/kelmo/scenario.h"
#include "internal/testkit/counting_view.h"
#include "internal/testkit/music_signal.h"
#include "internal/testkit/testkit.h"

namespace kelplay {
namespace {

using namespace controls;
using namespace std::chrono_literals;
namespace tw = testworks;

struct fakeOutput;

// Has no destructor that calls Close, so the output's closed counts explicit calls only.
struct fakePlayer final : audioPlayer {
  explicit fakePlayer(fakeOutput* out) : out(out) {}
  void Play() override { playing = true; }
  void Close() override;
  base::Error Err() const override;
  // Not owned: the output has to outlive its players, which gameAudio ensures by holding it in
  // device.
  fakeOutput* out;
  bool playing = false;
};

// An output whose readiness and errors the test sets.
struct fakeOutput final : audioContext {
  bool Ready() const override { return ready; }
  base::Error Err() const override { return err; }
  std::unique_ptr<audioPlayer> NewPlayer(music::Synth&, std::size_t bytes) override {
    made++;
    bufferBytes = bytes;
    auto p = std::make_unique<fakePlayer>(this);
    current = p.get();
    return p;
  }
  bool ready = false;
  base::Error err, playerErr;
  int made = 0, closed = 0;
  std::size_t bufferBytes = 0;
  // The player made last, owned by the caller of NewPlayer; valid only until that caller drops it.
  fakePlayer* current = nullptr;
};

void fakePlayer::Close() {
  playing = false;
  out->closed++;
}
base::Error fakePlayer::Err() const { return out->playerErr; }

// An opened gameAudio over a work in memory, with its output and file view kept at hand. A test
// may move audio away and still set errors on output or look up the read counts in files.
struct fakeAudio {
  std::shared_ptr<fakeOutput> output = std::make_shared<fakeOutput>();
  std::shared_ptr<testkit::CountingView> files;
  std::unique_ptr<gameAudio> audio;

  explicit fakeAudio(tw::files work = tw::kelmo()) {
    // A song that exists but does not compile: its h is reported as 0x48, the capital letter.
    work["DAT_BGM/BROKEN.MML"] = tw::bytes("1: h\n");
    files = std::make_shared<testkit::CountingView>(tw::view(work));
    auto opened =
        openAudio(files, "DAT_BGM", [this] { return base::Result<std::shared_ptr<audioContext>>(output); });
    EXPECT_TRUE(opened.has_value()) << opened.error().Message();
    if (opened) audio = std::move(*opened);
  }
};

// The left channel of the next frames, checking that the right one carries the same signal.
std::vector<double> render(music::Synth& synth, int frames) {
  // A frame is two 4-byte floats, left then right, so each one takes 8 bytes. Rendering moves the
  // synthesiser on: the next call continues where this one ended.
  base::Bytes buffer(static_cast<std::size_t>(frames) * 8);
  auto n = synth.Read(buffer);
  EXPECT_TRUE(n.has_value());
  std::vector<double> left;
  for (int i = 0; i < frames; i++) {
    const std::uint8_t* f = &buffer[static_cast<std::size_t>(i) * 8];
    EXPECT_EQ(std::memcmp(f, f + 4, 4), 0);
    float v;
    std::memcpy(&v, f, 4);
    left.push_back(v);
  }
  return left;
}

// Whether the last tenth of the next 0.3 s carries a signal.
bool sounding(music::Synth& synth) {
  auto out = render(synth, audioRate * 3 / 10);
  return testkit::Swing(std::span<const double>(out).last(audioRate / 10)) > 0.01;
}

// The steps run in order on one gameAudio, each starting from the song name that the step before
// left behind. An invalid name leaves the music playing, while a song that cannot be read or
// compiled stops it.
TEST(GameAudio, TheMusicFollowsTheSongNameAskedFor) {
  fakeAudio a;
  ASSERT_TRUE(a.audio);
  struct step {
    std::string name;
    std::string err;
    bool sounding;
    // Reads of SONG.MML since the start, not in this step: 1 stays 1 until the song is asked for
    // again after another name.
    int songReads;
  };
  const step steps[] = {
      {"SONG", "", true, 1},
      {"SONG", "", true, 1},  // asked every frame: read and compiled once
      {"NINEBYTES", "invalid song name \"NINEBYTES\"", true, 1},
      {"NINEBYTES", "", true, 1},  // reported once
      {"A\\B", "invalid song name \"A\\\\B\"", true, 1},
      {"A/B", "invalid song name \"A/B\"", true, 1},
      {"(OFF)", "", false, 1},
      {"SONG", "", true, 2},  // again from its beginning
      {"", "", false, 2},
      {"EIGHTBYT", "DAT_BGM/EIGHTBYT.MML: open DAT_BGM/EIGHTBYT.MML: file does not exist", false, 2},
      {"SONG", "", true, 3},
      {"BROKEN", "DAT_BGM/BROKEN.MML: line 1: unknown MML command 0x48", false, 3},
      {"BROKEN", "", false, 3},  // not tried again until another name comes
  };
  for (const auto& s : steps) {
    base::Error err = a.audio->play(s.name).error();
    EXPECT_EQ(err.ok() ? "" : err.Message(), s.err) << s.name;
    EXPECT_EQ(sounding(*a.audio->synth), s.sounding) << s.name;
    EXPECT_EQ(a.files->reads["DAT_BGM/SONG.MML"], s.songReads) << s.name;
  }
  // Asked for twice in a row but read once, because the name is remembered even when its song
  // fails.
  EXPECT_EQ(a.files->reads["DAT_BGM/BROKEN.MML"], 1);
}

TEST(GameAudio, TheStreamStartsOnceTheOutputIsReady) {
  fakeAudio a;
  ASSERT_TRUE(a.audio);
  // Songs change the synthesiser before anything is heard.
  EXPECT_TRUE(a.audio->play("SONG").ok());
  // An output that is not ready is no error, and no player is made for it.
  for (int frame = 0; frame < 3; frame++) EXPECT_TRUE(a.audio->startOutput().ok());
  EXPECT_EQ(a.output->made, 0);

  a.output->ready = true;
  for (int frame = 0; frame < 3; frame++) EXPECT_TRUE(a.audio->startOutput().ok());
  EXPECT_EQ(a.output->made, 1) << "one player per work";
  EXPECT_EQ(a.output->bufferBytes, 14112u);
  EXPECT_TRUE(a.output->current->playing);

  // With a player running, startOutput passes on the player's own error, so a broken stream comes
  // to light at the next frame.
  a.output->playerErr = base::Error::New("player broke");
  EXPECT_EQ(a.audio->startOutput().error().Message(), "player broke");
  a.output->playerErr = base::Error();
  // The output's error is checked before the player is looked at, so it is reported although the
  // player is well again.
  a.output->err = base::Error::New("device gone");
  EXPECT_EQ(a.audio->startOutput().error().Message(), "device gone");
  a.output->err = base::Error();

  a.audio->close();
  EXPECT_EQ(a.output->closed, 1);
  EXPECT_FALSE(a.audio->player);
  // Without a player there is nothing to close, so the count stays at 1.
  a.audio->close();
  EXPECT_EQ(a.output->closed, 1);
  EXPECT_TRUE(a.audio->startOutput().ok());
  EXPECT_EQ(a.output->made, 2) << "a later start makes a new player";
  // The fake player does not count its own destruction, so the second close can only come from
  // gameAudio's destructor.
  a.audio.reset();
  EXPECT_EQ(a.output->closed, 2) << "dropping the audio stops its player first";
}

// Each case also counts how often the output was asked for. Bad or missing effects must fail
// before that, so that a work without audio does not open a device.
TEST(OpenAudio, NeedsTheWorksSoundEffectsAndAnOutput) {
  tw::files noEffects = tw::kelmo();
  noEffects.erase("SOUND.DAT");
  tw::files badEffects = tw::kelmo();
  badEffects["SOUND.DAT"] = tw::bytes("SOUND: @65\n");
  const base::Error noDevice = base::Error::New("no audio device");
  struct openCase {
    std::string name;
    tw::files files;
    bool outputFails;
    std::string err;
    // 0 where the effects fail first, otherwise 1.
    int outputCalls;
  };
  const openCase cases[] = {
      {"no SOUND.DAT", noEffects, false, "open SOUND.DAT: file does not exist", 0},
      {"invalid SOUND.DAT", badEffects, false, "SOUND.DAT: line 1: invalid sound effect 65", 0},
      {"no output", tw::kelmo(), true, "no audio device", 1},
      {"all there", tw::kelmo(), false, "", 1},
  };
  for (const auto& c : cases) {
    int calls = 0;
    auto output = std::make_shared<fakeOutput>();
    auto opened = openAudio(tw::view(c.files), "BGM", [&]() -> base::Result<std::shared_ptr<audioContext>> {
      calls++;
      if (c.outputFails) return noDevice;
      return std::shared_ptr<audioContext>(output);
    });
    EXPECT_EQ(opened ? "" : opened.error().Message(), c.err) << c.name;
    EXPECT_EQ(calls, c.outputCalls) << c.name;
    if (c.outputFails) {
      // The output's error comes through as the same error, not just with the same text, so
      // callers can still test for it.
      EXPECT_TRUE(base::Is(opened.error(), noDevice)) << c.name;
    }
    if (opened) {
      EXPECT_EQ((*opened)->bgmDir, "BGM");
      EXPECT_EQ((*opened)->track, "");
      // Opening only prepares the audio; the player comes from startOutput and the song from play.
      EXPECT_FALSE((*opened)->player);
    }
  }
}

// Measures a song or effect 12 at the given volumes, each time on a new gameAudio so that no
// earlier sound mixes in. Half volume must give a quarter of the full swing, since 0.5 squared is
// 0.25.
TEST(GameAudio, VolumesSetSquaredGains) {
  auto loudness = [](int music, int effects, bool song) {
    fakeAudio a;
    a.audio->setVolume(music, effects);
    if (song) {
      EXPECT_TRUE(a.audio->play("SONG").ok());
    } else {
      a.audio->synth->Effect(12);
    }
    auto out = render(*a.audio->synth, audioRate / 2);
    // Leaves out the first 0.1 s, so the beginning of the sound does not decide the result; 0.4 s
    // remain.
    return testkit::Swing(std::span<const double>(out).subspan(audioRate / 10));
  };
  double song = loudness(100, 100, true), effect = loudness(100, 100, false);
  // Both are divisors below, and a silent reference would make the ratios meaningless.
  ASSERT_GT(song, 0.05);
  ASSERT_GT(effect, 0.01);
  EXPECT_NEAR(loudness(50, 100, true) / song, 0.25, 0.01);
  EXPECT_NEAR(loudness(100, 50, false) / effect, 0.25, 0.01);
  EXPECT_NEAR(loudness(100, 0, true) / song, 1.0, 0.01) << "the effect volume leaves the music alone";
  // Exact zeros: a volume of 0 must mute its own kind of sound completely, not merely make it
  // faint.
  EXPECT_EQ(loudness(100, 0, false), 0.0);
  EXPECT_EQ(loudness(0, 100, true), 0.0);
}

// Renders the same song and effect twice, once through setVolume and once with the gain worked out
// here in double precision, and compares the samples exactly. For 33 the gain is 0.33 squared,
// 0.1089; rounding it to a float on the way could change samples.
TEST(GameAudio, VolumeGainsKeepFullPrecision) {
  // Volumes whose squared hundredths single precision would round.
  for (int volume : {33, 70, 99}) {
    auto rendered = [volume](bool throughVolume) {
      fakeAudio a;
      double g = volume / 100.0;
      if (throughVolume)
        a.audio->setVolume(volume, volume);
      else
        a.audio->synth->SetGain(g * g, g * g);
      EXPECT_TRUE(a.audio->play("SONG").ok());
      a.audio->synth->Effect(12);
      return render(*a.audio->synth, audioRate / 5);
    };
    EXPECT_EQ(rendered(true), rendered(false)) << "volume " << volume;
  }
}

// Gives null after recording the failure, since ASSERT cannot be used in a function that returns a
// value. Callers assert on the session's scenario instead.
std::unique_ptr<kelmo::Scenario> newScenario() {
  auto s = kelmo::LoadNewScenario(tw::view(tw::kelmo()));
  EXPECT_TRUE(s.has_value()) << s.error().Message();
  return s ? std::move(*s) : nullptr;
}

// Which effect a frame's pressed buttons ask for: 12 to confirm, 11 to move the cursor, 13 to
// cancel and -1 for none. A button that does nothing on the current screen is silent and does not
// hide another: Cancel with Up on the start menu still gives 11.
TEST(KeySound, ByScreenAndButton) {
  enum scene { noScenario, walking, message, cancellableChoice, fixedChoice, battleOverChoice };
  struct keyCase {
    std::string name;
    scene on;
    // Matters only for the cases without a scenario; the others leave it at startActions.
    startPage page;
    Buttons pressed;
    int effect;
  };
  const keyCase cases[] = {
      {"confirm on the title picture", noScenario, startSplash, Confirm, 12},
      {"confirm on the start menu", noScenario, startActions, Confirm, 12},
      {"confirm wins over cancel", noScenario, startContinue, Confirm | Cancel, 12},
      {"cursor up", noScenario, startActions, Up, 11},
      {"cursor down", noScenario, startContinue, Down, 11},
      {"sideways on the start pages", noScenario, startActions, Left | Right, -1},
      {"cancel on the start menu", noScenario, startActions, Cancel, -1},
      {"cancel on the save list", noScenario, startContinue, Cancel, 13},
      {"menu on the save list", noScenario, startContinue, Menu, 13},
      {"cancel then up on the start menu", noScenario, startActions, Cancel | Up, 11},
      {"confirm on the walking field", walking, startActions, Confirm, -1},
      {"cancel on the walking field", walking, startActions, Cancel, -1},
      {"confirm on a message", message, startActions, Confirm, -1},
      {"cursor on a message", message, startActions, Down, -1},
      {"cancel on a message", message, startActions, Cancel, -1},
      {"confirm on a choice", cancellableChoice, startActions, Confirm, 12},
      {"cursor on a choice", cancellableChoice, startActions, Up, 11},
      {"cancel on a cancellable choice", cancellableChoice, startActions, Cancel, 13},
      {"menu on a cancellable choice", cancellableChoice, startActions, Menu, -1},
      {"cancel on a choice that cannot be cancelled", fixedChoice, startActions, Cancel, -1},
      {"confirm in a battle", battleOverChoice, startActions, Confirm, -1},
      {"cursor in a battle", battleOverChoice, startActions, Up, -1},
      {"cancel in a battle", battleOverChoice, startActions, Cancel, -1},
  };
  for (const auto& c : cases) {
    // A new session for each case, so no screen or scenario carries over. It begins on the title
    // picture, which is why startSplash needs no step of its own below.
    playSession s;
    pushPlayScreens(s);
    startScreen& start = *s.screens().find<startScreen>();
    if (c.page == startActions) start.showMenu();
    if (c.page == startContinue) {
      // The save list gets an empty view in memory, so the case needs no saves on disk.
      s.saving().saves = std::make_shared<base::MemoryView>();
      start.showSlots();
    }
    if (c.on != noScenario) {
      playSessionProbe::scenario(s) = newScenario();
      ASSERT_TRUE(s.scenario());
      // A choice is set up as a message with Choice on top, so only walking goes without text.
      if (c.on != walking) s.scenario()->Message = {"hello"};
      s.scenario()->Choice = c.on == cancellableChoice || c.on == fixedChoice || c.on == battleOverChoice;
      // -1 marks a choice that cannot be cancelled. The battle case keeps a cancellable one, so
      // its silence has to come from the battle and not from the choice beneath.
      s.scenario()->CancelOption = c.on == fixedChoice ? -1 : 1;
    }
    if (c.on == battleOverChoice) s.screens().find<battleScreen>()->show(std::make_unique<battleView>());
    EXPECT_EQ(s.keySound(c.pressed), c.effect) << c.name;
  }
}

// What the effect alone sounds like.
std::vector<double> reference(int effect) {
  auto synth = music::NewSynth(audioRate);
  EXPECT_TRUE(synth->LoadEffects(tw::bytes(tw::soundEffects)).ok());
  synth->Effect(effect);
  return render(*synth, 4000);
}

// Only the session's one effect of a frame plays: the engine's in place of the key's.
TEST(UpdateAudio, TheEnginesEffectTakesTheKeysPlace) {
  // If the two effects sounded alike, the cases below could not tell which one was played.
  ASSERT_NE(reference(12), reference(20));

  struct effectCase {
    std::string name;
    bool scenario;
    // The scenario's Effect before the update, with -1 for no request. It is not used when the
    // case has no scenario.
    int engine;
    int key;
    int heard;  // -1: silence
  };
  const effectCase cases[] = {
      {"the key's alone", false, -1, 12, 12},
      {"the key's with an idle engine", true, -1, 12, 12},
      {"the engine's over the key's", true, 20, 12, 20},
      {"the engine's alone", true, 20, -1, 20},
      {"none", true, -1, -1, -1},
  };
  for (const auto& c : cases) {
    fakeAudio a;
    playSession s;
    s.sound().audio = std::move(a.audio);
    if (c.scenario) {
      playSessionProbe::scenario(s) = newScenario();
      ASSERT_TRUE(s.scenario());
      s.scenario()->Effect = c.engine;
    }
    std::ostringstream errors;
    s.updateAudio(c.key, errors);
    if (c.scenario) {
      // Reset to -1, or the same effect would start again on the next frame.
      EXPECT_EQ(s.scenario()->Effect, -1) << c.name << ": the engine's request is taken";
    }
    auto heard = render(*s.sound().audio->synth, 4000);
    if (c.heard < 0) {
      EXPECT_EQ(testkit::Swing(heard), 0.0) << c.name;
    } else {
      // Exact equality also rules out a mix: the key's effect playing along with the engine's
      // would change the samples.
      EXPECT_EQ(heard, reference(c.heard)) << c.name;
    }
    EXPECT_EQ(errors.str(), "") << c.name;
  }
}

// All three sources ask at once: the battle for 11, the scenario for 20 and the key for 12. Only
// the battle's effect may be heard, and the battle's song name wins over the scenario's.
TEST(UpdateAudio, ABattlesSongAndEffectTakeTheScenariosPlace) {
  fakeAudio a;
  playSession s;
  s.sound().audio = std::move(a.audio);
  playSessionProbe::scenario(s) = newScenario();
  ASSERT_TRUE(s.scenario());
  s.scenario()->Music = "SONG";
  s.scenario()->Effect = 20;
  pushPlayScreens(s);
  battleScreen& battle = *s.screens().find<battleScreen>();
  battle.show(std::make_unique<battleView>());
  battle.view()->encounter.Music = "(OFF)";
  battle.view()->effect = 11;
  std::ostringstream errors;
  s.updateAudio(12, errors);
  EXPECT_EQ(s.sound().audio->track, "(OFF)");
  EXPECT_EQ(battle.view()->effect, -1);
  // The scenario's request is dropped, not put off until after the battle.
  EXPECT_EQ(s.scenario()->Effect, -1);
  EXPECT_EQ(render(*s.sound().audio->synth, 4000), reference(11));
  // The first effect was rendered for 4,000 frames only. Silence in the next ones shows that it
  // has ended and that no other request was waiting behind it.
  s.updateAudio(-1, errors);
  EXPECT_EQ(testkit::Swing(render(*s.sound().audio->synth, 4000)), 0.0) << "the battle's effect plays once";
  // Without the battle the scenario's song name counts again, though the scenario never asked for
  // it anew.
  battle.end();
  s.updateAudio(-1, errors);
  EXPECT_EQ(s.sound().audio->track, "SONG");
  EXPECT_EQ(errors.str(), "");
}

TEST(UpdateAudio, TheEncountersSongPlaysFromTheBattlesFirstFrameToItsEnd) {
  tw::files songs = tw::kelmo();
  // The same music under a second name, so the battle's song can be read and compiled while track
  // still tells the two apart.
  songs["DAT_BGM/BTL.MML"] = songs["DAT_BGM/SONG.MML"];
  fakeAudio a(songs);
  battleWork w;
  // The save names the song, so music is already playing on the field before the encounter.
  w.save.place.music = "SONG";
  w.meetOnEveryStep(0);
  battleRig r(w);
  r.g.play->sound().audio = std::move(a.audio);
  // One frame before walking, to show that the field's song is on and the later change is due to
  // the battle.
  ASSERT_TRUE(r.step().ok());
  ASSERT_EQ(r.g.play->sound().audio->track, "SONG");
  r.walkIntoBattle();
  ASSERT_TRUE(runningBattle(*r.g.play));
  EXPECT_EQ(r.g.play->sound().audio->track, "BTL");
  // Puts the battle straight into its leaving phase as won, without fighting it. battleExitEnd
  // frames then carry it to its end.
  r.view().model->Result = kelmo::BattleWon;
  r.view().phase = battleLeaving;
  for (int frame = 0; frame < battleExitEnd; frame++) ASSERT_TRUE(r.step().ok());
  ASSERT_FALSE(runningBattle(*r.g.play));
  EXPECT_EQ(r.g.play->sound().audio->track, "SONG");
  EXPECT_EQ(r.errors.str(), "");
}

TEST(UpdateAudio, FollowsTheScenariosMusicAndReportsFailures) {
  fakeAudio a;
  auto files = a.files;
  auto output = a.output;
  playSession s;
  s.sound().audio = std::move(a.audio);
  playSessionProbe::scenario(s) = newScenario();
  ASSERT_TRUE(s.scenario());
  std::ostringstream errors;

  s.scenario()->Music = "SONG";
  // Three frames with the same name lead to one read, so updateAudio can pass the name on every
  // frame.
  for (int frame = 0; frame < 3; frame++) s.updateAudio(-1, errors);
  EXPECT_EQ(files->reads["DAT_BGM/SONG.MML"], 1);
  EXPECT_TRUE(sounding(*s.sound().audio->synth));

  s.scenario()->Music = "NOSUCH";
  s.updateAudio(-1, errors);
  // The player sees a short notice with the song's name, while the path and the reason go to the
  // error stream.
  EXPECT_EQ(s.report().notice, "Could not play NOSUCH");
  EXPECT_EQ(errors.str(), "DAT_BGM/NOSUCH.MML: open DAT_BGM/NOSUCH.MML: file does not exist\n");
  EXPECT_FALSE(sounding(*s.sound().audio->synth)) << "a song that fails stops the music";

  errors.str("");
  // Emptied so that the next checks see only what the lost device adds.
  s.report().notice.clear();
  // The output becomes ready first, so there is a player whose closing can be counted when the
  // device fails.
  output->ready = true;
  s.updateAudio(-1, errors);
  ASSERT_EQ(output->made, 1);
  output->err = base::Error::New("device gone");
  s.updateAudio(12, errors);
  EXPECT_FALSE(s.sound().audio) << "the rest of the session is silent";
  EXPECT_EQ(output->closed, 1);
  EXPECT_EQ(s.report().notice, "Audio output unavailable");
  EXPECT_EQ(errors.str(), "device gone\n");
  // With the audio gone an update does nothing, even with an effect asked for: the message is not
  // written a second time.
  s.updateAudio(12, errors);
  EXPECT_EQ(errors.str(), "device gone\n");
}

class envSetting {
 public:
  envSetting(const char* name, const std::string& value) : env_(name, value) {}

 private:
  testkit::ScopedEnv env_;
};

// Waits for a condition that the output's own thread brings about.
template <typename F>
bool eventually(F done, std::chrono::seconds limit = 20s) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Uses the default output, so the first call after a close starts opening the real SDL device.
std::unique_ptr<gameAudio> realAudio() {
  auto opened = openAudio(tw::view(tw::kelmo()), "DAT_BGM");
  EXPECT_TRUE(opened.has_value()) << opened.error().Message();
  return opened ? std::move(*opened) : nullptr;
}

TEST(AudioOutput, ASongPlaysOnTheDeviceAtItsPitch) {
  testkit::TempDir dir;
  const std::string written = dir.Path("out.raw");
  {
    // An output left from an earlier test would keep its driver, so it is closed before the new
    // settings are made; SDL reads them when the next one opens.
    closeAudioOutput();
    // SDL's disk driver writes the raw samples to a file in place of a sound card, which lets the
    // test read back what was played.
    envSetting driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", written);
    auto audio = realAudio();
    ASSERT_TRUE(audio);
    ASSERT_TRUE(audio->play("SONG").ok());
    ASSERT_TRUE(eventually([&] {
      EXPECT_TRUE(audio->startOutput().ok());
      return audio->player != nullptr;
    }));
    // Well over a second of sound after whatever silence came before the player.
    std::uintmax_t start = std::filesystem::file_size(written);
    // 44,100 frames of 8 bytes for one and a half seconds: 529,200 bytes beyond the start.
    ASSERT_TRUE(
        eventually([&] { return std::filesystem::file_size(written) > start + audioRate * 8 * 3 / 2; }));
    EXPECT_TRUE(audio->startOutput().ok());
    // The work goes before the output, and the output is closed before the file is read, so
    // nothing is still being written.
    audio.reset();
    closeAudioOutput();
  }
  base::Bytes raw = testkit::ReadFile(written);
  std::vector<double> left;
  // The index of the first left sample that is not zero; 0 means that none has been found yet.
  std::size_t first = 0;
  for (std::size_t at = 0; at + 8 <= raw.size(); at += 8) {
    float l, r;
    std::memcpy(&l, &raw[at], 4);
    std::memcpy(&r, &raw[at + 4], 4);
    ASSERT_EQ(l, r) << "both channels carry the one signal";
    if (l != 0 && first == 0) first = left.size();
    left.push_back(l);
  }
  // Fails if the file holds no sound at all. A proper run begins with some silence, because the
  // device already runs before the player is attached.
  ASSERT_GT(first, 0u);
  ASSERT_GT(left.size(), first + audioRate);
  // From 0.1 s to 0.9 s after the first sound, 35,280 frames, which keeps the song's start out of
  // the measurement. The check above makes sure that the range lies inside the recording.
  std::span<const double> steady(left.begin() + first + audioRate / 10,
                                 left.begin() + first + audioRate * 9 / 10);
  // Frames lost, repeated or played at another rate would move the pitch: at double speed it would
  // be near 880.
  EXPECT_NEAR(testkit::Frequency(steady, audioRate), 440.1, 0.5);
  EXPECT_GT(testkit::Swing(steady), 0.1);
}

// A device that cannot be opened (here a file in a folder that is not there) leaves no audio subsystem
// running behind the error: ALSA's would probe for sound cards for the rest of the run.
TEST(AudioOutput, AFailedOpeningLeavesTheAudioSubsystemDown) {
  testkit::TempDir dir;
  closeAudioOutput();
  {
    envSetting driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", dir.Path("missing/out.raw"));
    base::Error failed;
    // The first calls may still return the output while the helper thread is opening it; the error
    // appears once that has failed.
    ASSERT_TRUE(eventually([&] {
      auto out = audioOutput();
      if (!out) failed = out.error();
      return !out.has_value();
    }));
    EXPECT_EQ(failed.Message().rfind("audio: ", 0), 0u) << failed.Message();
    EXPECT_NE(failed.Message(), "audio: ") << "SDL's reason is kept";
    // Can be checked without waiting, since open shuts the subsystem down before it sets the
    // failed state.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    // The folder is still missing, but the same message alone is what counts here: the stored
    // failure is returned.
    auto again = audioOutput();
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().Message(), failed.Message()) << "the failure stands until the output is closed";
    // Forgets the failed output, so that the next test's call opens a new one under its own
    // settings.
    closeAudioOutput();
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// Nothing in the test renders, so FramesRead can grow only through the output's callback. A tenth
// of a second is 4,410 frames, more than one callback or one player buffer holds.
TEST(AudioOutput, TheStreamRunsOnTheDummyDevice) {
  auto audio = realAudio();
  ASSERT_TRUE(audio);
  ASSERT_TRUE(audio->play("SONG").ok());
  ASSERT_TRUE(eventually([&] {
    EXPECT_TRUE(audio->startOutput().ok());
    return audio->player != nullptr;
  }));
  // A tenth of a second of sound pulled by the device's own thread.
  ASSERT_TRUE(eventually([&] { return audio->synth->FramesRead() >= audioRate / 10; }));
  EXPECT_TRUE(audio->startOutput().ok());
  auto again = audioOutput();
  ASSERT_TRUE(again.has_value());
  // The work's device and a later call share one object, so a second work would not open a second
  // device.
  EXPECT_EQ(again->get(), audio->device.get()) << "one output for the process";
}

// Works released while the output pulls their music: the sanitizers catch a synthesiser read after its
// work is gone.
TEST(AudioOutput, ReleasingAWorkDuringPlayback) {
  testkit::TempHome home;
  testkit::TempDir root;
  tw::write(root.Path("Work"), tw::kelmo());
  auto frame = frameSurface::New();
  ASSERT_TRUE(frame.has_value());
  stillWindow window;
  devices input;
  gamepads pads;
  std::ostringstream errors;
  // The clock stands still, as the test opens and releases works itself and runs no frames of the
  // game.
  game g(window, input, pads, [] { return moment{}; });
  g.frame = frame->get();
  g.errors = &errors;
  // The wait grows from 0 to 33 ms in steps of 3. A callback comes about every 23 ms, so the
  // releases fall at different points between and during callbacks.
  for (int round = 0; round < 12; round++) {
    ASSERT_TRUE(g.openSource(root.Path("Work"), "", -1).ok());
    ASSERT_TRUE(g.play->sound().audio) << errors.str();
    // The player must exist before the release, or no other thread would be reading the
    // synthesiser.
    ASSERT_TRUE(eventually([&] {
      EXPECT_TRUE(g.play->sound().audio->startOutput().ok());
      return g.play->sound().audio->player != nullptr;
    }));
    // The song changes while the device is already pulling samples, which tests that overlap too.
    ASSERT_TRUE(g.play->sound().audio->play("SONG").ok());
    std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
    // Has to close the player before the synthesiser is destroyed; the output itself stays open
    // for the next round.
    g.releaseWork();
  }
  EXPECT_EQ(errors.str(), "");
}

}  // namespace
}  // namespace kelplay
