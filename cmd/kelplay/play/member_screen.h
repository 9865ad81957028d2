#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelmo {
struct FieldSpell;
}  // namespace kelmo

namespace kelplay {

class game;

// A member's equipment and magic pages over the field menu, with their result window.
class memberScreen final : public playScreen {
 public:
  explicit memberScreen(game& g) : g_(g) {}
  bool up() const override;

  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;

 private:
  void choose(controls::Buttons pressed);
  // A member's spell, into its result window.
  void cast(const kelmo::FieldSpell& spell);

  game& g_;
};

base::Status openMemberMenu(game& g, int member);
// The party order page: the member goes next in the new order, which is taken once every place is given.
void choosePartyOrder(game& g, int member);

}  // namespace kelplay
