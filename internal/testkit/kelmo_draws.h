#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "internal/base/rand.h"

namespace testkit {

// A random source that expects an exact script of draws, each with its bound: (bound, value). A draw
// with another bound, or one past the script, is recorded as a problem (and answers 0).
class KelmoDice {
 public:
  explicit KelmoDice(std::vector<std::pair<int, int>> script = {});
  base::Rand AsRand() const;
  // Every problem so far, plus the draws of the script that were never asked for.
  std::vector<std::string> Problems() const;
  size_t used() const;

 private:
  struct State {
    std::vector<std::pair<int, int>> script;
    size_t next = 0;
    std::vector<std::string> problems;
  };
  std::shared_ptr<State> state_;
};

}  // namespace testkit
