#pragma once

#include <optional>
#include <span>
#include <utility>

#include "cmd/kelplay/play/menus/inventory.h"
#include "cmd/kelplay/play/session/play_screen.h"

namespace kelplay {

class playSession;

// The item menu over the field menu, with its result window.
class inventoryScreen final : public playScreen {
 public:
  explicit inventoryScreen(playSession& s) : s_(s) {}
  screenLayer layer() const override { return screenLayer::inventory; }
  bool up() const override;

  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  void picture(pictureKey& key) override;
  void fieldLeft() override { close(); }
  std::optional<pageKeys> keys(controls::Buttons pressed) const override;

  // Opens on the inventory as it is now.
  base::Status open();
  bool isOpen() const { return bag_.has_value(); }
  void show(fieldInventory b) { bag_ = std::move(b); }
  void close() { bag_.reset(); }
  // The item menu while it is open, else none.
  fieldInventory* bag() { return bag_ ? &*bag_ : nullptr; }
  const fieldInventory* bag() const { return bag_ ? &*bag_ : nullptr; }
  // Its result window while it is on its result page, else none.
  const fieldResult* resultShown() const;

 private:
  void choose(controls::Buttons pressed);
  void showResult(controls::Buttons pressed);
  // "使う": the next page for the item, or its use at once; the use and its result window.
  void use(int id);
  void apply(int id);
  void learn(int id);
  void cast(int id, bool choosing, const kelmo::Item& item, const kelmo::FieldSpell& spell);
  // The party the item menu lists: the copy a result window took while one is open.
  std::span<const kelmo::Fighter> listedParty() const;

  playSession& s_;
  std::optional<fieldInventory> bag_;
};

// The open item menu of a play, if any; a play without screens has none.
const fieldInventory* shownInventory(const playSession& s);

}  // namespace kelplay
