#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "cmd/kelplay/play/session/play_screen.h"
#include "cmd/kelplay/text/menu_window.h"

namespace kelplay {

class playSession;

enum startPage : std::uint8_t { startSplash = 0, startActions = 1, startContinue = 2 };

// The start pages' colours of a work without a title picture.
inline const menuColors noTitleColors{base::Color{0, 0, 0, 255}, base::Color{0, 85, 85, 255},
                                      base::Color{255, 255, 255, 255}};

// The start pages: the title, the start menu and the slot page.
class startScreen final : public playScreen {
 public:
  explicit startScreen(playSession& s) : s_(s) {}
  screenLayer layer() const override { return screenLayer::start; }
  bool up() const override;
  bool hidesBelow() const override { return true; }
  base::Status update(const frameInput& input) override;
  void draw(frameSurface& screen) override;
  void picture(pictureKey& key) override;
  std::optional<pageKeys> keys(controls::Buttons pressed) const override;

  // The title picture's page, in the picture's colours.
  void showTitle(const menuColors& colors);
  // Back to the start menu's first row.
  void showMenu();
  // The slot page, with the saves found now.
  void showSlots();
  // A notice that the start menu shows again each time it opens.
  void keepNotice(std::string notice) { keptNotice_ = std::move(notice); }

  startPage page() const { return page_; }
  int selection() const { return selection_; }
  const menuColors& colors() const { return colors_; }

 private:
  playSession& s_;
  startPage page_ = startSplash;
  menuColors colors_ = noTitleColors;
  int selection_ = 0;
  std::string keptNotice_;
};

}  // namespace kelplay
