#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/rand.h"
#include "internal/base/result.h"
#include "internal/classic/level.h"
#include "internal/classic/lock_step.h"
#include "internal/classic/state.h"
#include "internal/classic/work_files.h"

namespace classic {

inline constexpr int UpdatesPerSecond = 60;
inline constexpr int shiftPause = 2;
inline constexpr int confirmKey = 1;
inline constexpr int cancelKey = -1;
inline constexpr int cursorEffect = 11;
inline constexpr int cancelEffect = 12;
inline constexpr int confirmEffect = 15;
inline constexpr int shakeEffect = 22;
inline constexpr int doorEffect = 24;
inline constexpr int cycleUpdates = 3;
inline constexpr int animationUpdates = 17;
inline constexpr int wanderUpdates = 34;

inline constexpr int objectCount = 241;
inline constexpr int removed = -1;
inline constexpr int boatEvent = -1;
inline constexpr int airshipEvent = -2;
inline constexpr std::uint8_t firstPiece = 64;
inline constexpr std::uint8_t invisible = 99;
inline constexpr int directionFrames = 8;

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

// What a store may offer besides: the time to show for a save.
class SaveDates {
 public:
  virtual ~SaveDates() = default;
  virtual base::Result<base::Time> SaveTime(std::string_view name) = 0;
};

// How a field object was drawn last.
struct view {
  std::shared_ptr<const Picture> picture;
  int x = 0;
  int y = 0;
  int step = 0;
  Direction dir = North;
  int walkStart = 0;
  int walkUpdates = 0;
  int walkStages = 0;
};

// A field object: slot 0 the player, then the screen's event figures and parked vehicles.
struct object {
  int event = 0;
  std::uint8_t figure = 0;
  int x = 0;
  int y = 0;  // x == removed: not on the screen
  Direction dir = North;
  int step = 0;
  bool dash = false;
  std::uint8_t flags = 0;
  classic::view view;
};

struct historyState {
  bool keepHistory = false;
  bool inEvent = false;
  bool pageShown = false;
  std::vector<std::vector<std::string>> history;
  int eventNumber = 0;
  int historyOf = 0;
  bool historyAsked = false;
  bool historyHeld = false;
  int askedAt = 0;
};

struct Game;

// A chooser's key reader.
struct menuKeys {
  Game& game;
  int pending = 0;

  int next();
  void moved();
};

using sheetPtr = std::shared_ptr<const std::vector<Picture>>;

// One first-generation play. Its logic runs on a task of its own, in lock step with the host's Update:
// the host reads the play only between Update calls. Made by New at a stable address; a Game made
// directly is an empty play without a task.
struct Game {
  Game() = default;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;
  // Closes the logic task.
  ~Game();

  classic::State State;
  base::ViewPtr data;
  rules tables;
  std::shared_ptr<const Tiles> tiles;
  std::map<std::string, sheetPtr, std::less<>> sprites;
  std::array<std::string, 2> poseSheets;
  std::uint8_t lastItem = 0;
  std::shared_ptr<Saves> saves;
  bool titled = false;
  bool blank = false;
  bool warped = false;
  base::Error problem;
  int wiped = 0;
  int bank = 0;
  std::shared_ptr<const classic::Map> terrain;
  std::shared_ptr<classic::level> level;
  std::array<std::uint8_t, screenTiles> buffer{};
  std::array<std::uint8_t, screenTiles> shown{};
  std::array<object, objectCount> objects{};
  int count = 0;
  int lastEvent = -1;
  std::uint8_t encounter = 0;
  int wandered = 0;
  bool alive = false;
  int clock = 0;
  int debt = 0;
  classic::Input input;
  std::vector<classic::Sound> sounds;
  int fade = 0;
  int shake = 0;
  double menuOpacity = 0;
  bool smoothWalk = false;
  bool placeFirst = false;
  bool shopComfort = false;
  bool fieldCovered = false;
  bool retryDefeat = false;
  bool battleComfort = false;
  bool levelUpHeal = false;
  bool equipComfort = false;
  bool itemHelp = false;
  bool magicHelp = false;
  bool cancelIsNo = false;
  bool waitMark = false;
  classic::historyState historyState;
  EventTrace traced;
  bool tracing = false;
  bool walkFacing = false;
  bool turnToPlayer = false;
  std::string workHash;
  bool workHashed = false;
  int extraSlots = 0;
  bool previewSaves = false;
  int scroll = 0;
  base::Rand randomSource = base::NewSystemRand();
  baton lockStep;
  bool finished = false;
  base::Error failure;

  // Host side.

  // One logic step; false once the play has ended (then Err tells why).
  bool Update(const classic::Input& in);
  std::vector<classic::Sound> TakeSounds();
  const base::Error& Problem() const { return problem; }
  const base::Error& Err() const { return failure; }
  // Ends the play and waits for the logic task. Safe at any time, also twice.
  void Close();
  std::pair<EventTrace, bool> TracedEvent() const;
  int Map() const { return bank; }

  // Comfort switches, set after New and before the first Update.
  void OverlayMenu(double opacity);
  void SmoothCharacterWalk() { smoothWalk = true; }
  void PlaceEventsFirst() { placeFirst = true; }
  void SetSaveSlots(int count);
  void ShowSavePreview() { previewSaves = true; }
  void ComfortShop() { shopComfort = true; }
  void ComfortEquipment() { equipComfort = true; }
  void HealOnLevelUp() { levelUpHeal = true; }
  void RetryDefeat() { retryDefeat = true; }
  void ComfortBattle() { battleComfort = true; }
  void ShowItemHelp() { itemHelp = true; }
  void ShowMagicHelp() { magicHelp = true; }
  void CancelIsNo() { cancelIsNo = true; }
  void MarkMessageWait() { waitMark = true; }
  void FaceWalkingDirection() { walkFacing = true; }
  void TurnToPlayer() { turnToPlayer = true; }
  void KeepHistory() { historyState.keepHistory = true; }

  // Starts the logic task with body as its whole run.
  void start(std::function<void()> body);
  void noteHistoryButton();

  // Logic side.

  void run();
  void frame();
  void wait(int updates);
  void delay(int milliseconds);
  int delayUpdates(int milliseconds);
  [[noreturn]] void fail(base::Error err);
  void effect(int number);
  void song(int number);
  void playSong();
  // 0 to 32767.
  int random();

  void waitRelease();
  void waitReleaseAnswers();
  int waitReleaseOrPress(bool immediately);
  void waitPress();
  menuKeys openMenuKeys();

  // Map banks.
  base::Status loadBank();
  void copyScreen();

  // Sprite sheets and the player's figure.
  base::Result<sheetPtr> sheet(std::string_view name);
  base::Result<sheetPtr> characterSet(std::uint8_t figure);
  std::uint8_t playerFigure() const;
  base::Status loadPlayer(std::uint8_t figure);
  void setPlayer(std::uint8_t figure);

  // Saves.
  base::Status writeSave(int slot);
  base::Status readSave(int slot);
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
