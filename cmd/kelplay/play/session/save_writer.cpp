/*
 * Runs one save on its own thread and passes the status back through a mutex-guarded slot. The
 * thread's last step is put; the writer's poll or wait takes the status out and then joins, and
 * the destructor joins if neither did. Taking empties the slot, so a second wait would block for
 * good.
 */
#include "cmd/kelplay/play/session/save_writer.h"

#include <utility>

#include "internal/kelmo/saves.h"

namespace kelplay {

void saveOutcome::put(base::Status st) {
  {
    std::lock_guard lock(mu_);
    value_ = std::move(st);
  }
  ready_.notify_one();
}

std::optional<base::Status> saveOutcome::poll() {
  std::lock_guard lock(mu_);
  return std::exchange(value_, std::nullopt);
}

base::Status saveOutcome::wait() {
  std::unique_lock lock(mu_);
  ready_.wait(lock, [&] { return value_.has_value(); });
  return *std::exchange(value_, std::nullopt);
}

bool saveOutcome::comesWithin(std::chrono::steady_clock::duration within) {
  std::unique_lock lock(mu_);
  return ready_.wait_for(lock, within, [&] { return value_.has_value(); });
}

// The header declares outcome_ before thread_, so the pointer is set by the time the lambda copies
// it.
saveWriter::saveWriter(std::string dir, std::string name, base::Bytes bytes)
    : thread_([outcome = outcome_, dir = std::move(dir), name = std::move(name), bytes = std::move(bytes)] {
        outcome->put(kelmo::WriteSave(dir, name, bytes));
      }) {}

saveWriter::~saveWriter() {
  if (thread_.joinable()) thread_.join();
}

std::optional<base::Status> saveWriter::poll() {
  std::optional<base::Status> st = outcome_->poll();
  // Its result was the writer's last act.
  if (st && thread_.joinable()) thread_.join();
  return st;
}

base::Status saveWriter::wait() {
  base::Status st = outcome_->wait();
  if (thread_.joinable()) thread_.join();
  return st;
}

}  // namespace kelplay
