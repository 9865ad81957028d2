#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace kelplay {

// The one result of a save, handed from its writer to the game loop.
class saveOutcome {
 public:
  void put(base::Status st);
  // The result when it has come, without waiting.
  std::optional<base::Status> poll();
  base::Status wait();
  // Whether the result comes within the time, left for poll or wait to take.
  bool comesWithin(std::chrono::steady_clock::duration within);

 private:
  std::mutex mu_;
  std::condition_variable ready_;
  std::optional<base::Status> value_;
};

// A save written on a thread of its own, which owns its copy of the bytes, the folder and the name and
// touches no game state.
class saveWriter {
 public:
  saveWriter(std::string dir, std::string name, base::Bytes bytes);
  // Joins a writer nobody waited for, so that no thread outlives its session.
  ~saveWriter();
  saveWriter(const saveWriter&) = delete;
  saveWriter& operator=(const saveWriter&) = delete;

  std::optional<base::Status> poll();
  base::Status wait();
  bool comesWithin(std::chrono::steady_clock::duration within) { return outcome_->comesWithin(within); }

 private:
  std::shared_ptr<saveOutcome> outcome_ = std::make_shared<saveOutcome>();
  std::thread thread_;
};

}  // namespace kelplay
