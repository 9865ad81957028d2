#pragma once

#include "cmd/kelplay/screen_lock/keep_awake.h"

namespace kelplay {

// What the play asks of the program around it. The base answers for a play that only draws a picture.
class playHost {
 public:
  virtual ~playHost() = default;
  virtual moment now() const { return {}; }
  // The debug mode's event outlines are wanted.
  virtual bool eventOutlines() const { return false; }
};

}  // namespace kelplay
