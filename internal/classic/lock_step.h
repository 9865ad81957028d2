#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "internal/base/result.h"

namespace classic {

// The quit signal: unwinds the logic task's calls and is absorbed at its top. Not an std::exception, so
// that no handler of faults takes it for one.
struct quit {};

// Hands control back and forth between the host's game loop and the logic task so that exactly one of
// them runs: the two unbuffered, closable hand-overs "wake" (host to logic) and "paused" (logic to host)
// as one baton.
class baton {
 public:
  baton();
  baton(const baton&) = delete;
  baton& operator=(const baton&) = delete;
  // The task must have been closed (close, or step returning false) before.
  ~baton();

  // Starts the logic task; body runs from the first step on. Whatever way body ends, the host's
  // waiting step returns. Fails when the system has no thread to give.
  base::Status start(std::function<void()> body);
  bool started() const { return thread_.joinable() || fiber_ != nullptr; }
  // What left body by an exception, once step has returned false or close has returned; null when body
  // returned.
  std::exception_ptr escaped() const { return escaped_; }

  // Host side: lets the task run until its next pause; false when the task has ended.
  bool step();
  // Host side: closes "wake" and returns once the task has ended. Safe to call again.
  void close();

  // Logic side: gives control to the host until the next step; throws quit when the host closed.
  void pause();

 private:
  enum class turn { host, logic };
  struct fiber;
  void finish(std::exception_ptr fault);
  static void enterFiber();
  bool stepFiber();
  void closeFiber();
  void pauseFiber();

  std::mutex mu_;
  std::condition_variable cv_;
  turn turn_ = turn::host;
  bool wakeClosed_ = false;
  bool pausedClosed_ = false;
  std::exception_ptr escaped_;
  std::thread thread_;
  std::unique_ptr<fiber> fiber_;
};

// While one lives, every baton's start fails as on a system out of threads (tests only; not
// thread-safe).
class refuseThreads {
 public:
  refuseThreads();
  ~refuseThreads();
  refuseThreads(const refuseThreads&) = delete;
  refuseThreads& operator=(const refuseThreads&) = delete;
};

// While one lives, every baton started runs its task on a stack of its own in the thread that steps it,
// and a hand-over switches stacks instead of waking another thread. The turns are the same; only their cost
// changes, which under a sanitizer is most of a short play's (fuzzing only; not thread-safe).
class switchStacks {
 public:
  switchStacks();
  ~switchStacks();
  switchStacks(const switchStacks&) = delete;
  switchStacks& operator=(const switchStacks&) = delete;
};

}  // namespace classic
