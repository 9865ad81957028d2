#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "internal/base/bytes.h"
#include "internal/base/file_view.h"
#include "internal/base/rand.h"
#include "internal/base/result.h"
#include "internal/kelmo/actors.h"
#include "internal/kelmo/builds.h"
#include "internal/kelmo/encounter.h"
#include "internal/kelmo/events.h"
#include "internal/kelmo/fighter.h"
#include "internal/kelmo/items.h"
#include "internal/kelmo/location.h"
#include "internal/kelmo/map.h"
#include "internal/kelmo/pictures.h"
#include "internal/kelmo/save_image.h"
#include "internal/kelmo/settings.h"
#include "internal/kelmo/spells.h"
#include "internal/kelmo/travel.h"

namespace kelmo {

struct Battle;
// The rooms of a play, private to the engine: a program never compiles their headers.
class airshipFlight;
class carriedItems;
class dialogue;
struct dialogueScreen;
class eventMachine;
class fieldClock;
class fieldActors;
class partyRoster;
class screenEffects;
class vehicleYard;
class Walk;

// Movement ticks (of 3 frames) that a timed movement command of scripts lasts, by command.
extern const std::array<int, 18> commandTicks;

// The player's level: on the upper level, on the ground, on stairs.
inline constexpr std::uint8_t levelRaised = 0;
inline constexpr std::uint8_t levelGround = 32;
inline constexpr std::uint8_t levelStairs = 96;

// One second-generation play in progress. Made only by LoadNewScenario and LoadScenario, at a stable
// address: records such as the walk refer back to it, so it is never copied or moved.
struct Scenario : Location {
  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;
  ~Scenario();

  std::uint32_t Money = 0;
  std::vector<std::uint8_t> Party;
  std::string Music;
  int Effect = -1;
  std::vector<std::string> Message;
  bool Choice = false;
  std::vector<std::string> Options;
  int CancelOption = 0;
  std::string MoneyWindow;
  std::optional<ShopRequest> Shop;
  std::uint8_t Palette = 0;
  double Brightness = 1.0;
  int Picture = -1;
  bool Completed = false;
  bool ExitRequested = false;

  // Set-up by the player, in this order after a constructor: SetAssets, Apply, HealOnLevelUp.
  void SetAssets(base::ViewPtr files);
  void Apply(const Settings& settings);
  void HealOnLevelUp(bool on) { levelUpHeal = on; }

  bool ReducedMenu() const { return reducedMenu; }
  bool Busy() const;
  // The event started last and whether any has been started yet.
  std::pair<EventTrace, bool> TracedEvent() const;

  // Enters terrain, the map of Map, and keeps it; the player stands at Tile facing Facing. Call after
  // LoadMap whenever the play enters a map; entering the kept map again keeps its figures where they are.
  base::Result<const Walk*> EnterMap(kelmo::Map terrain);
  base::Result<const Walk*> EnterMap(std::shared_ptr<const kelmo::Map> terrain);
  // The map entered last: a transfer keeps it until the next map is entered. None before the first.
  const std::shared_ptr<const kelmo::Map>& Terrain() const { return terrain; }
  // The player's walk on the current field: none before EnterMap and after a transfer to another map, so
  // that it is asked for each time, never kept.
  const Walk* CurrentWalk() const;
  // Whether a figure stands in the way at position.
  bool Blocks(Point position);

  // A finished copy of the save image with the current place, state and events of the map written in.
  base::Result<base::Bytes> MarshalSave();
  // A switch of the work (false outside the thousand) and whether an item is held: map pages and
  // encounter regions read them.
  bool hasItem(int id) const;
  bool flag(int n) const { return n >= 0 && n < flagCount && Flags[static_cast<size_t>(n)]; }

  // Travel by magic: the registered teleport places (named from "DAT_RPG/MAPNAME.DAT"), the cave exit,
  // and the arrival, after which the player loads and enters the destination's map.
  std::vector<FieldDestination> TeleportDestinations(const base::FileView& files) const;
  bool CanTeleport() const;
  std::pair<FieldDestination, bool> ExitDestination() const;
  void Arrive(const FieldDestination& destination);

