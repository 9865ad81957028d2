#pragma once

// Test helper: a play's state, which only the task's own methods touch, by reference for tests that set
// up or check it directly.

#include <type_traits>

#include "internal/classic/logic_task.h"

namespace classic {

struct taskProbe {
  template <bool constant>
  struct state {
    template <class T>
    using ref = std::conditional_t<constant, const std::remove_reference_t<T>&, std::remove_reference_t<T>&>;
    ref<decltype(logicTask::State)> State;
    ref<decltype(logicTask::data)> data;
    ref<decltype(partyRoom::tables)> tables;
    ref<decltype(fieldRoom::tileSet)> tiles;
    ref<decltype(fieldRoom::sprites)> sprites;
    ref<decltype(fieldRoom::poseSheets)> poseSheets;
    ref<decltype(menuRoom::lastItem)> lastItem;
    ref<decltype(logicTask::saves)> saves;
    ref<decltype(logicTask::titled)> titled;
    ref<decltype(screenRoom::hidden)> blank;
    ref<decltype(fieldRoom::returned)> warped;
    ref<decltype(logicTask::problem)> problem;
    ref<decltype(battleRoom::wiped)> wiped;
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
    ref<decltype(logicTask::alive)> alive;
    ref<decltype(logicTask::clock)> clock;
    ref<decltype(logicTask::debt)> debt;
    ref<decltype(logicTask::input)> input;
    ref<decltype(logicTask::sounds)> sounds;
    ref<decltype(screenRoom::fadeLevel)> fade;
    ref<decltype(screenRoom::shakeBy)> shake;
    ref<decltype(screenRoom::covered)> fieldCovered;
    ref<decltype(historyRoom::state)> historyState;
    ref<decltype(logicTask::traced)> traced;
    ref<decltype(logicTask::tracing)> tracing;
    ref<decltype(turningRoom::workHash)> workHash;
    ref<decltype(turningRoom::workHashed)> workHashed;
    ref<decltype(turningRoom::noTurnTable)> noTurnTable;
    ref<decltype(turningRoom::noFigureSet)> noFigureSet;
    ref<decltype(turningRoom::turnLooks)> turnLooks;
    ref<decltype(turningRoom::turnTrace)> turnTrace;
    ref<decltype(turningRoom::turnTraced)> turnTraced;
    ref<decltype(turningRoom::held)> held;
    ref<decltype(screenRoom::scrolled)> scroll;
    ref<decltype(windowRoom::windows)> windows;
    ref<decltype(windowRoom::messageWindow)> message;
    ref<decltype(battleRoom::current)> fight;
    ref<decltype(screenRoom::current)> sliding;
    ref<decltype(logicTask::randomSource)> randomSource;
    ref<decltype(logicTask::comforts)> comforts;
    ref<decltype(logicTask::failure)> failure;
    ref<decltype(menuRoom::menuHelpWindow)> menuHelpWindow;
    ref<decltype(menuRoom::panel)> panel;
    ref<decltype(logicTask::scratch)> scratch;
  };
  template <class T>
  static state<std::is_const_v<T>> of(T& t) {
    return {t.State,
            t.data,
            t.partyRules.tables,
            t.field.tileSet,
            t.field.sprites,
            t.field.poseSheets,
            t.menus.lastItem,
            t.saves,
            t.titled,
            t.showing.hidden,
            t.field.returned,
            t.problem,
            t.battling.wiped,
            t.field.bankNumber,
            t.field.map,
            t.field.events,
            t.field.buffer,
            t.field.shown,
            t.field.objects,
            t.field.onScreen,
            t.field.lastRun,
            t.field.steps,
            t.field.wandered,
            t.alive,
            t.clock,
            t.debt,
            t.input,
            t.sounds,
            t.showing.fadeLevel,
            t.showing.shakeBy,
            t.showing.covered,
            t.history.state,
            t.traced,
            t.tracing,
            t.turning.workHash,
            t.turning.workHashed,
            t.turning.noTurnTable,
            t.turning.noFigureSet,
            t.turning.turnLooks,
            t.turning.turnTrace,
            t.turning.turnTraced,
            t.turning.held,
            t.showing.scrolled,
            t.windowing.windows,
            t.windowing.messageWindow,
            t.battling.current,
            t.showing.current,
            t.randomSource,
            t.comforts,
            t.failure,
            t.menus.menuHelpWindow,
            t.menus.panel,
            t.scratch};
  }
};

inline taskProbe::state<false> inside(logicTask& t) { return taskProbe::of(t); }
inline taskProbe::state<true> inside(const logicTask& t) { return taskProbe::of(t); }

}  // namespace classic
