#pragma once

#include <optional>
#include <utility>

#include "cmd/kelplay/play/field/message_history.h"
#include "cmd/kelplay/play/session/play_screen.h"

namespace kelplay {

class playSession;

// The message history, over the field; the keys sound as in the windows under it.
class historyScreen final : public playScreen {
 public:
  explicit historyScreen(playSession& s) : s_(s) {}
  screenLayer layer() const override { return screenLayer::history; }
  bool up() const override;

  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  void picture(pictureKey& key) override;

  // Opens on its key, when there are messages to look back on; false when it did not open.
  bool openOnKey(controls::Buttons pressed);
  bool isOpen() const { return view_.has_value(); }
  void show(historyView v) { view_ = std::move(v); }
  void close() { view_.reset(); }
  // The viewer while it is open, else none.
  const historyView* view() const { return view_ ? &*view_ : nullptr; }

 private:
  playSession& s_;
  std::optional<historyView> view_;
};

}  // namespace kelplay
