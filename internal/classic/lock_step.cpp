#include "internal/classic/lock_step.h"

#include <cassert>

namespace classic {

baton::~baton() { close(); }

void baton::start(std::function<void()> body) {
  assert(!thread_.joinable());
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
    try {
      body();
    } catch (...) {
      finish();
      throw;
    }
    finish();
  });
}

void baton::finish() {
  std::lock_guard lock(mu_);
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
    cv_.notify_all();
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
  cv_.notify_all();
  cv_.wait(lock, [&] { return turn_ == turn::logic || wakeClosed_; });
  if (turn_ != turn::logic) throw quit{};
}

}  // namespace classic
