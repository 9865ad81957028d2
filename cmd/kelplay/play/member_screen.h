#pragma once

#include "cmd/kelplay/play/play_screen.h"

namespace kelmo {
struct FieldSpell;
}  // namespace kelmo

namespace kelplay {

struct playSession;

// A member's equipment and magic pages over the field menu, with their result window.
class memberScreen final : public playScreen {
 public:
  explicit memberScreen(playSession& s) : s_(s) {}
  bool up() const override;

  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;

 private:
  void choose(controls::Buttons pressed);
  // A member's spell, into its result window.
  void cast(const kelmo::FieldSpell& spell);

  playSession& s_;
};

base::Status openMemberMenu(playSession& s, int member);
// The party order page: the member goes next in the new order, which is taken once every place is given.
void choosePartyOrder(playSession& s, int member);

}  // namespace kelplay