  // One frame of the walking field; a random battle to start when one comes.
  base::Result<std::optional<Encounter>> UpdateField(FieldInput input);
  // Switches the 75 Hz walking cadence; refused while part of a step is covered.
  bool SetWalkAt75Hz(bool on);
  base::Result<bool> StartAutomatic();
  base::Result<bool> StartConfirm(Point position);
  // The event battle a script asked for, its background resolved on the walk's ground.
  std::optional<Encounter> ScriptedEncounter(const Walk& on) const;
  bool CanEscapeBattle() const;
  bool CanContinueAfterDefeat() const;
  // The player character's figure and whether it is shown.
  std::pair<Actor, bool> PlayerActor() const;
  // The sprite sheets the scene needs.
  std::vector<std::uint16_t> Sheets() const;
  bool PoisonFlash() const;
  // How far the airship is drawn from its stored altitude while it climbs or lands.
  Point FlightOffset() const;

  // What the field shows: the map's figures and parked vehicles, boxes of the shown events, and the
  // cells of a figure that stay visible (relative to its corner).
  std::vector<Actor> Actors(std::vector<Actor> list);
  std::vector<EventBox> EventBoxes(std::vector<EventBox> list);
  std::vector<Rect> Parts(const Actor& actor, std::vector<Rect> list) const;
  CharacterSprite PlayerSprite() const;
  // The scene's palette transition.
  kelmo::Tint Tint() const;

  // Replaces the play's random source, which is seeded from system randomness when the scenario is made;
  // its battles draw from it too.
  void SetRand(base::Rand rand) { roll = std::move(rand); }

  // The event machine, once a frame while a script runs: messages, waits, then commands until one yields.
  base::Status AdvanceWithInput(bool confirm, bool fastText);
  base::Status Advance(bool confirm);
  // Answers the pending choice (0 = yes, or the first option).
  void Answer(int selected);
  // Ends the running script at once, after an error.
  void Abort();
  int ShakeOffset() const;
  bool InnBalanceVisible() const;
  bool WaitingForDialogueInput() const;
  std::vector<std::vector<std::string>> MessageHistory() const;

  // ---- Party, inventory, magic and battle outcome ----
  // The held inventory entries in order.
  std::vector<StockItem> Inventory() const;
  void DiscardItem(int id);
  // The arrange action of the item menu: the item's stack goes behind every other held stack.
  void MoveItemToEnd(int id);
  bool BuyItem(int id, std::uint32_t price);
  bool SellItem(int id, std::uint32_t price);

  base::Result<std::vector<Fighter>> LoadParty(const base::FileView& files) const;
  kelmo::PartyMemberDetails PartyMemberDetails(int index) const;
  // How the stats with equipment of party member index would change with item id in slot.
  std::array<int, statCount> EquipmentChange(int index, int slot, int id, std::span<const Item> items) const;

  // The spells the member at a party position knows, in slot order.
  base::Result<std::vector<FieldSpell>> LoadFieldSpells(const base::FileView& files, int position) const;
  // Field magic on the party as the menus show it (changed in place and written into the records). A caster
  // or a single target outside party changes nothing.
  std::vector<FieldSpellRecovery> CastFieldSpell(const FieldSpell& spell, std::span<Fighter> party,
                                                 int caster, int target);

  // Equipping and using items outside battle; targets are party positions.
  bool CanEquipItem(const Item& item, int target) const;
  bool EquipItem(int id, std::span<const Item> items, int target);
  bool RemoveEquipment(int target, int slot, std::span<const Item> items);
  void SpendItem(int id, const Item& item);
  std::pair<std::vector<FieldSpellRecovery>, bool> UseFieldRecovery(int id, const Item& item,
                                                                    std::span<Fighter> party, int target);
  std::pair<std::vector<FieldSpellRecovery>, bool> UseSpellItem(int id, const Item& item,
                                                                const FieldSpell& spell,
                                                                std::span<Fighter> party, int target);
  std::pair<LearnResult, base::Status> LearnFromItem(const base::FileView& files, int id, const Item& item,
                                                     int index);
  bool SetSwitchFromItem(int id, const Item& item);
  // Hands a decided battle's outcome to the play: rewards, the party's state, an event battle's branches.
  void FinishBattle(const Battle& battle);
  // ---- end of party, inventory, magic and battle outcome ----

 private:
  base::Status saveMapState(base::Bytes& bytes);

  // Leaves the current map's field state behind.
  void resetMapEvents();
  void setTeleportDestination(base::ByteView place);
  void removeTeleportDestination(base::ByteView place);
  void recordFieldDestination(int entry, base::ByteView place);

