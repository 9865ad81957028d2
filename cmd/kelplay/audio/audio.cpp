/*
 * Plays an open work's synthesiser through the process's one SDL audio device. audioOutput starts
 * a helper thread that opens the device, and an atomic state tells the game's thread when it is
 * ready or has failed. Once it is ready, startOutput makes a player and attaches it; SDL's
 * callback then pulls samples from each attached player, adds them up and writes them out as
 * little-endian floats. The player list and the players' buffers and errors are touched by both
 * threads, so the device's lock guards them. A player must be closed before its synthesiser goes
 * away.
 */
#include "cmd/kelplay/audio/audio.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <SDL.h>
#include <fmt/format.h>

#include "internal/base/quote.h"

namespace kelplay {

namespace {

constexpr std::size_t sampleBytes = 4;
constexpr std::size_t frameBytes = 2 * sampleBytes;

class sdlPlayer;

class sdlOutput final : public audioContext, public std::enable_shared_from_this<sdlOutput> {
 public:
  ~sdlOutput() override { shut(); }

  // On the helper thread.
  void open();
  // Closes the device; players that outlive it detach from nothing.
  void shut();

  bool Ready() const override { return state_.load(std::memory_order_acquire) == ready; }
  base::Error Err() const override;
  std::unique_ptr<audioPlayer> NewPlayer(music::Synth& synth, std::size_t bufferBytes) override;

  // An ok error in other states: error_ is left unread until state_ says failed, since the helper
  // thread may still be writing it.
  base::Error failure() const {
    return state_.load(std::memory_order_acquire) == failed ? error_ : base::Error();
  }
  void attach(sdlPlayer* p);
  void detach(sdlPlayer* p);
  // Runs f under the device's lock, which the callback holds while it runs.
  template <typename F>
  void locked(F f) const;

 private:
  enum { opening, ready, failed, closed };

  void fail(const std::string& message) {
    error_ = base::Error::New(message);
    state_.store(failed, std::memory_order_release);
  }
  static void SDLCALL callback(void* userdata, Uint8* stream, int len);

  // Goes from opening to ready or failed on the helper thread, and to closed in shut. The release
  // store publishes device_ or error_ to a thread that loads the state with acquire.
  std::atomic<int> state_{opening};
  base::Error error_;  // written once before state_ says failed
  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
  // Touched only under the device's lock.
  std::vector<sdlPlayer*> players_;
  std::vector<float> mixed_;
};

class sdlPlayer final : public audioPlayer {
 public:
  sdlPlayer(std::shared_ptr<sdlOutput> output, music::Synth& synth, std::size_t bufferBytes)
      : output_(std::move(output)),
        synth_(synth),
        buffer_(std::max(bufferBytes / frameBytes, std::size_t{1}) * frameBytes) {}
  ~sdlPlayer() override { Close(); }

  void Play() override { output_->attach(this); }
  void Close() override { output_->detach(this); }
  base::Error Err() const override {
    base::Error err;
    output_->locked([&] { err = error_; });
    return err;
  }

  // In the callback: adds the synthesiser's next samples to out, pulling a whole buffer at a time.
  void mix(float* out, std::size_t samples);

