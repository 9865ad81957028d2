#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cmd/kelplay/ground/draw.h"
#include "cmd/kelplay/text/menu_grid.h"
#include "cmd/kelplay/text/menu_window.h"
#include "internal/base/file_view.h"
#include "internal/base/image.h"
#include "internal/base/result.h"
#include "internal/controls/buttons.h"
#include "internal/kelmo/battle.h"
#include "internal/kelmo/wording.h"

namespace kelplay {

class frameSurface;

enum battlePhase : std::uint8_t {
  battleEntering = 0,
  battleMain = 1,
  battleCommands = 2,
  battleTargets = 3,
  battleSpells = 4,
  battleItems = 5,
  battleAllyTarget = 6,
  battleResolving = 7,
  battleFinished = 8,
  battleLeaving = 9,
  battleAuto = 10,
};

// Timing, in steps.
inline constexpr int battleEntryEnd = 97;
inline constexpr int battleArena = 64;
inline constexpr int battleExitEnd = 14;
inline constexpr int battleAnnounce = 15;
inline constexpr int battleMagicSound = 23;
inline constexpr int battleImpact = 38;
inline constexpr int battleMagicImpact = 56;
inline constexpr int battleDefeat = 72;
inline constexpr int battleDissolve = 80;
inline constexpr int battleDefeatEnd = 128;
inline constexpr int rewardDelay = 46;
inline constexpr int resultWait = 21;
inline constexpr int waitRefreshes = 7;
inline constexpr int fastRefreshes = 3;
inline constexpr int autoChecks = 4;

// One enemy's pictures: as loaded, the same shape in white, and dimmed.
struct battleSprite {
  int x = 0;
  kelplay::image image;
  kelplay::image light;
  kelplay::image dim;
};

// The three pictures of an enemy graphic; dim takes each pixel's nearest palette entry with its lowest bit
// cleared.
base::Result<battleSprite> newBattleSprite(frameSurface& target, const base::RGBAImage& graphic,
                                           const std::vector<base::Color>& palette);

// One row of the party window as shown on this tick.
struct battleRow {
  bool marked = false;
  std::string name, state, health, mind;
  friend bool operator==(const battleRow&, const battleRow&) = default;
};

struct listedEnemy {
  int index = 0;  // into the battle's Opponents
  std::string name;
};

// The screen of one battle: the engine's battle and everything shown around it.
struct battleView {
  kelmo::Battle* model = nullptr;  // the scenario's own
  kelmo::Encounter encounter;
  std::optional<kelplay::image> background;
  std::vector<battleSprite> enemies;  // one per entry of model->Enemies
  int reloads = 0;                    // the times an enemy's pictures were made again
  menuColors colors;
  kelmo::MenuWords menu;
  kelmo::BattleWords words;
  kelmo::ConditionWords conditions;
  std::vector<listedEnemy> listed;  // the enemies named in the name window
  std::optional<kelplay::image> canvas;
  battlePhase phase = battleEntering;
  int cursor = 0;
  int member = 0;   // whose order is being chosen
  int command = 0;  // 0 attack, 1 magic, 2 items, 3 defend
  int root = 0;     // 0 fight, 1 auto, 2 escape
  bool auto_ = false;
  int surplus = 0;                       // of the Shift speed-up
  std::vector<kelmo::BattleMove> moves;  // one per party member, kept across rounds
  std::vector<kelmo::StockItem> items;
  std::vector<kelmo::FieldSpell> spells;  // of member
  menuGrid stock;
  listCursors* cursors = nullptr;   // the session's
  std::vector<std::uint8_t> party;  // character numbers in party order
  kelmo::BattleMove pending;
  kelmo::BattleTurn turn;
  bool haveTurn = false;
  int ticks = 0;
  int page = 0;
  int effect = -1;
  bool canEscape = false;
  std::optional<kelplay::image> still;
  // What reload needs: the work's files, the background's palette and the surface images are made for.
  base::ViewPtr data;
  std::vector<base::Color> palette;
  frameSurface* surface = nullptr;

  // An enemy's pictures in the background's palette.
  base::Result<battleSprite> reload(const kelmo::Enemy& enemy) const;
  // The standing opponents, for the name window.
  void listEnemies();

  // Steps of this frame while resolving or showing results: 7 every 3 frames with Shift held.
  int steps(bool fast);
  void startRound(const std::vector<kelmo::BattleMove>& orders, bool trapped);
  void stepRound();
  int impactTick() const;
  int turnEnd() const;
  // The impact left its fighter at 0 HP.
  bool defeated(const kelmo::BattleImpact& impact) const;
  const kelmo::Fighter* fighter(const kelmo::BattleImpact& impact) const;
  base::Status transform();
  void finish();
  void stepResult(bool acknowledged);
  void updateAuto(controls::Buttons state, bool fast);
  // The pages after the victory line.
  std::vector<std::vector<std::string>> rewards() const;

  // The message window's lines, composed afresh for every frame.
  std::vector<std::string> messages() const;
  std::vector<std::string> turnMessages() const;
  std::vector<std::string> impactMessages(std::vector<std::string> lines) const;
  std::vector<std::string> effectMessages(const kelmo::BattleImpact& impact) const;
  static std::vector<std::string> latest(std::vector<std::string> lines);
  // A transformed enemy's impact keeps the name it had.
  std::string impactName(const kelmo::BattleImpact& impact) const;

  // Drawing.
  bool shaking() const;
  const kelplay::image* enemyImage(int index, const battleSprite& enemy) const;
  const kelmo::BattleImpact* turnImpact(int index) const;
  // A member's impact in the shown turn; the HP and MP wait for its impact tick.
  const kelmo::BattleImpact* memberImpact(int index) const;
  battleRow partyRow(int index) const;

  // The menus between rounds.
  void menuInput(controls::Buttons pressed);
  bool moveCursor(int direction);
  bool confirm();
  bool back();
  void setMove(const kelmo::BattleMove& move);
  void chooseCommand(int row);
  void chooseEnemy();
  void moveEnemy(int direction);
  // The remembered grid of the open list.
  menuGrid& place();
  int stockCount() const;
  std::vector<std::string> rootLabels() const;
};

}  // namespace kelplay
