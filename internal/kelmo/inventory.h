#pragma once

#include <vector>

#include "internal/base/bytes.h"
#include "internal/kelmo/items.h"

namespace kelmo {

// The items the party carries: the inventory entries of the save image, read and changed where they lie
// so that an image loaded and written again keeps every byte. Without an image nothing is held.
class carriedItems {
 public:
  explicit carriedItems(base::Bytes& image) : image(image) {}
  carriedItems(const carriedItems&) = delete;
  carriedItems& operator=(const carriedItems&) = delete;

  int quantity(int id) const;
  // The held entries in order.
  std::vector<StockItem> list() const;
  // Adds or removes one piece; false when the stack is full, no entry is free or nothing is held.
  bool change(int id, bool add);
  // The arrange action: the item's stack goes behind every other held stack.
  void moveToEnd(int id);

 private:
  bool present() const;
  // Closes the gaps that emptied stacks leave.
  void compact();

  base::Bytes& image;
};

}  // namespace kelmo