  bool hasSave() const { return saved.size() == saveBytes; }
  // Copies the switches kept in fields out of the image.
  void restoreFieldState();
  // A number from 0 to limit - 1 from the play's random source.
  int random(int limit) const { return roll(limit); }
  // The item and spell records of assets, decoded at their first use with that view: a work's files do
  // not change under a play, and battle set-ups and member commands would decode them again each time.
  // Battles share them rather than copy them.
  base::Result<std::span<const Item>> itemRecords();
  base::Result<std::span<const FieldSpell>> spellRecords();
  base::Result<std::shared_ptr<const std::vector<Item>>> sharedItemRecords();
  base::Result<std::shared_ptr<const std::vector<FieldSpell>>> sharedSpellRecords();
  // The member definitions of assets, read once with the records.
  base::Result<std::shared_ptr<const base::Bytes>> playerRecords();
  void forgetOtherRecords();

  // Field state: the field of the kept map, made when there is none; on it the player stands at Tile.
  base::Status ensureField();
  // Replaces the field with one on terrain, which the play keeps from then on; nothing changes on failure.
  base::Status buildField(std::shared_ptr<const kelmo::Map> terrain);
  bool hasMapState() const;
  void restoreRecords();
  void placePlayer();
  void updateLevel(Point position);
  // The live record of a slot; empty without a field state or a record there.
  std::span<std::uint8_t> record(int slot);
  std::span<const std::uint8_t> record(int slot) const;
  std::optional<eventPage> actorPage(int slot) const;
  std::optional<eventPage> shownPage(int slot) const;
  void refreshActors();
  void eraseActor(int slot);
  void withdrawActor(int slot);
  void placeActor(int slot, Point destination);
  void swapActors(int first, int second);
  bool blockingActor(Point position) const;
  std::pair<int, int> actorsAt(Point position) const;

  // Figures.
  int animationPhase(int shift) const;
  int actorFrame(std::span<const std::uint8_t> record, const eventPage& page) const;
  Point actorPixels(std::span<const std::uint8_t> record) const;
  std::vector<Actor> parkedVehicles(const kelmo::Map& on, std::vector<Actor> list) const;
  void commandActor(int slot, std::uint8_t command);
  void commandPlayer(std::uint8_t command);
  void tickActor(int slot);
  void wander(int slot, std::span<std::uint8_t> record, const eventPage& page);
  bool moveActor(int slot, std::span<std::uint8_t> record, std::uint8_t facing, bool fast,
                 const eventPage& page);
  int actorCollision(std::span<std::uint8_t> record, Point from, Point target, std::uint8_t source,
                     std::uint8_t destination, const eventPage& page);
  // Where a figure meets the player: the tile of the player's step, else Tile.
  Point playerPosition() const;

  // Field update.
  bool playerWalkTick() const;
  void tickActors();
  bool startEvent(int slot, std::uint8_t kind);
  void confirm();
  std::optional<Encounter> arrive();
  void walkInPoison();
  void restoreAfterScript();
  void continueAfterEncounter(BattleResult result);

  // Vehicles.
  void boardShip();
  void takeOff();
  void land();
  bool updateFlight();
  void touchDown();
  void rideMusic(int offset);
  void restoreWalkMusic(int offset);
  bool canBoard(Direction direction);
  // Also sets the level the player will land on.
  bool canLeaveShip(Direction direction);
  void leaveShip();
  // A step into a figure at position (it may start the figure's touch event).
  void bump(Point position);

  // Member tests.
  bool equipmentOfMember(int id) const;
  bool memberCondition(int kind, int selector, int value) const;

  // Experience rises through here so that the level-up heal applies.
  void raiseExperience(std::span<std::uint8_t> record, base::ByteView definition, std::span<const Item> items,
                       std::uint32_t xp);

  // Event commands on members: 0x1E to 0x2B, 0x18 and 0x19, 0x1A and 0x1B, 0x15.
  base::Status memberCommand(std::uint8_t op, base::ByteView data);
  base::Status equipmentCommand(std::uint8_t op, int member, int value);
  base::Status spellCommand(std::uint8_t op, int member, int spell);
  base::Status takeEventItem(int item);

  std::vector<FieldSpell> learnedSpells(int position, std::span<const FieldSpell> spells) const;
  std::pair<std::vector<FieldSpellRecovery>, bool> applyFieldSpell(const FieldSpell& spell,
                                                                   std::span<Fighter> party, int caster,
                                                                   int target);

