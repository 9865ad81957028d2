#pragma once

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>

#include "internal/base/error.h"
#include "internal/base/result.h"

namespace kelplay {

using moment = std::chrono::steady_clock::time_point;

// Where the keeper's hold and release requests go.
class inhibitor {
 public:
  virtual ~inhibitor() = default;
  virtual void hold() = 0;
  virtual void release() = 0;
  // Ends whatever carries out the requests; nothing for an inhibitor that has nothing to end.
  virtual void close() {}
};

// The system side of keeping the display on.
class inhibition {
 public:
  virtual ~inhibition() = default;
  virtual base::Status acquire() = 0;
  virtual void drop() = 0;
};

// The platform's inhibition: the execution-state call on Windows, SDL's screen saver switch elsewhere
// (carried out by the game loop, see applyDisplayWish).
std::unique_ptr<inhibition> newInhibition();

// Off Windows the screen saver may only be switched on the video thread: the game loop calls this once a
// frame to carry out the last wish of the inhibition. Nothing on Windows.
void applyDisplayWish();

// A queue of empty messages with room for one: a message put into a full queue is dropped.
class wakeSignal {
 public:
  void put();
  void take();

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool full_ = false;
};

// Makes the system calls on one thread of its own, since a Windows request belongs to the thread that
// made it. Only the latest wish counts.
class inhibitWorker final : public inhibitor {
 public:
  explicit inhibitWorker(std::unique_ptr<kelplay::inhibition> system, std::ostream& errors = std::cerr);
  ~inhibitWorker() override;
  inhibitWorker(const inhibitWorker&) = delete;
  inhibitWorker& operator=(const inhibitWorker&) = delete;

  void hold() override { want(true); }
  void release() override { want(false); }
  // Withdraws any request and waits for the thread to end; later calls do nothing.
  void close() override;

 private:
  void want(bool on);
  void wake() { signal.put(); }
  void run();

  std::unique_ptr<kelplay::inhibition> inhibition;
  std::ostream& errors;
  std::mutex mutex;
  bool wanted = false;
  bool closing = false;
  wakeSignal signal;
  std::thread task;
};

std::unique_ptr<inhibitWorker> newInhibitWorker(std::unique_ptr<inhibition> system,
                                                std::ostream& errors = std::cerr);
// The platform's inhibition on a worker whose thread starts at once.
inline std::unique_ptr<inhibitor> newInhibitor() { return newInhibitWorker(newInhibition()); }

inline constexpr std::chrono::seconds awakeHold{300};

// Decides each frame whether the display is kept on: while a work is played, the setting is on and the
// user was active (or the work opened) less than five minutes ago.
class awakeKeeper {
 public:
  void update(moment now, bool workOpen, bool active);
  // Releases any hold and closes the inhibitor.
  void close();

  std::unique_ptr<kelplay::inhibitor> inhibitor;
  bool enabled = false;
  bool holding = false;
  bool working = false;
  moment lastActive{};

 private:
  void stop();
};

}  // namespace kelplay
