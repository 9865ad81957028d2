#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "internal/base/error.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"
#include "internal/music/synth.h"

namespace kelplay {

inline constexpr int audioRate = 44100;
// What a player pulls from its synthesiser at a time: 1,764 two-channel float frames, 40 ms.
inline constexpr std::size_t playerBufferBytes = 14112;

// Streams one synthesiser to the audio output.
class audioPlayer {
 public:
  virtual ~audioPlayer() = default;
  virtual void Play() = 0;
  // Pauses and stops reading: once it returns, the output never touches the synthesiser again.
  virtual void Close() = 0;
  virtual base::Error Err() const = 0;
};

// The process's one audio output.
class audioContext {
 public:
  virtual ~audioContext() = default;
  // Polled once a frame; never waits for the device.
  virtual bool Ready() const = 0;
  virtual base::Error Err() const = 0;
  // Only once Ready.
  virtual std::unique_ptr<audioPlayer> NewPlayer(music::Synth& synth, std::size_t bufferBytes) = 0;
};

using audioOutputFunc = std::function<base::Result<std::shared_ptr<audioContext>>()>;

// The output at 44,100 Hz, two channels, 32-bit float: opened on the first call by a helper thread,
// since opening a device can block. Every call gives the same output, or the error of its opening once
// that has failed.
base::Result<std::shared_ptr<audioContext>> audioOutput();
// Closes the output, waiting for an opening under way; SDL must still be up. A later audioOutput opens
// it anew.
void closeAudioOutput();

// The audio of one open work.
struct gameAudio {
  gameAudio() = default;
  ~gameAudio();
  gameAudio(const gameAudio&) = delete;
  gameAudio& operator=(const gameAudio&) = delete;

  std::unique_ptr<music::Synth> synth;
  base::ViewPtr data;  // where the songs are read from
  std::shared_ptr<audioContext> device;
  std::unique_ptr<audioPlayer> player;  // none before the output is ready and after close
  std::string track;                    // the song last asked for
  std::string bgmDir;                   // the songs' folder in the work

  // Volumes from 0 to 100.
  void setVolume(int musicVolume, int effectVolume);
  // Once a frame while the work plays: starts the stream as soon as the output is ready.
  base::Status startOutput();
  // Changes the music; asking for the song last asked for does nothing, so callers may ask every frame.
  base::Status play(const std::string& name);
  // Stops streaming; the synthesiser stays.
  void close();
};

// The work's synthesiser loaded with its "SOUND.DAT", on the process's output; any failure leaves the
// work without audio.
base::Result<std::unique_ptr<gameAudio>> openAudio(base::ViewPtr data, const std::string& bgmDir,
                                                   const audioOutputFunc& output = audioOutput);

}  // namespace kelplay
