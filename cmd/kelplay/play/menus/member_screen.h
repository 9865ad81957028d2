#pragma once

#include <optional>
#include <span>

#include "cmd/kelplay/play/menus/member_menu.h"
#include "cmd/kelplay/play/session/play_screen.h"

namespace kelmo {
struct FieldSpell;
}  // namespace kelmo

namespace kelplay {

struct menuColors;
class playSession;

// A member's equipment and magic pages over the field menu, with their result window.
class memberScreen final : public playScreen {
 public:
  explicit memberScreen(playSession& s) : s_(s) {}
  screenLayer layer() const override { return screenLayer::member; }
  bool up() const override;

  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  void picture(pictureKey& key) override;
  void fieldLeft() override { close(); }
  std::optional<pageKeys> keys(controls::Buttons pressed) const override;

  // The field menu's party row member, on the page of the menu's action.
  base::Status open(int member);
  bool isOpen() const { return menu_.has_value(); }
  void close() { menu_.reset(); }
  // The menu while it is open, else none.
  memberMenu* menu() { return menu_ ? &*menu_ : nullptr; }
  const memberMenu* menu() const { return menu_ ? &*menu_ : nullptr; }
  // The cast's result window while it is open, else none.
  const fieldResult* resultShown() const;

 private:
  void choose(controls::Buttons pressed);
  // A member's spell, into its result window.
  void cast(const kelmo::FieldSpell& spell);
  // Back to the action list, or the whole field menu closed when a cast asks for it.
  void closeToActions();
  // The open member's figures and equipment.
  void drawEquipment(frameSurface& screen, const menuColors& colors);
  void pictureEquipment(pictureKey& key) const;

  playSession& s_;
  std::optional<memberMenu> menu_;
};

// The party order page: the member goes next in the new order, which is taken once every place is given.
void choosePartyOrder(playSession& s, int member);
// The travel destinations as a grid, shared with the item menu.
void drawDestinations(playSession& s, frameSurface& screen,
                      std::span<const kelmo::FieldDestination> destinations, const menuGrid& grid,
                      const menuColors& colors);
// What drawDestinations shows, for a picture key.
void pictureDestinations(const playSession& s, pictureKey& key,
                         std::span<const kelmo::FieldDestination> destinations, const menuGrid& grid);

}  // namespace kelplay
