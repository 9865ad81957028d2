/*
 * Lets tests reach into a logicTask without adding accessors to it. A test calls inside(task),
 * which goes to taskProbe::of and returns a bundle of references to the task's fields and those of
 * its rooms, together with forwarders to its methods. Nothing is copied, so a write through the
 * bundle changes the task at once, and the bundle must not outlive it. A const task gives a bundle
 * of const references. The names of private members are used only within taskProbe, so that is the
 * one type that needs access to them.
 */
#pragma once

// Test helper: a play's state, which only the task's own methods touch, by reference and room for tests
// that set up or check it directly.

#include <type_traits>
#include <utility>

#include "internal/classic/logic_task.h"

// A forwarder to the task's private method name.
#define CLASSIC_PROBE_CALL(name)             \
  template <class... A>                      \
  decltype(auto) name(A&&... a) const {      \
    return self.name(std::forward<A>(a)...); \
  }

namespace classic {

// A new field needs two entries, its declaration in state and its initializer in of, at the same
// place in both orders. A new method needs just one CLASSIC_PROBE_CALL line. Renaming a member in
// the task or a room breaks the build here, while tests can keep using the probe's name.
struct taskProbe {
  // With constant true, the references and self are const; with false, tests may write through
  // them. The struct must stay an aggregate, because of() fills it with designated initializers,
  // and a constructor of its own would rule them out.
  template <bool constant>
  struct state {
    // The reference is stripped first because const added to a reference type has no effect: for a
    // member declared as T&, the result would still be writable. The const reaches just the member
    // itself. For a pointer or smart pointer it protects the pointer, not what it points to.
    template <class T>
    using ref = std::conditional_t<constant, const std::remove_reference_t<T>&, std::remove_reference_t<T>&>;
    using task = std::conditional_t<constant, const logicTask, logicTask>;

    // The types come from decltype on the room's members, which needs no object and follows a
    // change of type by itself. Several names differ from the room's own: warped is returned, bank
    // is bankNumber, terrain is map, level is events, count is onScreen, lastEvent is lastRun and
    // encounter is steps.
    struct fieldState {
      ref<decltype(fieldRoom::tileSet)> tiles;
      ref<decltype(fieldRoom::sprites)> sprites;
      ref<decltype(fieldRoom::poseSheets)> poseSheets;
      ref<decltype(fieldRoom::returned)> warped;
      ref<decltype(fieldRoom::bankNumber)> bank;
      ref<decltype(fieldRoom::map)> terrain;
      ref<decltype(fieldRoom::events)> level;
      ref<decltype(fieldRoom::buffer)> buffer;
      ref<decltype(fieldRoom::shown)> shown;
      ref<decltype(fieldRoom::objects)> objects;
      ref<decltype(fieldRoom::onScreen)> count;
      ref<decltype(fieldRoom::lastRun)> lastEvent;
      ref<decltype(fieldRoom::steps)> encounter;
      ref<decltype(fieldRoom::wandered)> wandered;
    };
    // The names differ from the room's throughout: blank is hidden, fade is fadeLevel, shake is
    // shakeBy, fieldCovered is covered, scroll is scrolled and sliding is current.
    struct screenState {
      ref<decltype(screenRoom::hidden)> blank;
      ref<decltype(screenRoom::fadeLevel)> fade;
      ref<decltype(screenRoom::shakeBy)> shake;
      ref<decltype(screenRoom::covered)> fieldCovered;
      ref<decltype(screenRoom::scrolled)> scroll;
      ref<decltype(screenRoom::current)> sliding;
    };
    // Here message stands for messageWindow.
    struct windowState {
      ref<decltype(windowRoom::windows)> windows;
      ref<decltype(windowRoom::messageWindow)> message;
    };
    struct menuState {
      ref<decltype(menuRoom::lastItem)> lastItem;
      ref<decltype(menuRoom::menuHelpWindow)> menuHelpWindow;
      ref<decltype(menuRoom::panel)> panel;
    };
    // Here fight stands for the room's current, a name that screenRoom uses too; the probe calls
    // that one sliding.
    struct battleState {
      ref<decltype(battleRoom::current)> fight;
      ref<decltype(battleRoom::wiped)> wiped;
    };
    struct partyState {
      ref<decltype(partyRoom::tables)> tables;
    };
    // These names match the room's own, as they do in menuState, partyState and historyState.
    struct turningState {
      ref<decltype(turningRoom::workHash)> workHash;
      ref<decltype(turningRoom::workHashed)> workHashed;
      ref<decltype(turningRoom::noTurnTable)> noTurnTable;
      ref<decltype(turningRoom::noFigureSet)> noFigureSet;
      ref<decltype(turningRoom::turnLooks)> turnLooks;
      ref<decltype(turningRoom::turnTrace)> turnTrace;
      ref<decltype(turningRoom::turnTraced)> turnTraced;
      ref<decltype(turningRoom::held)> held;
    };
    struct historyState {
      ref<decltype(historyRoom::state)> state;
    };

