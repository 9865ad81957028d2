#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelplay {

class game;

// The message history, over the field.
class historyScreen final : public playScreen {
 public:
  explicit historyScreen(game& g) : g_(g) {}
  bool up() const override;

  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;

 private:
  game& g_;
};

// Opens the history on its key, when there are messages to look back on; false when it did not open.
bool openHistory(game& g, controls::Buttons pressed);

}  // namespace kelplay
