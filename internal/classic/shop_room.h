#pragma once

// The shop being visited: its goods and their lines in the buying list.

#include <span>
#include <string>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/classic/state.h"

namespace classic {

class shopRoom {
 public:
  // The goods end at the first id from noItem up.
  void stock(base::ByteView goods, std::span<const Item> items);
  std::span<const int> ids() const { return goods; }
  std::span<const std::string> entries() const { return lines; }

 private:
  std::vector<int> goods;
  std::vector<std::string> lines;

  friend struct taskProbe;
};

}  // namespace classic
