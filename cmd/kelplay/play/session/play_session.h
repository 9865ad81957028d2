#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cmd/kelplay/audio/audio.h"
#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/ground/window.h"
#include "cmd/kelplay/play/session/field_draw_tiles.h"
#include "cmd/kelplay/play/session/item_help.h"
#include "cmd/kelplay/play/session/play_host.h"
#include "cmd/kelplay/play/session/play_screen.h"
#include "cmd/kelplay/play/session/save_preview.h"
#include "cmd/kelplay/play/session/smooth_scroll.h"
#include "cmd/kelplay/text/font.h"
#include "cmd/kelplay/text/menu_grid.h"
#include "cmd/kelplay/text/menu_window.h"
#include "internal/base/file_view.h"
#include "internal/base/image.h"
#include "internal/controls/buttons.h"
#include "internal/kelmo/map.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/travel.h"
#include "internal/kelmo/walk.h"
#include "internal/settings/settings.h"

namespace kelplay {

inline constexpr int maxSaveSlots = 8;

// Presses that move a waiting message on.
inline constexpr controls::Buttons textAdvance = controls::Up | controls::Right | controls::Down |
                                                 controls::Left | controls::Confirm | controls::Cancel |
                                                 controls::Menu;

// The slot pages' labels.
inline const std::array<std::string, maxSaveSlots> saveSlotLabels{
    "データ１", "データ２", "データ３", "データ４", "データ５", "データ６", "データ７", "データ８"};

// The images and the font that every screen draws with; the field's scene fills them.
struct sessionDrawing {
  frameSurface* frame = nullptr;  // the surface the work's images are made for
  // None means the built-in bold font, made on first use.
  std::optional<messageFont> font;
  std::vector<image> tiles;                            // the field map's tile images
  std::map<std::uint16_t, std::vector<image>> sheets;  // the scene's character sheets, 64 frames each
  std::vector<base::Color> palette;                    // the tile atlas's tinted palette
  std::optional<image> title;                          // the title picture
  std::optional<image> picture;                        // the event picture shown instead of the field
  // The last field frame drawn with smooth scrolling on; a random battle's entry shows it (takeLastField).
  std::optional<image> lastField;
  fieldTileCache fieldTiles;
  bool seeThrough = false;  // windows are drawn over the field
  // Counts the times the scene's images or the event picture were made anew, for the screens' picture keys.
  std::uint64_t images = 0;

  // Hands over the last field frame for a battle's still picture (none when none is kept); the next field
  // frame drawn with smooth scrolling makes it again.
  std::optional<image> takeLastField();
};

// The camera and the glides of the field's figures, sampled each update, and the field's fade.
struct sessionView {
  point camera;  // the map pixel drawn at the screen's top left corner
  cameraScroll scroll;
  point fullTileScroll;  // the whole-tile camera step of this frame
  kelplay::scrollCadence scrollCadence;
  bool walkAt75Hz = false;                   // the cadence the scenario walks with
  std::map<int, eventActorWalk> actorWalks;  // by event id
  std::vector<kelmo::Actor> actors;          // the field's figures, refilled each frame
  int leaveTicks = 0;                        // leave fade counter; 0 = not leaving

  // The display shows 75 frames a second.
  bool refreshAt75Hz() const { return scrollCadence.at75Hz; }
  // The camera and the figures jump to their places instead of gliding.
  void forgetGlides();
  // One sample of every event figure's place; figures no longer listed lose their motion.
  void recordActorWalks(int worldWidth, moment now);
};

// The session's sound output.
struct sessionSound {
  std::unique_ptr<gameAudio> audio;  // none: silent
};

// The save folder, the saves found in it and their previews.
struct sessionSaving {
  base::ViewPtr saves;                          // the save folder
  std::string saveDir;                          // its path, for writing
  std::array<std::string, maxSaveSlots> slots;  // file names found for slots 1 to 8; empty: no save
  kelplay::savePreviews previews;
};

// The open work: its files and the switches it plays with.
struct sessionWork {
  // SaveSlots is clamped wherever it is used.
  settings::Extensions extensions;
  const playHost* host = nullptr;  // none: a play that only draws a picture
  base::ViewPtr data;              // the work's files
  std::string currency;

