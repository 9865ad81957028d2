#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelmo {
struct FieldSpell;
struct Item;
}  // namespace kelmo

namespace kelplay {

struct playSession;

// The item menu over the field menu, with its result window.
class inventoryScreen final : public playScreen {
 public:
  explicit inventoryScreen(playSession& s) : s_(s) {}
  bool up() const override;

  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;

 private:
  void choose(controls::Buttons pressed);
  void showResult(controls::Buttons pressed);
  // "使う": the next page for the item, or its use at once; the use and its result window.
  void use(int id);
  void apply(int id);
  void learn(int id);
  void cast(int id, bool choosing, const kelmo::Item& item, const kelmo::FieldSpell& spell);

  playSession& s_;
};

base::Status openInventory(playSession& s);

}  // namespace kelplay