    // The forwarders call through this reference. They are const themselves, but that does not
    // make the task const, so a probe kept in a const variable can still call methods that change
    // the task. When the task itself is const, calling a forwarder to a non-const method does not
    // compile; one that is not called does no harm. Arguments are deduced, so a braced list has to
    // be given as a named type.
    task& self;
    // The task's own state.
    ref<decltype(logicTask::State)> State;
    // Used as a pointer by the task, so even the const probe does not make the files behind it
    // const.
    ref<decltype(logicTask::data)> data;
    ref<decltype(logicTask::saves)> saves;
    ref<decltype(logicTask::titled)> titled;
    ref<decltype(logicTask::problem)> problem;
    ref<decltype(logicTask::alive)> alive;
    ref<decltype(logicTask::clock)> clock;
    ref<decltype(logicTask::debt)> debt;
    ref<decltype(logicTask::input)> input;
    ref<decltype(logicTask::sounds)> sounds;
    ref<decltype(logicTask::traced)> traced;
    ref<decltype(logicTask::tracing)> tracing;
    ref<decltype(logicTask::randomSource)> randomSource;
    // titleMenu reads previewSaves from here to place its slot list, at 14 when it is set and at
    // 32 otherwise, so a test sets it before the call.
    ref<decltype(logicTask::comforts)> comforts;
    ref<decltype(logicTask::failure)> failure;
    ref<decltype(logicTask::scratch)> scratch;
    // Its rooms.
    fieldState field;
    // From here on the members carry the same names as the task's rooms, so a path in a test reads
    // like the one in the task up to the last name.
    screenState showing;
    windowState windowing;
    menuState menus;
    battleState battling;
    partyState partyRules;
    turningState turning;
    historyState history;

