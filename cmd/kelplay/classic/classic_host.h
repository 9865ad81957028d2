#pragma once

#include <memory>

#include "cmd/kelplay/audio/audio.h"
#include "cmd/kelplay/classic/classic_saves.h"
#include "cmd/kelplay/shell/draw.h"
#include "cmd/kelplay/text/font.h"
#include "internal/base/error.h"
#include "internal/base/file_view.h"
#include "internal/base/result.h"
#include "internal/classic/game.h"
#include "internal/classic/work_files.h"
#include "internal/controls/buttons.h"

namespace kelplay {

// The host of one first-generation work: its title screen, and the engine's game once started.
struct classicGame {
  base::ViewPtr data;  // the work's files
  // The save store; its folder comes from the opening.
  std::shared_ptr<classicSaves> saves = std::make_shared<classicSaves>("");
  classic::Tiles tiles;
  image title;
  bool controller = false;  // the last fresh press came from a pad
  std::unique_ptr<classic::Game> play;
  std::unique_ptr<gameAudio> audio;  // opened at the first start
  messageFont font;

  base::Status update(controls::Buttons held, controls::Buttons pressed);
  void draw(frameSurface& screen);
  // Stops a running game's logic task, then the audio.
  void close();
};

// The work's title picture, tiles and font; a font file that is present but broken fails the opening.
base::Result<std::unique_ptr<classicGame>> openClassic(base::ViewPtr data, frameSurface& target);

}  // namespace kelplay
