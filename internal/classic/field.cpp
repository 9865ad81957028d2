/*
 * Walks the party over the field. fieldLoop loads and draws the screen, then runs an event that
 * starts on entry or hands over to walkLoop, which takes keys, moves the player and returns when
 * the screen must be loaded again. Its answer becomes placing: true puts the figures on their
 * events' cells, false leaves the moved ones where they are. Other methods handle what the player
 * meets, such as doors, vehicles, encounters and poison. Object slot 0 is the player throughout.
 */
#include <algorithm>
#include <utility>

#include "internal/classic/logic_task.h"

namespace classic {

void logicTask::fieldLoop() {
  bool placing = true;
  while (alive) {
    loadScreen(placing);
    drawAll();
    // After an event a frame passes first, so an entry event that starts again every round cannot
    // keep the loop from reaching one.
    if (!placing) frame();
    placing = startEntryEvent() ? false : walkLoop();
  }
}

bool logicTask::startEntryEvent() {
  for (int i = 1; i < field.count(); ++i) {
    const object& o = field.at(i);
    if (o.x != removed && (o.flags & entryStarts) != 0) {
      runEvent(i);
      return true;
    }
  }
  return false;
}

bool logicTask::walkLoop() {
  for (;;) {
    if (!alive) return false;
    const int begin = clock;
    if (historyRequested() && comforts.keepHistory && !history.empty()) showHistory();

    // The event that ran last is left out, or standing on it would start it again every round; a
    // step that starts forgets it.
    int below = objectBelow();
    if (below >= 1 && below != field.lastEvent()) {
      touch(below);
      return false;
    }

    const object& player = field.at(0);
    int key = input.key();
    if (key == cancelKey && State.Vehicle == OnFoot) {
      effect(confirmEffect);
      if (openMenu()) return true;
      continue;
    }
    if (key == confirmKey && player.step == 0) {
      examine();
      return false;
    }

    if (auto direction = input.direction(); direction && player.step == 0) {
      int result = field.move(0, *direction, State.Vehicle, input.Dash);
      if (result == started) {
        field.forgetLastEvent();
      } else if (result >= bumpedIdle) {
        // A bump returns bumpedIdle plus the object's index. A door that opens takes up the bump;
        // otherwise the object is touched.
        if (openDoor(result - bumpedIdle)) continue;
        touch(result - bumpedIdle);
        return false;
      } else if (result == atEdge) {
        int screen = State.Screen;
        draw(0, true);
        cross(*direction);
        if (State.Screen != screen) {
          afterCross(screen);
          return true;
        }
      }
    }

    if (wander(begin + cycleUpdates - clock) || !alive) return false;

    if (drawWalk(0, begin + cycleUpdates - clock, player.dash ? 2 : 1, false) && State.Vehicle == OnFoot &&
        arrive())
      continue;

    frame();
    while (clock - begin < cycleUpdates) frame();
  }
}

void logicTask::examine() {
  const object& player = field.at(0);
  int fx = player.x + directions[player.dir & 3].x, fy = player.y + directions[player.dir & 3].y;
  if (State.Vehicle != OnFoot) {
    board(fx, fy);
    return;
  }
  // Searched from the last slot down, so of several figures on one cell the highest slot answers.
  for (int i = field.count() - 1; i >= 1; --i) {
    const object& o = field.at(i);
    if (o.x != fx || o.y != fy || o.x == removed || o.step != 0) continue;
    if (o.event < 0) {
      board(fx, fy);
    } else if (canTurnToPlayer(i)) {
      talkFacing(i);
    } else {
      runEvent(i);
    }
    return;
  }
  if (int below = objectBelow(); below >= 1) runEvent(below);
}

void logicTask::board(int x, int y) {
  const object& player = field.at(0);
  if (State.Vehicle != OnFoot) {
    if (!landing(x, y)) return;
    for (int i = 1; i < field.count(); ++i) {
      const object& o = field.at(i);
      bool solid = o.figure < firstPiece || (o.flags & wanderMask) != 0;
      if (o.x == x && o.y == y && o.figure != invisible && solid) return;
    }
    fadeTo(1, 15);
    playSong();
    classic::Vehicle& left = State.Vehicle == OnBoat ? State.Boat : State.Airship;
    left.Screen = State.Screen;
    // The vehicle is parked on the cell the player still stands on, so this has to come before
    // putPlayer.
    left.X = player.x;
    left.Y = player.y;
    State.Vehicle = OnFoot;
    const Member* first = State.member(0);
    setPlayer(first ? first->Figure() : 0);
    field.putPlayer(point{x, y});
  } else {
    int vehicle = 0;
    for (int i = field.count() - 1; i >= 1 && vehicle == 0; --i) {
      const object& o = field.at(i);
      if (o.x == x && o.y == y && o.event < 0) vehicle = i;
    }
    if (vehicle == 0) return;
    const object& v = field.at(vehicle);
    fadeTo(1, 15);
    // A vehicle's object carries its State.Vehicle number negated as its event.
    State.Vehicle = static_cast<std::uint8_t>(-v.event);
    song(v.event == boatEvent ? State.Boat.Song : State.Airship.Song);
    field.putPlayer(point{v.x, v.y});
    setPlayer(v.figure);
  }
  redrawScreen();
  loadScreen(true);
  drawAll();
  fadeTo(15, 0);
}

bool logicTask::openDoor(int index) {
  // Figures 58 to 61 are doors of kinds 0 to 3: figure 60 needs a key whose value is 2.
  int kind = field.at(index).figure - 58;
  if (kind < 0 || kind > 3 || !hasKey(kind)) return false;
  field.openDoor(index);
  effect(doorEffect);
  draw(index, false);
  return true;
}

bool logicTask::hasKey(int kind) const {
  for (std::uint8_t id : State.Items) {
    if (id >= noItem) continue;
    const Item& item = partyRules.item(id);
    if (item.Kind() == keyKind && item.Value() == kind) return true;
  }
  return false;
}

bool logicTask::arrive() {
  // A fresh count is 16 to 31. Drawn as 16, it reaches 0 on the sixteenth step after that, which
  // may bring a battle; the next step draws again.
  field.stepTowardEncounter([this] { return random() % 16 + 16; });
  if (State.Screen >= 0 && State.Screen < encounterBytes) {
    int group = partyRules.encounters(State.Screen);
    if (group < 32 && field.encounter() == 0) {
      encounterBattle(group);
      return true;
    }
  }
  bool poisoned = false;
  for (int slot = 0; slot < partySize; ++slot) {
    Member* m = State.member(slot);
    if (m == nullptr || (m->Status() & Poisoned) == 0) continue;
    // A thirtieth of the maximum, held between 1 and 10: 240 gives 8, 20 gives 1 and 600 gives 10.
    // The poison leaves at least 1 HP.
    int damage = std::clamp(m->MaxHP() / 30, 1, 10);
    m->setWord(memberHP, std::max(m->HP() - damage, 1));
    poisoned = true;
  }
  if (poisoned) {
    showing.blink(-8, [this] { delay(20); });
  }
  return false;
}

void logicTask::checkParty() {
  int able = 0, health = 0;
  for (int slot = 0; slot < partySize; ++slot) {
    const Member* m = State.member(slot);
    if (m == nullptr) continue;
    if ((m->Status() & Paralyzed) == 0) ++able;
    health += m->HP();
  }
  if (health == 0 || able == 0) alive = false;
}

// Returns 0 for none, which is free to mean that because slot 0 is the player.
int logicTask::objectBelow() const {
  const object& player = field.at(0);
  if (player.step != 0 || State.Vehicle == OnAirship) return 0;
  for (int i = 1; i < field.count(); ++i) {
    const object& o = field.at(i);
    if (o.x == player.x && o.y == player.y && o.step == 0) return i;
  }
  return 0;
}

void logicTask::touch(int index) {
  // Noted even when the object does not start by touch, so walkLoop does not come back to it while
  // the player stands there.
  field.eventRan(index);
  if ((field.at(index).flags & touchStarts) != 0) runEvent(index);
}

void fieldRoom::openDoor(int index) {
  object& o = objects[static_cast<std::size_t>(index)];
  // Parked vehicles have a negative event and so no event data to write to.
  if (o.event >= 0 && o.event < static_cast<int>(events->events.size())) {
    // Written into the bank's event data, so the door stays open while the bank stays loaded.
    events->data[events->events[static_cast<size_t>(o.event)].pages[0] + 7] = invisible;
  }
  o.figure = invisible;
}

}  // namespace classic
