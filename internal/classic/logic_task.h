#pragma once

// The engine's side of a play. Only the engine's own code and its tests include this header; the host
// calls Game's services (game.h).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/rand.h"
#include "internal/base/result.h"
#include "internal/classic/battle_room.h"
#include "internal/classic/comforts.h"
#include "internal/classic/field_room.h"
#include "internal/classic/game.h"
#include "internal/classic/help_pane.h"
#include "internal/classic/history_room.h"
#include "internal/classic/level.h"
#include "internal/classic/lock_step.h"
#include "internal/classic/magic.h"
#include "internal/classic/menu_keys.h"
#include "internal/classic/menu_room.h"
#include "internal/classic/menus.h"
#include "internal/classic/party.h"
#include "internal/classic/party_room.h"
#include "internal/classic/save_slots.h"
#include "internal/classic/screen.h"
#include "internal/classic/screen_room.h"
#include "internal/classic/script.h"
#include "internal/classic/script_commands.h"
#include "internal/classic/shop_parts.h"
#include "internal/classic/shop_room.h"
#include "internal/classic/state.h"
#include "internal/classic/traces.h"
#include "internal/classic/turning.h"
#include "internal/classic/turning_room.h"
#include "internal/classic/window_room.h"
#include "internal/classic/windows.h"
#include "internal/classic/work_files.h"

