#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace classic {

// The quit signal: unwinds the logic task's calls and is absorbed at its top. Not an std::exception, so
// that no handler of faults takes it for one.
struct quit {};

// Hands control back and forth between the host's game loop and the logic task so that exactly one of
// them runs: the two unbuffered, closable hand-overs "wake" (host to logic) and "paused" (logic to host)
// as one baton.
class baton {
 public:
  baton() = default;
  baton(const baton&) = delete;
  baton& operator=(const baton&) = delete;
  // The task must have been closed (close, or step returning false) before.
  ~baton();

  // Starts the logic task; body runs from the first step on. Whatever way body ends, the host's
  // waiting step returns.
  void start(std::function<void()> body);
  bool started() const { return thread_.joinable(); }

  // Host side: lets the task run until its next pause; false when the task has ended.
  bool step();
  // Host side: closes "wake" and returns once the task has ended. Safe to call again.
  void close();

  // Logic side: gives control to the host until the next step; throws quit when the host closed.
  void pause();

 private:
  enum class turn { host, logic };
  void finish();

  std::mutex mu_;
  std::condition_variable cv_;
  turn turn_ = turn::host;
  bool wakeClosed_ = false;
  bool pausedClosed_ = false;
  std::thread thread_;
};

}  // namespace classic