  explicit Scenario(Location at);
  friend std::unique_ptr<Scenario> NewScenario(Location at);
  // Tests reach the rooms through it.
  friend struct scenarioProbe;
  // The engine's own rooms that work on the play's state.
  friend class Walk;
  friend struct Battle;
  friend base::Result<std::unique_ptr<Scenario>> LoadNewScenario(base::ViewPtr files);
  friend base::Result<std::unique_ptr<Scenario>> LoadScenario(const base::FileView& files,
                                                              const std::string& name);
  friend base::Result<Battle*> StartBattle(const base::FileView& files, Scenario& scenario,
                                           const Encounter& encounter);

  // The commands of scripts and the steps of the event machine; each command has its handler in a
  // commandStep.
  struct commandStep;
  base::Result<bool> execute(std::uint8_t op, std::uint8_t group, base::ByteView data);
  base::Result<bool> eventCondition(base::ByteView data) const;
  bool mustWaitForStep() const;
  void updateEvent();
  void runPlayerCommand();
  void runAfterWait();
  void rest(std::uint32_t cost);
  void finishRest();
  void changePictureAfterBlackFrame(int picture);
  void finishScript();
  void endEvent();
  void cancelMotions();

  // Choices, shops, inns, transfers and movement commands of scripts.
  base::Result<bool> eventChoice(std::uint8_t op, std::uint8_t group);
  base::Result<bool> eventShop(std::uint8_t op);
  base::Result<bool> eventInn(std::uint8_t group, base::ByteView data);
  base::Result<bool> eventTransfer(std::uint8_t op, base::ByteView data);
  base::Result<bool> eventPlayerCommand(std::uint8_t op, std::uint8_t command);
  base::Result<bool> eventActorCommand(base::ByteView data);

  // The shown message and money line, for the dialogue.
  dialogueScreen onScreen();
  std::string moneyText() const;

  // The rooms live as long as the scenario; made with it.
  std::unique_ptr<eventMachine> machine;
  std::unique_ptr<dialogue> talk;
  std::unique_ptr<screenEffects> effects;
  // The battle started last; its record of the scenario cannot outlive it.
  std::unique_ptr<Battle> battle;
  std::unique_ptr<airshipFlight> flight;
  std::unique_ptr<fieldClock> clock;
  // The player's walk on the current field; none before EnterMap and after Arrive.
  std::unique_ptr<Walk> walk;
  // The map the play entered last, which its field, walk and scripts read.
  std::shared_ptr<const kelmo::Map> terrain;

  std::array<bool, flagCount> Flags{};
  std::array<std::int16_t, variableCount> Variables{};
  bool PlayerVisible = true;
  bool Encounters = true;
  bool teleportLocked = false;
  bool exitLocked = false;
  bool reducedMenu = false;
  base::ViewPtr assets;
  base::ViewPtr recordsOf;
  std::optional<base::Result<std::shared_ptr<const std::vector<Item>>>> decodedItems;
  std::optional<base::Result<std::shared_ptr<const std::vector<FieldSpell>>>> decodedSpells;
  std::optional<base::Result<std::shared_ptr<const base::Bytes>>> decodedPlayer;
  base::Bytes saved;
  // The inventory entries of saved.
  std::unique_ptr<carriedItems> carried;
  // The vehicle bytes of saved.
  std::unique_ptr<vehicleYard> yard;
  // The member records of saved, in the order of Party.
  std::unique_ptr<partyRoster> roster;
  bool savedMapLive = false;
  std::uint8_t level = levelGround;
  int steps = 0;
  std::string walkMusic;
  buildQuirks quirks;
  bool levelUpHeal = false;
  base::Rand roll = base::NewSystemRand();
  std::unique_ptr<fieldActors> field;
  std::uint8_t contactKind = 0;
  int contactSlot = 0;
  std::uint8_t playerCommand = 0;
  std::uint8_t playerLock = 0;
  int turnCount = 0;
};

// A decoding of records, shared from then on.
template <class T>
base::Result<std::shared_ptr<const T>> shareDecoded(base::Result<T> decoded) {
  if (!decoded) return decoded.error();
  return std::make_shared<const T>(std::move(*decoded));
}

// The common start of both constructors.
std::unique_ptr<Scenario> NewScenario(Location at);
// The save image of a new game from the bytes of "DAT_RPG/PLAYER.DAT".
base::Bytes initialSave(base::ByteView definitions);

// A new game from the work's "DAT_RPG/PLAYER.DAT".
base::Result<std::unique_ptr<Scenario>> LoadNewScenario(base::ViewPtr files);
// A saved game: files is the save folder's view, name the slot's file name as found there.
base::Result<std::unique_ptr<Scenario>> LoadScenario(const base::FileView& files, const std::string& name);

}  // namespace kelmo