  int offeredSlots() const;
};

// What the menus remember of the keys between frames.
struct sessionCursors {
  int menuTicks = 0;              // frames since the last press, modulo the cursor's blink period
  int choice = 0;                 // cursor row of a pending choice
  listCursors lists;              // remembered list cursors
  controls::Buttons lastInput{};  // the buttons held in this frame
};

// Failures met while playing: the notice the player sees, the stream the error goes to.
struct sessionReport {
  std::string notice;
  std::ostream* errors = &std::cerr;

  // A failure the player sees as a notice on the field; its error goes to the error stream.
  void failed(const char* notice, const base::Error& err);
};

// One open second-generation work: the screens around the engine's rules model. Its state lies in parts
// that screens reach through one accessor each.
class playSession {
 public:
  playSession() = default;
  // The parts refer to each other.
  playSession(const playSession&) = delete;
  playSession& operator=(const playSession&) = delete;

  sessionWork& work() { return work_; }
  const sessionWork& work() const { return work_; }
  sessionDrawing& drawing() { return drawing_; }
  const sessionDrawing& drawing() const { return drawing_; }
  sessionView& view() { return view_; }
  const sessionView& view() const { return view_; }
  sessionSound& sound() { return sound_; }
  const sessionSound& sound() const { return sound_; }
  sessionSaving& saving() { return saving_; }
  const sessionSaving& saving() const { return saving_; }
  sessionCursors& cursors() { return cursors_; }
  const sessionCursors& cursors() const { return cursors_; }
  sessionReport& report() { return report_; }
  const sessionReport& report() const { return report_; }
  itemHelp& help() { return help_; }
  const itemHelp& help() const { return help_; }
  screenStack& screens() { return screens_; }
  const screenStack& screens() const { return screens_; }
  // The engine; none on the start pages. Entered by enter, dropped by leaveField.
  kelmo::Scenario* scenario() const { return scenario_.get(); }

  // The scenario's own walk, exactly while the field is active; asked for each time, since a move to
  // another map drops it.
  const kelmo::Walk* walk() const { return scenario_ ? scenario_->CurrentWalk() : nullptr; }
  // The field's map, which its scenario keeps; none before the field is entered.
  const kelmo::Map* shownMap() const { return scenario_ ? scenario_->Terrain().get() : nullptr; }

  // One frame of the play: the frame's buttons go to one screen.
  base::Status update(controls::Buttons held, controls::Buttons pressed);
  // How many of the coming updates change nothing that shows, as long as no button is pressed: the start
  // pages', up to the turn of the cursor's blink; 0 wherever the engine or the wall clock moves things.
  int stillUpdates() const;
  // The key of what the screens would draw now (pictureKey); the session's own identity first, since
  // another session may show the same values with other images.
  void picture(pictureKey& key);
  moment now() const { return work_.host ? work_.host->now() : moment{}; }
  bool eventOutlines() const { return work_.host && work_.host->eventOutlines(); }

  base::Status newGame();
  base::Status resume(const std::string& name);
  base::Status enter(std::unique_ptr<kelmo::Scenario> scenario);
  void advanceEvent(bool confirm);
  void leaveField();
  // back, when given, is the map the field showed before a move that failed: it is entered again as it is.
  base::Status loadField(kelmo::Scenario& scenario, bool reloadMap,
                         std::shared_ptr<const kelmo::Map> back = {});
  base::Status loadSceneImages(kelmo::Scenario& scenario);
  // Moves the party to the destination and closes the menus; false, with the party kept, when it fails.
  bool travel(const kelmo::FieldDestination& destination);
  // Calls visit for every tile that covers the area (screen coordinates), with the screen place of the
  // tile's corner.
  void eachTile(screenRect area,
                const std::function<void(int code, const image& tile, point at)>& visit) const;
  // Where a map pixel is drawn; on a wrapping map, at its one image from 32 pixels before the camera on.
  point screenPosition(kelmo::Point p) const;
  // The glides: the camera's and the figures' samples of this update.
  void sampleScroll(moment now);
  void sampleActorWalks(moment now);
  // The figures the field shows now, in place of the last frame's.
  void refillActors();
  // The width of a wrapping map in pixels, else 0.
  int scrollWorldWidth() const;
  // The debug mode's outlines of the events on the field.
  void drawEventBoxes(frameSurface& screen, screenRect viewport, moment now);

