/*
 * Keeps the screen lock off while a work is open and was active within awakeHold. awakeKeeper
 * calls its inhibitor only when the decision changes. inhibitWorker acquires and drops on a thread
 * of its own, so want() does not wait for the system.
 */
#include "cmd/kelplay/screen_lock/keep_awake.h"

namespace kelplay {

void wakeSignal::put() {
  {
    std::lock_guard lock(mutex_);
    // A flag, not a count: two puts before a take wake the worker once, and it then reads the
    // latest wish.
    full_ = true;
  }
  cond_.notify_one();
}

void wakeSignal::take() {
  std::unique_lock lock(mutex_);
  cond_.wait(lock, [this] { return full_; });
  full_ = false;
}

inhibitWorker::inhibitWorker(std::unique_ptr<kelplay::inhibition> system, std::ostream& errors)
    : inhibition(std::move(system)), errors(errors) {
  task = std::thread([this] { run(); });
}

inhibitWorker::~inhibitWorker() { close(); }

void inhibitWorker::want(bool on) {
  {
    std::lock_guard lock(mutex);
    wanted = on;
  }
  wake();
}

void inhibitWorker::close() {
  // A second call, such as the destructor's after an explicit close, does nothing.
  if (!task.joinable()) return;
  {
    std::lock_guard lock(mutex);
    // Makes the worker's last pass drop what it holds before it returns.
    wanted = false;
    closing = true;
  }
  wake();
  task.join();
}

void inhibitWorker::run() {
  bool held = false;
  for (;;) {
    signal.take();
    bool want, end;
    {
      std::lock_guard lock(mutex);
      want = wanted;
      end = closing;
    }
    if (want && !held) {
      // After a failure held stays false, so the next want(true) tries again.
      if (base::Status st = inhibition->acquire(); st.ok())
        held = true;
      else
        errors << "screen lock: " << st.error().Message() << '\n' << std::flush;
    } else if (!want && held) {
      inhibition->drop();
      held = false;
    }
    if (end) return;
  }
}

std::unique_ptr<inhibitWorker> newInhibitWorker(std::unique_ptr<inhibition> system, std::ostream& errors) {
  return std::make_unique<inhibitWorker>(std::move(system), errors);
}

void awakeKeeper::update(moment now, bool workOpen, bool active) {
  if (!enabled || !workOpen || !inhibitor) {
    stop();
    working = false;
    return;
  }
  if (!working) {
    working = true;
    // Opening a work counts as activity.
    lastActive = now;
  }
  if (active) lastActive = now;
  if (now - lastActive < awakeHold) {
    if (!holding) {
      holding = true;
      inhibitor->hold();
    }
  } else if (holding) {
    holding = false;
    inhibitor->release();
  }
}

void awakeKeeper::stop() {
  if (!holding) return;
  holding = false;
  inhibitor->release();
}

void awakeKeeper::close() {
  stop();
  if (inhibitor) inhibitor->close();
}

}  // namespace kelplay
