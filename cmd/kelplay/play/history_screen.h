#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelplay {

struct playSession;

// The message history, over the field.
class historyScreen final : public playScreen {
 public:
  explicit historyScreen(playSession& s) : s_(s) {}
  bool up() const override;

  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;

 private:
  playSession& s_;
};

// Opens the history on its key, when there are messages to look back on; false when it did not open.
bool openHistory(playSession& s, controls::Buttons pressed);

}  // namespace kelplay
