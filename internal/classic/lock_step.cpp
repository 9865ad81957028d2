#include "internal/classic/lock_step.h"

#include <cassert>
#include <system_error>

#include <fmt/format.h>

namespace classic {

namespace {
bool threadsRefused = false;

// Wakes the other side with the lock free: on one core the woken side may run at once, and would only
// block on the lock.
void handOver(std::unique_lock<std::mutex>& lock, std::condition_variable& cv) {
  lock.unlock();
  cv.notify_all();
  lock.lock();
}
}  // namespace

refuseThreads::refuseThreads() { threadsRefused = true; }
refuseThreads::~refuseThreads() { threadsRefused = false; }

baton::~baton() { close(); }

base::Status baton::start(std::function<void()> body) {
  assert(!thread_.joinable());
  try {
    if (threadsRefused)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    thread_ = std::thread([this, body = std::move(body)] {
      {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [&] { return turn_ == turn::logic || wakeClosed_; });
        if (turn_ != turn::logic) {
          // Closed before the first step: nothing runs.
          pausedClosed_ = true;
          turn_ = turn::host;
          cv_.notify_all();
          return;
        }
      }
      // A fault must not end the process from inside std::thread: the host takes it over.
      std::exception_ptr fault;
      try {
        body();
      } catch (...) {
        fault = std::current_exception();
      }
      finish(fault);
    });
  } catch (const std::system_error& e) {
    return base::Error::New(fmt::format("cannot start the logic task: {}", e.what()));
  }
  return base::Ok();
}

void baton::finish(std::exception_ptr fault) {
  std::lock_guard lock(mu_);
  escaped_ = std::move(fault);
  pausedClosed_ = true;
  turn_ = turn::host;
  cv_.notify_all();
}

bool baton::step() {
  if (!thread_.joinable()) return false;
  {
    std::unique_lock lock(mu_);
    if (pausedClosed_ || wakeClosed_) return false;
    turn_ = turn::logic;
    handOver(lock, cv_);
    cv_.wait(lock, [&] { return turn_ == turn::host || pausedClosed_; });
    if (!pausedClosed_) return true;
    wakeClosed_ = true;
  }
  if (thread_.joinable()) thread_.join();
  return false;
}

void baton::close() {
  {
    std::unique_lock lock(mu_);
    wakeClosed_ = true;
    cv_.notify_all();
    if (thread_.joinable()) cv_.wait(lock, [&] { return pausedClosed_; });
  }
  if (thread_.joinable()) thread_.join();
}

void baton::pause() {
  std::unique_lock lock(mu_);
  turn_ = turn::host;
  handOver(lock, cv_);
  cv_.wait(lock, [&] { return turn_ == turn::logic || wakeClosed_; });
  if (turn_ != turn::logic) throw quit{};
}

}  // namespace classic
