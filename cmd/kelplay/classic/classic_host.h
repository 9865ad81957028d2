#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cmd/kelplay/audio/audio.h"
#include "cmd/kelplay/classic/classic_saves.h"
#include "cmd/kelplay/ground/badge.h"
#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/ground/gear_colours.h"
#include "cmd/kelplay/text/font.h"
#include "internal/base/error.h"
#include "internal/base/file_view.h"
#include "internal/base/image.h"
#include "internal/base/result.h"
#include "internal/classic/comforts.h"
#include "internal/classic/game.h"
#include "internal/classic/windows.h"
#include "internal/classic/work_files.h"
#include "internal/controls/buttons.h"
#include "internal/settings/settings.h"

namespace kelplay {

// The engine's comfort switches that the settings' extensions turn on.
classic::Comforts classicComforts(const settings::Extensions& x);

inline constexpr char titleHelp[] = "Enter: start  Tab: maps  ";
std::string viewerHelp(int level, int screen, const std::string& failure);

// The engine's field looks at the controls once a tick of this many updates.
inline constexpr int fieldTickUpdates = 3;

// Keeps each press held for a whole field tick, however soon it was let go, so that a tap between two
// frames reaches the field too. A hand's press lasts longer than that, and the engine takes it as one.
struct pressHold {
  // The presses of the updates before this one, the latest first.
  std::array<controls::Buttons, fieldTickUpdates - 1> earlier{};

  // The held buttons to hand the engine this update.
  controls::Buttons feed(controls::Buttons held, controls::Buttons pressed);
};

// The host of one first-generation work: its title screen, its map viewer, and the engine's game once
// started.
struct classicGame {
  bool debugMode = false, showEvents = false, shiftDash = false;
  classic::Comforts comforts;  // what every game started here plays with
  int bgmVolume = 100, seVolume = 100;
  base::ViewPtr data;  // the work's files
  // The save store; its folder comes from the opening.
  std::shared_ptr<classicSaves> saves = std::make_shared<classicSaves>("");
  classic::Tiles tiles;
  std::optional<classic::Map> terrain;  // the map shown in the viewer
  image title;
  std::optional<image> picture;  // the viewer's screen
  int level = 0;
  int screen = 0;
  bool viewing = false;
  std::string failure;
  // Where a game's problems (a failed save) are printed, once each; none in tests that do not look.
  std::ostream* errors = nullptr;
  base::Error printed;
  bool controller = false;  // the last fresh press came from a pad
  std::unique_ptr<classic::Game> play;
  pressHold presses;  // of the running game only
  base::Bytes pixels;
  // What makes a frame, as values: two equal ones draw the same pixels.
  struct frameKey {
    enum { none, titleScreen, viewerScreen, playScreen } kind = none;
    int level = 0, screen = 0;
    std::string failure;
    bool inPlace = true;
    // Shared with the frame before while the play's composition stays the same.
    std::shared_ptr<base::PalettedImage> canvas;
    classic::Composition state;
    std::vector<classic::Text> texts;
    std::vector<classic::badge> badges;
    std::vector<int> lines;  // each text's screen line
    base::Color ink, paper;
    int shake = 0;
    bool operator==(const frameKey&) const;
  };
  frameKey next, drawn;
  bool composed = false;             // next holds the coming frame
  bool framesInPlace = true;         // off: each frame through a picture of its own (composedScreen::inPlace)
  bool composeOnChange = true;       // off: the play's frame is composed on every pass
  std::unique_ptr<gameAudio> audio;  // opened at the first start
  messageFont font;
  // The surface the host's images are made for.
  frameSurface* surface = nullptr;
  // Where the audio comes from; tests give a stand-in.
  audioOutputFunc output = audioOutput;

  base::Status update(controls::Buttons held, controls::Buttons pressed);
  void draw(frameSurface& screen);
  // Whether a draw now would make the frame the last draw made; the play's frame is composed here, once,
  // for that draw.
  bool unchanged();
  // Stops a running game's logic task, then the audio.
  void close();

  base::Status start();
  base::Status updatePlay(controls::Buttons held);
  void playSounds(const std::vector<classic::Sound>& sounds);
  // Commits the map, the numbers and the picture only when all of them could be made.
  base::Status show(int level, int screen);
  void compose();
  void drawPlay(frameSurface& screen);
  void drawClassicDebug(frameSurface& screen);
};

// The work's title picture, tiles and font; a font file that is present but broken fails the opening.
base::Result<std::unique_ptr<classicGame>> openClassic(base::ViewPtr data, frameSurface& target);

classic::Input classicInput(controls::Buttons held, bool shiftDash, bool controller);

// Premultiplied RGBA of every pixel; an index without a palette entry is transparent black.
void paletteBytes(base::Bytes& bytes, const base::PalettedImage& picture);

// What a composed play frame draws, as plain values.
struct composedScreen {
  const base::PalettedImage* canvas = nullptr;
  std::vector<classic::Text> texts;
  base::Color ink;
  base::Color paper;
  int shake = 0;
  std::function<int(int)> screenLine = [](int y) { return y; };
  // Off: the frame goes through a picture made for it and drawn by the renderer, the slow way that the
  // in-place pass must match.
  bool inPlace = true;
};

// The frame and its text runs; pixels is the scratch buffer of one screen (the slow way's only).
base::Status drawComposed(frameSurface& screen, const composedScreen& shown, messageFont& font,
                          base::Bytes& pixels);

}  // namespace kelplay