    // The task's inner steps.
    CLASSIC_PROBE_CALL(abilityRows)
    CLASSIC_PROBE_CALL(afterCross)
    CLASSIC_PROBE_CALL(animation)
    CLASSIC_PROBE_CALL(anyoneLeft)
    CLASSIC_PROBE_CALL(applySpell)
    CLASSIC_PROBE_CALL(arrangeTurns)
    CLASSIC_PROBE_CALL(arrival)
    CLASSIC_PROBE_CALL(arrive)
    CLASSIC_PROBE_CALL(askCommand)
    CLASSIC_PROBE_CALL(askEvent)
    CLASSIC_PROBE_CALL(askRetry)
    CLASSIC_PROBE_CALL(askWearer)
    CLASSIC_PROBE_CALL(attackOrDamage)
    CLASSIC_PROBE_CALL(bareAbility)
    CLASSIC_PROBE_CALL(battleItem)
    CLASSIC_PROBE_CALL(battleSpell)
    CLASSIC_PROBE_CALL(blink)
    CLASSIC_PROBE_CALL(blocked)
    CLASSIC_PROBE_CALL(board)
    CLASSIC_PROBE_CALL(buy)
    CLASSIC_PROBE_CALL(canCast)
    CLASSIC_PROBE_CALL(canTurnToPlayer)
    CLASSIC_PROBE_CALL(cast)
    CLASSIC_PROBE_CALL(changeParty)
    CLASSIC_PROBE_CALL(characterSet)
    CLASSIC_PROBE_CALL(checkParty)
    CLASSIC_PROBE_CALL(chooseAction)
    CLASSIC_PROBE_CALL(chooseCommands)
    CLASSIC_PROBE_CALL(chooseEnemyAction)
    CLASSIC_PROBE_CALL(chooseFromStock)
    CLASSIC_PROBE_CALL(chooseItem)
    CLASSIC_PROBE_CALL(chooseMemberAction)
    CLASSIC_PROBE_CALL(closeMenuMessage)
    CLASSIC_PROBE_CALL(closePreview)
    CLASSIC_PROBE_CALL(comfortBuying)
    CLASSIC_PROBE_CALL(comfortSelling)
    CLASSIC_PROBE_CALL(command)
    CLASSIC_PROBE_CALL(compareGear)
    CLASSIC_PROBE_CALL(composeSlide)
    CLASSIC_PROBE_CALL(composed)
    CLASSIC_PROBE_CALL(consume)
    CLASSIC_PROBE_CALL(copyScreen)
    CLASSIC_PROBE_CALL(cross)
    CLASSIC_PROBE_CALL(damageReport)
    CLASSIC_PROBE_CALL(delayUpdates)
    CLASSIC_PROBE_CALL(directObject)
    CLASSIC_PROBE_CALL(directPlayer)
    CLASSIC_PROBE_CALL(directional)
    CLASSIC_PROBE_CALL(discard)
    CLASSIC_PROBE_CALL(draw)
    CLASSIC_PROBE_CALL(drawAll)
    CLASSIC_PROBE_CALL(drawEnemies)
    CLASSIC_PROBE_CALL(drawField)
    CLASSIC_PROBE_CALL(drawGround)
    CLASSIC_PROBE_CALL(drawObject)
    CLASSIC_PROBE_CALL(drawTerrain)
    CLASSIC_PROBE_CALL(drawWalk)
    CLASSIC_PROBE_CALL(endMenuHelp)
    CLASSIC_PROBE_CALL(endRound)
    CLASSIC_PROBE_CALL(endTurnHold)
    CLASSIC_PROBE_CALL(enemyChoice)
    CLASSIC_PROBE_CALL(erase)
    CLASSIC_PROBE_CALL(examine)
    CLASSIC_PROBE_CALL(expireTurnHold)
    CLASSIC_PROBE_CALL(facesNow)
    CLASSIC_PROBE_CALL(fallen)
    CLASSIC_PROBE_CALL(fightRounds)
    CLASSIC_PROBE_CALL(findWindow)
    CLASSIC_PROBE_CALL(fitComparison)
    CLASSIC_PROBE_CALL(free)
    CLASSIC_PROBE_CALL(gearAbility)
    CLASSIC_PROBE_CALL(gearText)
    CLASSIC_PROBE_CALL(gearValue)
    CLASSIC_PROBE_CALL(has)
    CLASSIC_PROBE_CALL(hasKey)
    CLASSIC_PROBE_CALL(helpWindow)
    CLASSIC_PROBE_CALL(hiddenTarget)
    CLASSIC_PROBE_CALL(historyRequested)
    CLASSIC_PROBE_CALL(historyText)
    CLASSIC_PROBE_CALL(holdOf)
    CLASSIC_PROBE_CALL(holding)
    CLASSIC_PROBE_CALL(hurt)
    CLASSIC_PROBE_CALL(insideWorld)
    CLASSIC_PROBE_CALL(itemEffect)
    CLASSIC_PROBE_CALL(itemHelper)
    CLASSIC_PROBE_CALL(jump)
    CLASSIC_PROBE_CALL(keepsAuto)
    CLASSIC_PROBE_CALL(keptFromTurning)
    CLASSIC_PROBE_CALL(knockedOut)
    CLASSIC_PROBE_CALL(landing)
    CLASSIC_PROBE_CALL(layoutFor)
    CLASSIC_PROBE_CALL(layoutOf)
    CLASSIC_PROBE_CALL(listEnemies)
    CLASSIC_PROBE_CALL(listed)
    CLASSIC_PROBE_CALL(loadBank)
    CLASSIC_PROBE_CALL(loadPlayer)
    CLASSIC_PROBE_CALL(loadScreen)
    CLASSIC_PROBE_CALL(madeToTurn)
    CLASSIC_PROBE_CALL(menuMessage)
    CLASSIC_PROBE_CALL(move)
    CLASSIC_PROBE_CALL(nameOf)
    CLASSIC_PROBE_CALL(objectBelow)
    CLASSIC_PROBE_CALL(offerEquip)
    CLASSIC_PROBE_CALL(offeredChange)
    CLASSIC_PROBE_CALL(onSide)
    CLASSIC_PROBE_CALL(openDoor)
    CLASSIC_PROBE_CALL(operator=)
    CLASSIC_PROBE_CALL(opponent)
    CLASSIC_PROBE_CALL(opponents)
    CLASSIC_PROBE_CALL(othersVisible)
    CLASSIC_PROBE_CALL(owned)
    CLASSIC_PROBE_CALL(partyBox)
    CLASSIC_PROBE_CALL(partyWindow)
    CLASSIC_PROBE_CALL(passable)
    CLASSIC_PROBE_CALL(pickAlly)
    CLASSIC_PROBE_CALL(pickBattleItem)
    CLASSIC_PROBE_CALL(pickBattleSpell)
    CLASSIC_PROBE_CALL(pickSlot)
    CLASSIC_PROBE_CALL(pickSpell)
    CLASSIC_PROBE_CALL(pickStock)
    CLASSIC_PROBE_CALL(pickWearer)
    CLASSIC_PROBE_CALL(placeBuying)
    CLASSIC_PROBE_CALL(placePicture)
    CLASSIC_PROBE_CALL(playerFigure)
    CLASSIC_PROBE_CALL(previewSave)
    CLASSIC_PROBE_CALL(printCharacter)
    CLASSIC_PROBE_CALL(putAbilities)
    CLASSIC_PROBE_CALL(putBare)
    CLASSIC_PROBE_CALL(putMember)
    CLASSIC_PROBE_CALL(putVitals)
    CLASSIC_PROBE_CALL(raise)
    CLASSIC_PROBE_CALL(redrawCells)
    CLASSIC_PROBE_CALL(redrawScreen)
    CLASSIC_PROBE_CALL(rememberPage)
    CLASSIC_PROBE_CALL(reorder)
    CLASSIC_PROBE_CALL(returnToPoint)
    CLASSIC_PROBE_CALL(richest)
    CLASSIC_PROBE_CALL(savePositions)
    CLASSIC_PROBE_CALL(screenCommand)
    CLASSIC_PROBE_CALL(selectMember)
    CLASSIC_PROBE_CALL(sell)
    CLASSIC_PROBE_CALL(setPlayer)
    CLASSIC_PROBE_CALL(setTone)
    CLASSIC_PROBE_CALL(sheet)
    CLASSIC_PROBE_CALL(showComparison)
    CLASSIC_PROBE_CALL(showGearOrHelp)
    CLASSIC_PROBE_CALL(showGearTable)
    CLASSIC_PROBE_CALL(showGold)
    CLASSIC_PROBE_CALL(showLines)
    CLASSIC_PROBE_CALL(showObjects)
    CLASSIC_PROBE_CALL(showOwned)
    CLASSIC_PROBE_CALL(showTile)
    CLASSIC_PROBE_CALL(spellEffect)
    CLASSIC_PROBE_CALL(spellEntry)
    CLASSIC_PROBE_CALL(spellFlash)
    CLASSIC_PROBE_CALL(spellHelper)
    CLASSIC_PROBE_CALL(standing)
    CLASSIC_PROBE_CALL(standingSheet)
    CLASSIC_PROBE_CALL(startEntryEvent)
    CLASSIC_PROBE_CALL(startHistory)
    CLASSIC_PROBE_CALL(statusLayout)
    CLASSIC_PROBE_CALL(statusOf)
    CLASSIC_PROBE_CALL(stockEntry)
    CLASSIC_PROBE_CALL(strike)
    CLASSIC_PROBE_CALL(strikeAction)
    CLASSIC_PROBE_CALL(stroll)
    CLASSIC_PROBE_CALL(suffering)
    CLASSIC_PROBE_CALL(survive)
    CLASSIC_PROBE_CALL(takeTurn)
    CLASSIC_PROBE_CALL(talkFacing)
    CLASSIC_PROBE_CALL(targetFits)
    CLASSIC_PROBE_CALL(teleport)
    CLASSIC_PROBE_CALL(tileAt)
    CLASSIC_PROBE_CALL(tileClass)
    CLASSIC_PROBE_CALL(toneColours)
    CLASSIC_PROBE_CALL(touch)
    CLASSIC_PROBE_CALL(turnHeld)
    CLASSIC_PROBE_CALL(turnLooksTheSame)
    CLASSIC_PROBE_CALL(useItem)
    CLASSIC_PROBE_CALL(vanish)
    CLASSIC_PROBE_CALL(victory)
    CLASSIC_PROBE_CALL(waitMessagePress)
    CLASSIC_PROBE_CALL(waitPressOrHistory)
    CLASSIC_PROBE_CALL(waitPressOrLook)
    CLASSIC_PROBE_CALL(waitsByItself)
    CLASSIC_PROBE_CALL(walkLoop)
    CLASSIC_PROBE_CALL(walkable)
    CLASSIC_PROBE_CALL(walkerFaces)
    CLASSIC_PROBE_CALL(wander)
    CLASSIC_PROBE_CALL(weakest)
    CLASSIC_PROBE_CALL(wear)
    CLASSIC_PROBE_CALL(wearChange)
    CLASSIC_PROBE_CALL(windowAt)
    CLASSIC_PROBE_CALL(wipe)
  };
  // T is deduced with its const, so a const logicTask selects state<true> and a plain one
  // state<false>. One body serves both, which keeps the two lists of fields from drifting apart.
  template <class T>
  static state<std::is_const_v<T>> of(T& t) {
    // Designated initializers must follow the order of declaration, and a reference left out does
    // not compile, so a field added to one of the structs cannot be forgotten here. The names on
    // the left are the probe's and those on the right the task's, which makes this the place to
    // look up a renamed field.
    return {.self = t,
            .State = t.State,
            .data = t.data,
            .saves = t.saves,
            .titled = t.titled,
            .problem = t.problem,
            .alive = t.alive,
            .clock = t.clock,
            .debt = t.debt,
            .input = t.input,
            .sounds = t.sounds,
            .traced = t.traced,
            .tracing = t.tracing,
            .randomSource = t.randomSource,
            .comforts = t.comforts,
            .failure = t.failure,
            .scratch = t.scratch,
            .field = {.tiles = t.field.tileSet,
                      .sprites = t.field.sprites,
                      .poseSheets = t.field.poseSheets,
                      .warped = t.field.returned,
                      .bank = t.field.bankNumber,
                      .terrain = t.field.map,
                      .level = t.field.events,
                      .buffer = t.field.buffer,
                      .shown = t.field.shown,
                      .objects = t.field.objects,
                      .count = t.field.onScreen,
                      .lastEvent = t.field.lastRun,
                      .encounter = t.field.steps,
                      .wandered = t.field.wandered},
            .showing = {.blank = t.showing.hidden,
                        .fade = t.showing.fadeLevel,
                        .shake = t.showing.shakeBy,
                        .fieldCovered = t.showing.covered,
                        .scroll = t.showing.scrolled,
                        .sliding = t.showing.current},
            .windowing = {.windows = t.windowing.windows, .message = t.windowing.messageWindow},
            .menus = {.lastItem = t.menus.lastItem,
                      .menuHelpWindow = t.menus.menuHelpWindow,
                      .panel = t.menus.panel},
            .battling = {.fight = t.battling.current, .wiped = t.battling.wiped},
            .partyRules = {.tables = t.partyRules.tables},
            .turning = {.workHash = t.turning.workHash,
                        .workHashed = t.turning.workHashed,
                        .noTurnTable = t.turning.noTurnTable,
                        .noFigureSet = t.turning.noFigureSet,
                        .turnLooks = t.turning.turnLooks,
                        .turnTrace = t.turning.turnTrace,
                        .turnTraced = t.turning.turnTraced,
                        .held = t.turning.held},
            .history = {.state = t.history.state}};
  }
};

// Writes through this one skip the checks of the State methods: a test can set Gold to a value
// that addGold would clamp.
inline taskProbe::state<false> inside(logicTask& t) { return taskProbe::of(t); }
// Chosen for a task held by const reference; it lets a test look at fields and call const methods,
// and an assignment to a field fails to compile.
inline taskProbe::state<true> inside(const logicTask& t) { return taskProbe::of(t); }

}  // namespace classic