 private:
  // Keeps the output alive as long as the player, so that the destructor can still detach from it.
  std::shared_ptr<sdlOutput> output_;
  music::Synth& synth_;
  // Whole frames, and at least one: 14,112 bytes make 1,764 frames, and 14,115 would be rounded
  // down to the same.
  base::Bytes buffer_;
  std::size_t at_ = 0, filled_ = 0;
  base::Error error_;
};

// The buffer and the callback's request differ in size, so at_ carries the rest over. With 3,528
// samples buffered and 2,048 wanted, the first call leaves 1,480; the second takes those, refills
// and takes 568 more.
void sdlPlayer::mix(float* out, std::size_t samples) {
  std::size_t i = 0;
  while (i < samples && error_.ok()) {
    if (at_ == filled_) {
      auto n = synth_.Read(buffer_);
      if (!n) {
        // The error stays: later callbacks add nothing for this player, and Err passes it to the
        // game's thread.
        error_ = n.error();
        return;
      }
      at_ = 0;
      filled_ = *n;
      // An empty read ends this turn with silence for the remainder; the next callback asks again.
      if (filled_ == 0) return;
    }
    std::size_t take = std::min((filled_ - at_) / sampleBytes, samples - i);
    for (std::size_t k = 0; k < take; k++, at_ += sampleBytes) {
      const std::uint8_t* b = &buffer_[at_];
      auto bits =
          static_cast<std::uint32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24);
      out[i + k] += std::bit_cast<float>(bits);
    }
    i += take;
  }
}

void sdlOutput::open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    fail(std::string("audio: ") + SDL_GetError());
    return;
  }
  initialised_ = true;
  SDL_AudioSpec want{};
  want.freq = audioRate;
  // Must match the bytes that mix reads and callback writes, low byte first.
  want.format = AUDIO_F32LSB;
  want.channels = 2;
  // Counted in frames: 1,024 at 44,100 Hz are about 23 ms, or 8,192 bytes for each callback.
  want.samples = 1024;
  want.callback = callback;
  want.userdata = this;
  // No changes allowed: SDL converts to whatever the device takes.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device_ == 0) {
    // A subsystem left up without a device would keep its hot-plug watch running for nothing.
    std::string message = std::string("audio: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised_ = false;
    fail(message);
    return;
  }
  // SDL opens a device paused. From here the callback runs, giving silence until a player is
  // attached.
  SDL_PauseAudioDevice(device_, 0);
  // Last, because a thread that sees ready goes on to use device_.
  state_.store(ready, std::memory_order_release);
}

// May be called again: a closed output returns at once, and a failed one has nothing left to
// release. The failed state is kept, so its error can still be read.
void sdlOutput::shut() {
  if (state_.load(std::memory_order_acquire) == closed) return;
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initialised_ = false;
  if (state_.load(std::memory_order_acquire) != failed) state_.store(closed, std::memory_order_release);
}

base::Error sdlOutput::Err() const {
  switch (state_.load(std::memory_order_acquire)) {
    case failed:
      return error_;
    case closed:
      return base::Error::New("audio output closed");
    case ready:
      // A device that went away (unplugged) stops for good.
      if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED)
        return base::Error::New("audio output stopped");
      return {};
    default:
      return {};
  }
}

std::unique_ptr<audioPlayer> sdlOutput::NewPlayer(music::Synth& synth, std::size_t bufferBytes) {
  return std::make_unique<sdlPlayer>(shared_from_this(), synth, bufferBytes);
}

template <typename F>
void sdlOutput::locked(F f) const {
  // Without a ready device no callback competes for the players, and there is no device to lock.
  if (!Ready()) {
    f();
    return;
  }
  SDL_LockAudioDevice(device_);
  f();
  SDL_UnlockAudioDevice(device_);
}

void sdlOutput::attach(sdlPlayer* p) {
  locked([&] {
    // A player listed twice would be mixed twice in one callback and use up its music at double
    // speed.
    if (std::find(players_.begin(), players_.end(), p) == players_.end()) players_.push_back(p);
  });
}

void sdlOutput::detach(sdlPlayer* p) {
  locked([&] { players_.erase(std::remove(players_.begin(), players_.end(), p), players_.end()); });
}

void SDLCALL sdlOutput::callback(void* userdata, Uint8* stream, int len) {
  auto* self = static_cast<sdlOutput*>(userdata);
  std::size_t samples = static_cast<std::size_t>(len) / sampleBytes;
  // Starts from silence, since the players add to what is there.
  self->mixed_.assign(samples, 0.0f);
  for (sdlPlayer* p : self->players_) p->mix(self->mixed_.data(), samples);
  for (std::size_t i = 0; i < samples; i++) {
    auto bits = std::bit_cast<std::uint32_t>(self->mixed_[i]);
    for (std::size_t b = 0; b < sampleBytes; b++)
      stream[i * sampleBytes + b] = static_cast<Uint8>(bits >> (8 * b));
  }
}