namespace classic {

inline constexpr int shiftPause = 2;
inline constexpr int cursorEffect = 11;
inline constexpr int cancelEffect = 12;
inline constexpr int confirmEffect = 15;
inline constexpr int shakeEffect = 22;
inline constexpr int doorEffect = 24;
inline constexpr int cycleUpdates = 3;
inline constexpr int animationUpdates = 17;

inline constexpr int boatEvent = -1;
inline constexpr int airshipEvent = -2;
inline constexpr std::uint8_t firstPiece = 64;
inline constexpr std::uint8_t invisible = 99;
inline constexpr int directionFrames = 8;
inline constexpr std::uint8_t lastPiece = 98;
inline constexpr int stepCount = 4;
inline constexpr int stepPixels = 8;

// Raised by fail on a scratch play: it ends the picture being made there, never the play.
struct pictureFailed {};

// Map tiles of the figures firstPiece to lastPiece.
inline constexpr std::array<std::uint8_t, lastPiece - firstPiece + 1> pieces{
    1,   2,   3,   18, 21, 31, 70, 76,  37,  38,  39,  40,  58,  54,  113, 120, 121, 122,
    133, 140, 184, 41, 42, 85, 81, 100, 101, 128, 129, 130, 186, 231, 124, 211, 71};

// The cell step of each Direction.
inline constexpr std::array<point, 4> directions{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

// Ways of travel; the party's Vehicle values coincide with them.
inline constexpr std::uint8_t onLand = 0;
inline constexpr std::uint8_t onWater = 1;
inline constexpr std::uint8_t anywhere = 2;

// What a move ran into; bumpedMoving and bumpedIdle are offset by the other object's slot.
inline constexpr int started = 1;
inline constexpr int atEdge = 0;
inline constexpr int busy = -1;
inline constexpr int obstructed = -2;
inline constexpr int bumpedMoving = 100;
inline constexpr int bumpedIdle = 200;

// An object's flags: the movement type, then how its event starts.
inline constexpr std::uint8_t wanderMask = 7;
inline constexpr std::uint8_t touchStarts = 8;
inline constexpr std::uint8_t entryStarts = 16;

// Outcomes of a battle.
inline constexpr int battleLost = 0;
inline constexpr int battleWon = 1;
inline constexpr int battleEscaped = 2;

inline bool inScreen(int x, int y) { return x >= 0 && x < ScreenColumns && y >= 0 && y < ScreenRows; }

// text followed by spaces up to columns display columns; a text as wide or wider is kept whole.
std::string padText(std::string_view text, int columns);

// The help area of the field menu's item and spell lists, in text cells.
inline constexpr rectangle menuHelp{32, 9, 75, 9};

// The other help areas, in text cells; a one-line area grows down to fit its text.
inline constexpr rectangle battleHelp{16, 0, 63, 5};
inline constexpr rectangle buyingHelpAside{30, 7, 76, 7};
inline constexpr rectangle shopHelpAbove{12, 1, 67, 1};
inline constexpr std::size_t helpRows = 3;

// A name without the blanks and ideographic spaces that pad it.
std::string trimName(std::string name);
// Rows of at most columns display columns, broken between any two characters.
std::vector<std::string> wrapColumns(std::string_view text, int columns);

// The shop's comparison windows, in text cells; a table grows down by one line per member.
inline constexpr rectangle buyingComparison{30, 7, 76, 7};
inline constexpr rectangle sellingComparison{12, 1, 67, 1};
inline constexpr rectangle buyingOwned{32, 13, 50, 14};
inline constexpr rectangle buyingOwnedAbove{56, 11, 74, 12};
inline constexpr int listAsideColumn = 2;
inline constexpr int listColumn = 28;

// A window with the area's bounds, not yet on the stack.
windowPtr windowOver(rectangle area);

// What the game program running on the logic task keeps, and the steps all of it is built on. While
// the task runs, it alone touches this; between two Update calls the host's services read it, and
// Update writes input, clock and the history request.
class logicTask {
 public:
  logicTask(baton& lockStep, const Comforts& comforts) : comforts(comforts), lockStep(lockStep) {}
  logicTask(const logicTask&) = delete;
  logicTask& operator=(const logicTask&) = delete;

  void run();
  void frame();

  // What the host's services read and write between two steps.
  void noteHistoryButton();
  std::pair<EventTrace, bool> tracedEvent() const;
  int mapBank() const { return field.bank(); }
  int shakeOffset() const { return showing.shake(); }
  std::pair<TurnTrace, bool> tracedTurn() const { return turning.traced(); }
  bool inBattle() const { return battling.fighting(); }
  std::vector<rectangle> EventBoxes() const;
  // Paused in a fixed wait (a fade, a pause, a scripted walk), whose frames read no keys.
  bool inFixedWait() const { return waiting; }

  // The steps every rule is built on: frames, waits, sounds, chances and keys.
  void wait(int updates);
  void delay(int milliseconds);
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

  // The start of play and the field.
  void begin();
  void fieldLoop();

  // The event script interpreter.
  void runEvent(int index);

  // The field menu.
  bool openMenu();

  // Battles, shops and the inn, experience and the message history.
  void encounterBattle(int group);
  int battle(int group, bool fromEvent);
  void shop(base::ByteView goods);
  void inn(int price);
  int gainExperience(int slot, std::int64_t amount);
  void showHistory();

  // Party rules; slots are party slots 0 to 3.
  // The id's top bit is cleared, so every id names one of the records.
  const Item& item(int id) const { return partyRules.item(id); }
  // Any number names a record: only its low five bits count, so a spell item's negative value does too.
  spellRecord spell(int number) const { return partyRules.spell(number); }
  int defence(const Member& m) const { return partyRules.defence(m); }
  int vary(int amount);
  bool harm(int slot, int amount);
  bool spend(int slot, int amount);
  Member* able(int slot) {
    Member* m = State.member(slot);
    return m != nullptr && m->HP() > 0 ? m : nullptr;
  }

  // The status screen.
  void statusScreen(const Member& m);

  // Saves.
  base::Status writeSave(int slot);
  base::Status readSave(int slot);

  // The window stack.
  windowPtr openWindow(int left, int top, int right, int bottom);
  void dropWindows(rectangle area);
  void withdrawWindow(const windowPtr& window);
  // On top, without dropping the windows below.
  void overlayWindow(const windowPtr& window);
  std::vector<Text> VisibleText() const;

  // The message window.
  void openMessage();
  void closeMessage();
  void clearMessage();
  void newLine();
  void print(std::string_view text);
  void nextPage();

  // Choosers: the place, menuCancelled, or a page-turning code.
  int choose(Window& window, const classic::menu& menu);
  // A list of total entries shown a page at a time: the entry chosen, or -1 on Cancel. layout gives the
  // geometry; heading is drawn before each page, entry(i) is the text of entry i, and only entries with
  // choosable(i) end the choice. first and place keep the page and the cursor.
  int choosePaged(Window& window, classic::menu layout, int& first, int& place, int step, int total,
                  const std::function<void()>& heading, const std::function<std::string(int)>& entry,
                  const std::function<bool(int)>& choosable, const std::function<void(int)>& show);
  bool yesNo(int x, int y);

  // Transitions.
  void fadeTo(int from, int to);
  void flash();
  void shakeScreen();
  void slideTo(Direction direction, Picture before);

  // The frame; these only read the play.
  void Compose(Picture& dst) const;
  std::vector<base::Color> Palette() const;
  int ScreenLine(int y) const;
  Picture picture() const;

  // The windows the menus share.
  windowPtr caption(int left, int top, int right, int bottom, std::string_view title,
                    std::string_view second);
  void notice(std::string_view text);
  void report(std::string_view text, base::Error err);
  void titleMenu();
  systemResult systemMenu();
  // The field menu's sub-menus.
  void itemMenu();
  void magicMenu();
  void equipMenu();

  // Save slots and the preview.
  int chooseSlot(int left, int top, int initial);

 private:
  // The steps the façade is built on; tests reach them through the probe.
  int delayUpdates(int milliseconds);
  // Map banks, screens and crossing.
  base::Status loadBank();
  void copyScreen();
  bool insideWorld(int x, int y) const;
  void redrawScreen();
  void loadScreen(bool placing);
  void savePositions(int screen);
  void cross(Direction direction);
  void afterCross(int previous);
  void jump(int screen);
  // Movement and wandering; cells through tileAt must be inScreen.
  std::uint8_t tileAt(int x, int y) const { return field.tileAt(x, y); }
  bool walkable(std::uint8_t tile) const;
  bool blocked(std::uint8_t tile) const;
  std::uint8_t tileClass(int x, int y) const;
  void showTile(int x, int y);
  bool passable(int x, int y, std::uint8_t way) const;
  bool landing(int x, int y) const;
  int move(int index, Direction direction, std::uint8_t way);
  bool wander(int updates);
  void stroll(int index, std::uint8_t way);
  bool startEntryEvent();
  bool walkLoop();
  void examine();
  void board(int x, int y);
  bool openDoor(int index);
  bool arrive();
  void checkParty();
  int objectBelow() const;
  void touch(int index);
  bool hasKey(int kind) const;
  bool command(eventRun& run);
  bool survive();
  void changeParty(int id, int sign);
  void screenCommand(eventRun& run);
  void erase(int index);
  void teleport(int screen, int x, int y);
  void directObject(eventRun& run);
  void directPlayer(int argument);
  void startHistory();
  // A History press on the field that is recent enough; it is served at most once.
  bool historyRequested();
  // The kept pages' lines, an empty line between two pages.
  std::vector<std::string> historyText() const;
  // The battle; slots are fighter slots 0 to 8, sides 0 (the party) and 4 (the enemies).
  void wipe();
  int fightRounds();
  turnResult takeTurn(int actor);
  void victory();
  void endRound();
  void arrangeTurns();
  bool standing(int slot) const;
  // None for an empty party slot.
  const std::uint8_t* statusOf(int slot) const;
  bool has(int slot, std::uint8_t mask) const;
  // A status set on or taken from a fighter; nothing for an empty party slot.
  void afflict(int slot, std::uint8_t status);
  void relieve(int slot, std::uint8_t status);
  std::string nameOf(int slot) const;
  bool anyoneLeft(int side) const;
  bool othersVisible(int slot) const;
  // Targets and the choice of action.
  void chooseAction(int actor);
  void chooseEnemyAction(int actor);
  bool enemyChoice(int actor, int choice, int attempt);
  void chooseMemberAction(int actor);
  int opponents(int actor) const;
  int opponent(int actor);
  int weakest(int side) const;
  int fallen(int side) const;
  int richest(int side) const;
  int suffering(int side, std::uint8_t mask) const;
  int free(int side, std::uint8_t mask);
  bool canCast(int slot, int number) const;
  // Attacks and the enemies' special actions.
  bool hurt(int slot, int amount);
  int strike(int attacker);
  void damageReport(int damage);
  void attackOrDamage(int attacker, int amount);
  void knockedOut(int slot);
  void blink(int index);
  void vanish(int index);
  bool hiddenTarget(int slot);
  void onSide(int target, int amount, int number);
  void strikeAction(int actor);
  void battleItem(int actor);
  // Battle magic; a number of 32 or more is a spell item's.
  void battleSpell(int actor, bool fromItem);
  bool targetFits(int actor);
  int applySpell(int number, int caster, int target, int amount);
  // The battle command screens: party slots, and what the pickers return, -1 when nothing was chosen.
  void chooseCommands();
  bool askCommand(int slot, const Member& member);
  windowPtr partyBox();
  void putVitals(Window& window, const Member& member, int column, int line) const;
  int listEnemies(bool choosing);
  int pickAlly();
  int pickBattleSpell(const Member& member);
  std::pair<int, bool> pickBattleItem();
  // The battle's comfort switches.
  bool keepsAuto();
  bool askRetry();
  // Turning to the player.
  bool canTurnToPlayer(int index);
  void talkFacing(int index);
  bool facesNow(int index);
  void expireTurnHold();
  std::uint8_t listed(std::uint8_t figure);
  bool keptFromTurning(std::uint8_t figure, Direction d);
  bool madeToTurn(std::uint8_t figure, Direction d);
  bool directional(std::uint8_t figure);
  bool walkerFaces(int index);
  bool turnHeld(int index) const;
  void endTurnHold(std::size_t at);
  std::optional<std::size_t> holdOf(int index) const;
  bool holding(const turnHold& hold) const;
  std::pair<turnLook, std::string> turnLooksTheSame(std::uint8_t figure, Direction turned);
  // Sprite sheets and the player's figure.
  base::Result<sheetPtr> sheet(std::string_view name);
  base::Result<sheetPtr> characterSet(std::uint8_t figure);
  std::uint8_t playerFigure() const;
  base::Status loadPlayer(std::uint8_t figure);
  void setPlayer(std::uint8_t figure);
  // A spell list's line: the name and cost, or blanks for no spell (a negative number).
  std::string spellEntry(int number) const;
  // 0 for an empty gear place.
  int gearValue(const Member& m, int place) const { return partyRules.gearValue(m, place); }
  // The party panels and the status screen.
  void partyWindow();
  void putMember(Window& window, const Member& member, int column, int line) const;
  void putAbilities(Window& window, const Member& m, int column, int line,
                    const std::optional<abilityChange>& change, const abilityLayout& layout) const;
  // The slot and whether it was chosen; show, when given, is told each new slot under the cursor.
  std::pair<int, bool> pickSlot(const windowPtr& window, int initial, int column, int line,
                                const std::function<void(int)>& show);
  std::pair<int, bool> selectMember(int initial);
  void reorder();
  // The ability rows and the panel's layout.
  std::array<abilityRow, 3> abilityRows(const Member& m) const;
  std::string gearText(const Member& m, int place) const;
  abilityLayout layoutFor(std::span<const Member> members,
                          std::span<const std::optional<abilityChange>> changes) const;
  abilityLayout layoutOf(const Member& m) const;
  abilityLayout statusLayout(const Member& m) const;
  abilityChange wearChange(const Member& m, int id) const;
  std::optional<abilityChange> offeredChange(const Member& m, int id, bool may) const;
  void putBare(Window& window, const std::array<abilityRow, 3>& rows, int column, int line,
               const std::optional<abilityChange>& change) const;
  int bareAbility(const Member& m, int place) const;
  std::pair<std::string, int> gearAbility(const Member& m, int place) const;
  // area in field cells.
  void redrawCells(rectangle area);
  void printCharacter(char32_t character);
  void rememberPage();
  void waitMessagePress();
  bool waitsByItself();
  void waitPressOrLook();
  // The key wait in which a History press opens the message history.
  void waitPressOrHistory();
  bool askEvent();
  void showGold();
  // Colours and transitions.
  std::vector<base::Color> toneColours() const;
  void setTone(int tone, int level);
  void composeSlide(Picture& dst) const;
  // Reads what Compose reads: keep the two together.
  Composition composed() const;
  void drawField(Picture& dst) const;
  void drawTerrain(Picture& dst, const std::array<std::uint8_t, screenTiles>& cells) const;
  void drawEnemies(Picture& dst) const;
  // Drawing the figures.
  int animation() const { return (clock / animationUpdates) % 2; }
  void draw(int index, bool advance);
  bool drawWalk(int index, int updates, int stages, bool directed);
  bool drawObject(int index, int stages, bool facing, int walkUpdates);
  void drawGround(int index, bool advance);
  const std::string& standingSheet(int phase);
  void showObjects();
  Picture arrival();
  void drawAll();
  void menuMessage();
  void raise(const windowPtr& window);
  windowPtr findWindow(int left, int top, int right, int bottom);
  windowPtr windowAt(int left, int top, int right, int bottom);
  // Withdraws the field menu's help window.
  void endMenuHelp();
  // area in text cells.
  helpHooks itemHelper(rectangle area);
  helpHooks spellHelper(rectangle area);
  void closeMenuMessage(bool enabled);
  // Item and spell help.
  std::vector<std::string> itemEffect(int id) const;
  std::string spellEffect(int number) const;
  helpPane helpWindow(rectangle area);
  void showLines(const windowPtr& window, const std::vector<std::string>& lines, bool fitText);
  // The shop's comparison of gear.
  std::vector<gearRow> compareGear(int id) const;
  // Whether the piece had rows to show.
  bool showComparison(Window& window, int id) const;
  void showGearTable(const windowPtr& table, int id);
  void showGearOrHelp(const windowPtr& table, const windowPtr& help, int id);
  // Worn gear does not count.
  int owned(int id) const;
  void showOwned(Window& window, int id) const;
  // What to print after the offer; empty when nobody could wear the piece.
  std::string askWearer(Window& window, int id);
  // A table's last line is one below its first per member of the party.
  void fitComparison(Window& table) const;
  void placeBuying(Window& list, bool gear) const;
  // The item menu. help is in text cells; all zero shows no help.
  std::string stockEntry(int at) const;
  std::pair<int, bool> pickStock(rectangle help);
  void useItem(int id, int slot);
  void consume(int id);
  void discard(int id);
  // The magic menu. caster is a party slot, or -1 for the spell of item id.
  std::pair<int, bool> pickSpell(const Member& m);
  void cast(int caster, int id, int number);
  void returnToPoint();
  void spellFlash();
  // The equipment menu. may tells, per party slot, who may be chosen; id is noItem when taking off.
  std::pair<int, bool> pickWearer(int id, std::array<bool, partySize> may);
  // False, and nothing changed, when the stock has no room for the piece that comes off.
  bool wear(int slot, int id);
  // Shops. entries are the goods' lines; menuWindow is the shop's window of buying or selling.
  void buy(std::span<const int> ids, std::span<const std::string> entries, const windowPtr& menuWindow);
  void sell();
  std::pair<int, bool> chooseItem();
  std::pair<int, bool> chooseFromStock(const stockPage& page);
  // The shop comparison, called only with its switch on.
  buyingHooks comfortBuying(std::span<const int> ids, const windowPtr& list, const windowPtr& choice);
  helpHooks comfortSelling();
  void offerEquip(const windowPtr& window, int id);
  void previewSave(int slot);
  void closePreview();
  std::optional<Picture> placePicture(const classic::State& state, int x, int y);

  base::Status setUp(base::ViewPtr data, const newGame& fresh, std::shared_ptr<const Tiles> tiles);

  classic::State State;
  base::ViewPtr data;
  std::shared_ptr<Saves> saves;
  bool titled = false;
  base::Error problem;
  bool alive = false;
  int clock = 0;
  int debt = 0;
  bool waiting = false;
  classic::Input input;
  std::vector<classic::Sound> sounds;
  EventTrace traced;
  bool tracing = false;
  base::Rand randomSource = base::NewSystemRand();
  const Comforts& comforts;
  base::Error failure;
  bool scratch = false;  // a play made only to draw a save's place; it never steps

  // One handler per event command, in the command table: false ends the event.
  friend const scriptCommand& scriptCommandOf(std::uint8_t code);
  bool noCommand(eventRun& run);
  bool showText(eventRun& run);
  bool skipAlternative(eventRun& run);
  bool ask(eventRun& run);
  bool playSound(eventRun& run);
  bool partyChange(eventRun& run);
  bool poisonParty(eventRun& run);
  bool screenEffect(eventRun& run);
  bool setFlag(eventRun& run);
  bool giveGold(eventRun& run);
  bool changeHP(eventRun& run);
  bool giveItem(eventRun& run);
  bool jumpTo(eventRun& run);
  bool changeMP(eventRun& run);
  bool stayAtInn(eventRun& run);
  bool paralyse(eventRun& run);
  bool endGame(eventRun& run);
  bool openShop(eventRun& run);
  bool setReturn(eventRun& run);
  bool moveObject(eventRun& run);
  bool movePlayer(eventRun& run);
  bool giveExperience(eventRun& run);
  bool fightBattle(eventRun& run);

  fieldRoom field;
  screenRoom showing;
  windowRoom windowing;
  menuRoom menus;
  battleRoom battling;
  partyRoom partyRules;
  shopRoom shopping;
  turningRoom turning;
  historyRoom history;

  baton& lockStep;

  friend class Game;
  friend struct menuKeys;
  friend struct helpPane;
  friend struct taskProbe;
  friend base::Status prepare(logicTask& t, base::ViewPtr data);
  friend base::Status prepare(logicTask& t, base::ViewPtr data, std::shared_ptr<const Tiles> tiles);
  friend base::Result<std::unique_ptr<Game>> New(base::ViewPtr data, std::shared_ptr<Saves> saves,
                                                 base::Rand random);
};

// Fills a play's task from a work, as New does before it starts the task.
base::Status prepare(logicTask& t, base::ViewPtr data);
// The same with the work's tiles as LoadTiles gives them, for a fuzz target that plays one work many times.
base::Status prepare(logicTask& t, base::ViewPtr data, std::shared_ptr<const Tiles> tiles);

// The way behind a play's services, for the engine's own code and its tests.
struct engineSide {
  static logicTask& task(Game& g) { return *g.task; }
  static const logicTask& task(const Game& g) { return *g.task; }
  static bool finished(const Game& g) { return g.finished; }
  // Starts g's logic task with body in place of the game program.
  static base::Status start(Game& g, std::function<void(logicTask&)> body) {
    logicTask* t = g.task.get();
    return g.start([t, body = std::move(body)] { body(*t); });
  }
};

}  // namespace classic
