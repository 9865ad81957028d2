#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cmd/kelplay/play/battle/battle_view.h"
#include "cmd/kelplay/play/session/play_screen.h"

namespace kelmo {
struct Encounter;
}  // namespace kelmo

namespace kelplay {

class playSession;

// A battle, on a screen of its own.
class battleScreen final : public playScreen {
 public:
  explicit battleScreen(playSession& s) : s_(s) {}
  screenLayer layer() const override { return screenLayer::battle; }
  bool up() const override { return view_ != nullptr; }
  bool coversField() const override { return true; }
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  void picture(pictureKey& key) override;
  void fieldLeft() override { end(); }
  std::optional<pageKeys> keys(controls::Buttons pressed) const override;
  // The scene before the screen shakes it.
  void drawScene(frameSurface& screen);

  // A battle that cannot start leaves the screen and the list cursors as they were.
  base::Status start(const kelmo::Encounter& encounter);
  void show(std::unique_ptr<battleView> v) {
    view_ = std::move(v);
    shown_++;
  }
  void end() { view_.reset(); }
  // The battle while one runs, else none.
  battleView* view() const { return view_.get(); }

  // The message window's lines, or the help of the item or spell under the cursor.
  std::vector<std::string> lines() const;

 private:
  // The field under the entry's wipe: its still, or the live field.
  void drawEntryField(frameSurface& screen);
  void drawCommands(frameSurface& screen);
  void drawParty(frameSurface& screen);
  void drawStock(frameSurface& screen);

  playSession& s_;
  std::unique_ptr<battleView> view_;
  // Counts the battles shown: the background, the colours and the words stay with one.
  std::uint64_t shown_ = 0;
};

// The battle while one runs, else none.
battleView* runningBattle(const playSession& s);

base::Status startBattle(playSession& s, const kelmo::Encounter& encounter);
// A random battle: its entry shows the last field frame, when one is kept.
base::Status meetEnemy(playSession& s, const kelmo::Encounter& encounter);

}  // namespace kelplay