// The output of the process, opened at most once until closeAudioOutput.
struct outputStore {
  std::mutex mu;
  std::shared_ptr<sdlOutput> output;
  std::thread opener;

  ~outputStore() { shut(); }
  void shut() {
    std::lock_guard lock(mu);
    // The opening must be over before shut touches the device. Waiting with mu held cannot
    // deadlock, as the opener never takes mu.
    if (opener.joinable()) opener.join();
    if (output) output->shut();
    output.reset();
  }
};

outputStore& store() {
  static outputStore s;
  return s;
}

}  // namespace

base::Result<std::shared_ptr<audioContext>> audioOutput() {
  outputStore& s = store();
  std::lock_guard lock(s.mu);
  if (!s.output) {
    s.output = std::make_shared<sdlOutput>();
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Kelplay");
    s.opener = std::thread([out = s.output] {
      out->open();
      // SDL keeps per-thread state (its error text) for threads it did not create until told.
      SDL_TLSCleanup();
    });
  }
  // The first call usually returns an output that is still opening. A failed one stays in the
  // store, so later calls give its error without another try.
  if (base::Error err = s.output->failure(); !err.ok()) return err;
  return std::shared_ptr<audioContext>(s.output);
}

void closeAudioOutput() { store().shut(); }

// The player has to stop reading before the synthesiser is destroyed.
gameAudio::~gameAudio() { close(); }

// Squares each volume's hundredth: 50 gives a gain of 0.25, 100 gives 1.
void gameAudio::setVolume(int musicVolume, int effectVolume) {
  auto gain = [](int v) {
    double f = v / 100.0;
    return f * f;
  };
  synth->SetGain(gain(musicVolume), gain(effectVolume));
}

base::Status gameAudio::startOutput() {
  // Asked first, so a lost device is reported even while a player exists. A device still opening
  // is no error: the call succeeds without a player.
  if (base::Error err = device->Err(); !err.ok()) return err;
  if (!player && device->Ready()) {
    player = device->NewPlayer(*synth, playerBufferBytes);
    player->Play();
  }
  if (player) return player->Err();
  return {};
}

base::Status gameAudio::play(const std::string& name) {
  if (name == track) return {};
  // Set before anything can fail, so a bad name is reported once and not on every frame.
  track = name;
  if (name.empty() || name == "(OFF)") {
    synth->Stop();
    return {};
  }
  if (name.size() > 8 || name.find_first_of("/\\") != std::string::npos)
    return base::Error::New(fmt::format("invalid song name {}", base::Quote(name)));
  const std::string file = bgmDir + "/" + name + ".MML";
  auto mml = data->ReadFile(file);
  base::Status played = mml ? synth->Play(*mml) : base::Status(mml.error());
  if (!played.ok()) {
    // A song that cannot be read or compiled silences the previous one, whereas an invalid name
    // above leaves it playing.
    synth->Stop();
    return base::Wrap(played.error(), file);
  }
  return {};
}

void gameAudio::close() {
  if (!player) return;
  player->Close();
  player.reset();
}

base::Result<std::unique_ptr<gameAudio>> openAudio(base::ViewPtr data, const std::string& bgmDir,
                                                   const audioOutputFunc& output) {
  auto synth = music::NewSynth(audioRate);
  // The effects come first, so a work without usable ones never causes the device to be opened.
  BASE_ASSIGN_OR_RETURN(base::Bytes effects, data->ReadFile("SOUND.DAT"));
  if (base::Status st = synth->LoadEffects(effects); !st.ok()) return base::Wrap(st.error(), "SOUND.DAT");
  BASE_ASSIGN_OR_RETURN(std::shared_ptr<audioContext> device, output());
  auto audio = std::make_unique<gameAudio>();
  audio->synth = std::move(synth);
  audio->data = std::move(data);
  audio->device = std::move(device);
  audio->bgmDir = bgmDir;
  return audio;
}

}  // namespace kelplay