  // Back to the start menu's first row.
  void showMenu();
  // Finds the saves of the offered slots in the save folder.
  void readSaveSlots();
  // Asks the scenario for the walking cadence that the display wants; the engine takes it only between
  // steps.
  void applyScrollCadence();
  // The field's brightness level of this frame, 0 (black) to 200 (white), 100 unchanged.
  int fieldBrightness() const;
  // The window colours of the field, from its palette.
  menuColors fieldMenuColors() const;
  // Adds the window colours of the frame to a key: the field's drawing makes them see-through while it
  // draws, so the key takes the switch that has it do so.
  void pictureMenuColors(pictureKey& key) const;
  // The running event's message and choice windows.
  void drawMessage(frameSurface& screen);
  // The player's figure and whether it is shown.
  std::pair<kelmo::Actor, bool> playerActor() const;
  // Waits for a save still being written, as the work is left; its failure is printed.
  void waitForSave(std::ostream& errors);

  // The effect that this frame's presses make (-1 for none), judged on the screen as it was before them:
  // by the screen they go to, else by the scenario's own windows.
  int keySound(controls::Buttons pressed) const;
  // Whether this frame's Cancel or Menu is taken, judged as keySound judges.
  bool cancels(controls::Buttons pressed) const;
  // The scenario's message without a choice waits for its key: Confirm and the cursor are silent on every
  // page over it.
  bool messageWaits() const;
  // After a frame that went well: keeps the stream going, follows the scenario's music and starts one
  // effect, the engine's in place of the key's.
  void updateAudio(int effect, std::ostream& errors);

 private:
  friend struct playSessionProbe;

  // What this frame's presses do on the page they go to, as far as their sounds go.
  pageKeys keys(controls::Buttons pressed) const;

  sessionWork work_;
  std::unique_ptr<kelmo::Scenario> scenario_;
  sessionDrawing drawing_;
  sessionView view_;
  sessionSound sound_;
  sessionSaving saving_;
  sessionCursors cursors_;
  sessionReport report_;
  itemHelp help_{work_.data, drawing_.font};
  screenStack screens_;  // pushed once by pushPlayScreens
  std::uint64_t serial_ = nextSerial();

  static std::uint64_t nextSerial();
};

// Tests only: private state that a test sets up without playing to it.
struct playSessionProbe {
  // A scenario handed over without entering its field, for what the screens judge from it alone.
  static std::unique_ptr<kelmo::Scenario>& scenario(playSession& s) { return s.scenario_; }
};

// The play's screens, each on its layer.
void pushPlayScreens(playSession& s);

// count 32×32 images cut from an atlas 16 tiles wide, tile i at TileRect(i).
base::Result<std::vector<image>> imagesFromAtlas(frameSurface& target, const base::PalettedImage& atlas,
                                                 int count);
base::Result<std::vector<image>> imagesFromAtlas(frameSurface& target, const base::RGBAImage& atlas,
                                                 int count);

inline constexpr int fullBrightness = 100;
inline constexpr int poisonBrightness = 160;

// A scenario brightness (1.0 normal) as a level: rounded, within 0 to 200.
int brightnessLevel(double f);
// A colour byte through the brightness step: one of sixteen levels, darkened toward black below 100 and
// brightened toward white above.
std::uint8_t lightByte(std::uint8_t x, int level);
// The brightness step over every pixel of the screen, in place.
void light(frameSurface& screen, int level);

// The walking direction of the held buttons: of two opposite ones held together neither counts, and
// north-south goes before east-west.
kelmo::Direction directionFromInput(controls::Buttons held);

}  // namespace kelplay
