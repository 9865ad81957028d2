#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cmd/kelplay/ground/window.h"
#include "cmd/kelplay/play/session/play_screen.h"
#include "cmd/kelplay/play/shop/shop.h"

namespace kelplay {

class playSession;

// A script's shop, over the field.
class shopScreen final : public playScreen {
 public:
  explicit shopScreen(playSession& s) : s_(s) {}
  screenLayer layer() const override { return screenLayer::shop; }
  bool up() const override;
  bool coversField() const override { return true; }
  bool hidesBelow() const override { return false; }
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  void picture(pictureKey& key) override;
  void fieldLeft() override { close(); }
  std::optional<pageKeys> keys(controls::Buttons pressed) const override;

  // Opens the shop that the running script asks for.
  base::Status open();
  bool isOpen() const { return view_.has_value(); }
  void show(shopView v) {
    view_ = std::move(v);
    opened_++;
  }
  void close() { view_.reset(); }
  // The shop while it is open, else none.
  shopView* view() { return view_ ? &*view_ : nullptr; }
  const shopView* view() const { return view_ ? &*view_ : nullptr; }

  // The shop's windows of this frame and their places.
  shopLayout layout() const;

 private:
  // Hands the frame back to the script, which goes on in this same frame.
  void leave();
  shopLayout withHelp(shopLayout l) const;
  // The help of the item under the cursor below a list ending at listBottom, between left and right.
  shopHelp helpWindow(int listBottom, int left, int right, const kelmo::Item& item) const;
  std::string ownedText(int id) const;
  void drawOwned(frameSurface& screen, int id, point corner, const menuColors& colors);
  // The wearer row with the cursor.
  int wearerRow() const;
  void drawWearerChoice(frameSurface& screen, point corner, const menuColors& colors);
  // chosen is the wearer row with the cursor (noWearer for none); the owned row shows only above floor.
  void drawGearTable(frameSurface& screen, point corner, int id, int chosen, int floor,
                     const menuColors& colors);

  // What the gear table of the piece shows, for the picture key.
  void gearPicture(pictureKey& key, int id, int chosen) const;

  playSession& s_;
  std::optional<shopView> view_;
  // Counts the views shown: the catalogue, the words and the captions stay with one.
  std::uint64_t opened_ = 0;
};

// The open shop of a play, if any; a play without screens has none.
const shopView* shownShop(const playSession& s);

// The money windows of the shop and the event messages, right-aligned at x 540 and growing to the left
// with their text.
void drawBalance(playSession& s, frameSurface& screen, std::string_view text, int top);
// The party's money in such a window.
void drawTransactionBalance(playSession& s, frameSurface& screen, int top);

}  // namespace kelplay
