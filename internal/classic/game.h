#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/rand.h"
#include "internal/base/result.h"
#include "internal/classic/comforts.h"
#include "internal/classic/lock_step.h"
#include "internal/classic/windows.h"
#include "internal/classic/work_files.h"

namespace classic {

inline constexpr int UpdatesPerSecond = 60;
inline constexpr int confirmKey = 1;
inline constexpr int cancelKey = -1;

enum Direction : std::uint8_t { North = 0, East = 1, South = 2, West = 3 };

// One update's held controls, packed by the player.
struct Input {
  bool Up = false;
  bool Right = false;
  bool Down = false;
  bool Left = false;
  bool Confirm = false;
  bool Cancel = false;  // the Cancel or the Menu button
  bool Shift = false;
  bool Dash = false;
  bool Controller = false;  // the last fresh press came from a gamepad
  bool History = false;

  // The first held of Up, Right, Down, Left.
  std::optional<Direction> direction() const;
  // confirmKey, cancelKey or 0.
  int key() const;
  bool any() const { return direction().has_value() || key() != 0; }
};

enum SoundKind : std::uint8_t { SongSound = 0, EffectSound = 1, StopSound = 2 };

struct Sound {
  SoundKind Kind = SongSound;
  int Number = 0;
  friend bool operator==(const Sound&, const Sound&) = default;
};

struct EventTrace {
  int Map = 0;
  int Slot = 0;
  bool Running = false;
  friend bool operator==(const EventTrace&, const EventTrace&) = default;
};

// The save store that the player supplies.
class Saves {
 public:
  virtual ~Saves() = default;
  virtual base::Result<base::Bytes> ReadSave(std::string_view name) = 0;
  virtual base::Status WriteSave(std::string_view name, base::ByteView bytes) = 0;
};

// A moment and the offset from UTC, in seconds, of the zone it is shown in.
struct ZonedTime {
  base::Time Time{};
  int Offset = 0;
};

// What a store may offer besides: the time to show for a save.
class SaveDates {
 public:
  virtual ~SaveDates() = default;
  virtual base::Result<ZonedTime> SaveTime(std::string_view name) = 0;
};

class logicTask;
struct TurnTrace;

// What a frame is composed of, cheap to take and to compare: two equal ones compose the same frame, so a
// host need not compose again while it stays. A picture is the same when it is the same object or holds
// the same pixels.
class Composition {
 public:
  // The play's VisibleText.
  std::vector<Text> Texts;

  friend bool operator==(const Composition& a, const Composition& b);

 private:
  struct figure {
    std::shared_ptr<const Picture> picture;
    int x = 0, y = 0;
  };
  struct frame {
    int left = 0, top = 0, right = 0, bottom = 0;
    std::shared_ptr<const Picture> picture;
    bool vitals = false;
    int highlight = 0;
    bool cursor = false;
    int column = 0, line = 0;
  };
  // A slide moves every frame: never the same as another.
  bool moving = false;
  bool blank = false, fighting = false;
  int wiped = 0, scroll = 0, shake = 0;
  double opacity = 0;
  std::vector<base::Color> palette;
  std::shared_ptr<const Tiles> tiles;
  std::array<std::uint8_t, screenTiles> cells{};
  std::vector<figure> figures;  // the field's, or the enemies' (x their left, y how shown)
  std::vector<frame> frames;

  friend class logicTask;
};

// One first-generation play: the host's side of it. Its game program runs on a logic task of its own
// (logic_task.h), in lock step with Update, and the host reads the play only through these services,
// between Update calls. Made by New at a stable address; a Game made directly is an empty play without
// a task.
class Game {
 public:
  Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  // Closes the logic task.
  ~Game();

  // One logic step; false once the play has ended (then Err tells why).
  bool Update(const classic::Input& in);
  std::vector<classic::Sound> TakeSounds();
  const base::Error& Problem() const;
  const base::Error& Err() const;
  // Ends the play and waits for the logic task. Safe at any time, also twice.
  void Close();
  std::pair<EventTrace, bool> TracedEvent() const;
  // The last decision whether a figure turns to the player, and whether there was one.
  std::pair<TurnTrace, bool> TracedTurn() const;
  // Where the screen's event figures stand, in frame pixels; none while the field is not in sight.
  std::vector<rectangle> EventBoxes() const;
  bool InBattle() const;
  int Map() const;
  // The text runs to draw over this frame, each clipped by the windows above its own.
  std::vector<Text> VisibleText() const;
  // The frame: 640x400 palette indices with the palette, the cover colour last.
  void Compose(base::PalettedImage& dst) const;
  // What Compose would compose now.
  classic::Composition Composed() const;
  std::vector<base::Color> Palette() const;
  base::Color Ink() const;
  base::Color Paper() const;
  // Added to the x of every text run.
  int Shake() const;
  // The displayed row of frame row y.
  int ScreenLine(int y) const;

  // Comfort switches, set after New and before the first Update.
  void OverlayMenu(double opacity);
  void SmoothCharacterWalk() { comforts.smoothWalk = true; }
  void PlaceEventsFirst() { comforts.placeFirst = true; }
  void SetSaveSlots(int count);
  void ShowSavePreview() { comforts.previewSaves = true; }
  void ComfortShop() { comforts.shopComfort = true; }
  void ComfortEquipment() { comforts.equipComfort = true; }
  void HealOnLevelUp() { comforts.levelUpHeal = true; }
  void RetryDefeat() { comforts.retryDefeat = true; }
  void ComfortBattle() { comforts.battleComfort = true; }
  void ShowItemHelp() { comforts.itemHelp = true; }
  void ShowMagicHelp() { comforts.magicHelp = true; }
  void CancelIsNo() { comforts.cancelIsNo = true; }
  void MarkMessageWait() { comforts.waitMark = true; }
  void FaceWalkingDirection() { comforts.walkFacing = true; }
  void TurnToPlayer() { comforts.turnToPlayer = true; }
  void KeepHistory() { comforts.keepHistory = true; }
  // Every switch at once, the opacity and the extra slots held to the bounds of their setters.
  void SetComforts(const Comforts& c);

 private:
  friend struct engineSide;

  // Starts the logic task with body as its whole run.
  base::Status start(std::function<void()> body);
  // Notes the end of the logic task, and any fault that ended it as the play's error.
  void ended();
  void noteHistoryButton();

  Comforts comforts;
  baton lockStep;
  bool finished = false;
  // Reads comforts and pauses on lockStep, so it comes after them.
  std::unique_ptr<logicTask> task;
};

// Starts a play of the work: reads its state, palette, tiles, start bank and the player's figure, then
// starts the logic task (which waits for the first Update). saves may be null; so may random, which
// then draws from the system's source.
base::Result<std::unique_ptr<Game>> New(base::ViewPtr data, std::shared_ptr<Saves> saves,
                                        base::Rand random = nullptr);

// World geometry.
inline constexpr int worldSide = 32;
inline int bankOf(int screen) {
  int x = screen % worldSide, y = screen / worldSide;
  return x / ScreensPerRow + 4 * (y / ScreensPerRow);
}
inline int screenInMap(int screen) {
  int x = screen % worldSide, y = screen / worldSide;
  return x % ScreensPerRow + ScreensPerRow * (y % ScreensPerRow);
}

}  // namespace classic
