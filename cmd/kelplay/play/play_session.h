#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cmd/kelplay/audio/audio.h"
#include "cmd/kelplay/shell/draw.h"
#include "cmd/kelplay/text/font.h"
#include "cmd/kelplay/text/menu_window.h"
#include "internal/base/file_view.h"
#include "internal/base/image.h"
#include "internal/controls/buttons.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/settings.h"

namespace kelplay {

enum startPage : std::uint8_t { startSplash = 0, startActions = 1, startContinue = 2 };

// The start pages' colours of a work without a title picture.
inline const menuColors noTitleColors{base::Color{0, 0, 0, 255}, base::Color{0, 85, 85, 255},
                                      base::Color{255, 255, 255, 255}};

// One open second-generation work: the screens around the engine's rules model.
struct playSession {
  base::ViewPtr data;   // the work's files
  base::ViewPtr saves;  // the save folder
  std::string saveDir;  // its path, for writing
  startPage start = startSplash;
  menuColors titleColors = noTitleColors;
  int selection = 0;
  std::string currency;
  std::string notice;
  std::unique_ptr<kelmo::Scenario> scenario;  // none on the start pages
  // None means the built-in bold font, made on first use.
  std::optional<messageFont> font;
  std::unique_ptr<gameAudio> audio;  // none: silent
  kelmo::Settings settings;
  std::string settingsNotice;

  // Back to the start menu's first row.
  void showMenu();
  // Waits for a save still being written; its failure is printed.
  void waitForSave(std::ostream& errors);

  // The effect that this frame's presses make (-1 for none), judged on the screen as it was before them.
  int keySound(controls::Buttons pressed) const;
  bool cancels(controls::Buttons pressed) const;
  // After a frame that went well: keeps the stream going, follows the scenario's music and starts one
  // effect, the engine's in place of the key's.
  void updateAudio(int effect, std::ostream& errors);

 private:
  // A message without a choice waits for its key.
  bool blocked() const;
};

// count 32×32 images cut from an atlas 16 tiles wide, tile i at TileRect(i).
base::Result<std::vector<image>> imagesFromAtlas(frameSurface& target, const base::PalettedImage& atlas,
                                                 int count);

}  // namespace kelplay
