#pragma once

#include <memory>
#include <string>

#include "cmd/kelplay/input/pad_glyphs.h"
#include "cmd/kelplay/text/font.h"
#include "internal/base/image.h"
#include "internal/controls/mapping.h"

namespace kelplay {

class frameSurface;
class pictureKey;

// The full-screen question of the first start: the recommended settings or the plain ones, and, once a
// pad is seen, whether confirm and cancel change places.
struct recommendPrompt {
  std::string directory;  // the user settings folder the answer is written into
  messageFont font;       // the built-in table, not bold
  int cursor = 0;         // 0 はい, 1 いいえ
  bool seen = false;      // a pad was connected while the prompt showed
  bool buttons = false;   // the button question is showing
  bool swap = false;
  padKind pad = padXbox;
  controls::Mapping mapping;  // the pad mapping in force when the pad was first seen
  bool connected = false;

  // mapping, with confirm and cancel exchanged as the answers so far ask.
  controls::Mapping shownMapping() const;
  void draw(frameSurface& screen);
  // Adds what draw would show now.
  void picture(pictureKey& key) const;
  void drawButtons(frameSurface& screen, base::Color ink);
};

// A prompt for userDir when it is known and neither it nor the program's folder holds a settings file.
std::unique_ptr<recommendPrompt> firstRunPrompt(const std::string& userDir, const std::string& programDir);

}  // namespace kelplay
