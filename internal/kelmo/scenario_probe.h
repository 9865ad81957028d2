#pragma once

// Test helper: the rooms of a scenario that the player never reaches. Tests include the headers of the
// rooms they reach through it.

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "internal/kelmo/probe_call.h"
#include "internal/kelmo/scenario.h"

namespace kelmo {

struct scenarioProbe {
  static eventMachine& machine(Scenario& s) { return *s.machine; }
  // A script that shows one empty message runs on the scenario.
  static void busy(Scenario& s);
  static screenEffects& effects(Scenario& s) { return *s.effects; }
  static const dialogue& talk(const Scenario& s) { return *s.talk; }
  static std::string moneyText(const Scenario& s) { return s.moneyText(); }
  static bool mustWaitForStep(const Scenario& s) { return s.mustWaitForStep(); }
  static base::Result<bool> eventCondition(const Scenario& s, base::ByteView data) {
    return s.eventCondition(data);
  }
  static base::Result<bool> eventTransfer(Scenario& s, std::uint8_t op, base::ByteView data) {
    return s.eventTransfer(op, data);
  }
  static void rest(Scenario& s, std::uint32_t cost) { s.rest(cost); }
  static const airshipFlight& flight(const Scenario& s) { return *s.flight; }
  static fieldClock& clock(Scenario& s) { return *s.clock; }
  // The field clock's frame count, for tests that do not compile the clock.
  static int frame(const Scenario& s);
  static Walk* walk(Scenario& s) { return s.walk.get(); }
  // The field's figures below their rules: who stands where, how a figure leaves a tile, and the map under
  // the records.
  static void putOccupant(Scenario& s, int level, Point p, int slot);
  static void clearBothLevels(Scenario& s, bool on);
  static void replaceTerrain(Scenario& s, Map terrain);
  // The map the play keeps, changeable under a running play; and a map kept without entering it, as a
  // transfer leaves the map it came from.
  static Map& terrain(Scenario& s) { return const_cast<Map&>(*s.terrain); }
  static void holdMap(Scenario& s, Map terrain) { s.terrain = std::make_shared<Map>(std::move(terrain)); }
  // The party's room: member records and the party as fighters.
  static std::span<std::uint8_t> memberRecord(Scenario& s, int n);
  static std::span<const std::uint8_t> memberRecord(const Scenario& s, int n);
  static base::Result<std::vector<Fighter>> loadParty(const Scenario& s, base::ByteView players);
  static void refreshPoison(Scenario& s);
  static void restoreMembers(Scenario& s, int member);
  static void storeFighter(Scenario& s, const Fighter& f);
  static void storeAfterBattle(Scenario& s, const Fighter& f);
  // Records the caller decoded from files, kept as the scenario's own decoding of them, for callers that
  // make many scenarios over the same files.
  static void holdRecords(Scenario& s, base::ViewPtr files, std::shared_ptr<const std::vector<Item>> items,
                          std::shared_ptr<const std::vector<FieldSpell>> spells) {
    s.recordsOf = std::move(files);
    s.decodedItems = std::move(items);
    s.decodedSpells = std::move(spells);
  }

  // The scenario's own state, by reference, for tests that set up or check it directly.
  template <bool constant>
  struct state {
    template <class T>
    using ref = std::conditional_t<constant, const T&, T&>;
    ref<Scenario> self;
    ref<std::array<bool, flagCount>> Flags;
    ref<std::array<std::int16_t, variableCount>> Variables;
    ref<bool> PlayerVisible;
    ref<bool> Encounters;
    ref<bool> teleportLocked;
    ref<bool> exitLocked;
    ref<bool> reducedMenu;
    ref<base::ViewPtr> assets;
    ref<base::Bytes> saved;
    ref<bool> savedMapLive;
    ref<std::uint8_t> level;
    ref<int> steps;
    ref<std::string> walkMusic;
    ref<buildQuirks> quirks;
    ref<bool> levelUpHeal;
    ref<base::Rand> roll;
    ref<std::unique_ptr<fieldActors>> field;
    ref<std::uint8_t> contactKind;
    ref<int> contactSlot;
    ref<std::uint8_t> playerCommand;
    ref<std::uint8_t> playerLock;
    ref<int> turnCount;

    // The carried items' room.
    bool changeItem(int id, bool add) const { return self.carried->change(id, add); }
    int itemQuantity(int id) const { return self.carried->quantity(id); }
    // The vehicles' room.
    std::uint8_t vehicle() const { return self.yard->riding(); }
    // The party's room.
    decltype(auto) memberRecord(int n) const { return scenarioProbe::memberRecord(self, n); }
    base::Result<std::vector<Fighter>> loadParty(base::ByteView players) const {
      return scenarioProbe::loadParty(self, players);
    }
    void refreshPoison() const { scenarioProbe::refreshPoison(self); }
    void restoreMembers(int member) const { scenarioProbe::restoreMembers(self, member); }
    void storeFighter(const Fighter& f) const { scenarioProbe::storeFighter(self, f); }
    void storeAfterBattle(const Fighter& f) const { scenarioProbe::storeAfterBattle(self, f); }
    KELMO_PROBE_CALL(actorFrame)
    KELMO_PROBE_CALL(actorPixels)
    KELMO_PROBE_CALL(actorsAt)
    KELMO_PROBE_CALL(applyFieldSpell)
    KELMO_PROBE_CALL(blockingActor)
    KELMO_PROBE_CALL(canBoard)
    KELMO_PROBE_CALL(commandActor)
    KELMO_PROBE_CALL(commandPlayer)
    KELMO_PROBE_CALL(continueAfterEncounter)
    KELMO_PROBE_CALL(ensureField)
    KELMO_PROBE_CALL(equipmentCommand)
    KELMO_PROBE_CALL(eraseActor)
    KELMO_PROBE_CALL(hasSave)
    KELMO_PROBE_CALL(learnedSpells)
    KELMO_PROBE_CALL(memberCommand)
    KELMO_PROBE_CALL(parkedVehicles)
    KELMO_PROBE_CALL(placeActor)
    KELMO_PROBE_CALL(raiseExperience)
    KELMO_PROBE_CALL(random)
    KELMO_PROBE_CALL(record)
    KELMO_PROBE_CALL(refreshActors)
    KELMO_PROBE_CALL(removeTeleportDestination)
    KELMO_PROBE_CALL(restoreAfterScript)
    KELMO_PROBE_CALL(restoreFieldState)
    KELMO_PROBE_CALL(setTeleportDestination)
    KELMO_PROBE_CALL(spellCommand)
    KELMO_PROBE_CALL(startEvent)
    KELMO_PROBE_CALL(swapActors)
    KELMO_PROBE_CALL(takeEventItem)
    KELMO_PROBE_CALL(tickActor)
    KELMO_PROBE_CALL(withdrawActor)
  };
  template <class S>
  static state<std::is_const_v<S>> of(S& s) {
    return {s,
            s.Flags,
            s.Variables,
            s.PlayerVisible,
            s.Encounters,
            s.teleportLocked,
            s.exitLocked,
            s.reducedMenu,
            s.assets,
            s.saved,
            s.savedMapLive,
            s.level,
            s.steps,
            s.walkMusic,
            s.quirks,
            s.levelUpHeal,
            s.roll,
            s.field,
            s.contactKind,
            s.contactSlot,
            s.playerCommand,
            s.playerLock,
            s.turnCount};
  }
};

inline scenarioProbe::state<false> inside(Scenario& s) { return scenarioProbe::of(s); }
inline scenarioProbe::state<true> inside(const Scenario& s) { return scenarioProbe::of(s); }

}  // namespace kelmo
