/*
 * Keeps one bank of terrain and events in memory, turns one of its screens into a tile buffer and
 * a table of objects, and takes the player from screen to screen. The fieldRoom methods share
 * bankNumber, map, events, buffer and objects; the logicTask methods supply State and the work's
 * bytes. A bank has to be loaded before copyScreen can index it, and loadScreen starts from that
 * copy. savePositions writes positions back into the events, where a later loadScreen that places
 * figures finds them.
 */
#include <utility>

#include "internal/classic/field_room.h"
#include "internal/classic/logic_task.h"

namespace classic {

sheetPtr fieldRoom::loadedSheet(std::string_view name) const {
  auto it = sprites.find(name);
  return it != sprites.end() && it->second && !it->second->empty() ? it->second : nullptr;
}

void fieldRoom::clearObjects(int first) {
  for (int i = first; i < objectCount; ++i) {
    objects[static_cast<std::size_t>(i)] = object{};
    objects[static_cast<std::size_t>(i)].x = removed;
  }
}

// Takes the position by value, because standAlone passes the player's own coordinates and the
// reset would otherwise wipe them first.
void fieldRoom::freshPlayer(point at) {
  object& player = objects[0];
  player = object{};
  player.x = at.x;
  player.y = at.y;
  player.dir = South;
}

void fieldRoom::remove(int index) {
  object& o = objects[static_cast<std::size_t>(index)];
  o.x = removed;
  o.view = classic::view{};
}

void fieldRoom::start(std::shared_ptr<const Tiles> tiles, point start) {
  tileSet = std::move(tiles);
  freshPlayer(start);
  for (std::size_t i = 1; i < objectCount; ++i) objects[i].x = removed;
}

void fieldRoom::standAlone() {
  freshPlayer(point{objects[0].x, objects[0].y});
  clearObjects(1);
  onScreen = 1;
}

// Both parts are read into locals before either pointer is replaced, so a failed read leaves the
// old map and events.
base::Status fieldRoom::loadBank(const base::FileView& work, int bank) {
  bankNumber = bank;
  BASE_ASSIGN_OR_RETURN(auto terrain, LoadMap(work, bank));
  BASE_ASSIGN_OR_RETURN(auto level, loadLevel(work, bank));
  map = std::make_shared<const classic::Map>(std::move(terrain));
  events = std::make_shared<classic::level>(std::move(level));
  return base::Ok();
}

// Leaves the old bank's events in place; cross calls loadEvents once the landing tile has proved
// passable.
base::Status fieldRoom::loadTerrain(const base::FileView& work, int bank) {
  bankNumber = bank;
  BASE_ASSIGN_OR_RETURN(auto terrain, LoadMap(work, bank));
  map = std::make_shared<const classic::Map>(std::move(terrain));
  return base::Ok();
}

base::Status fieldRoom::loadEvents(const base::FileView& work) {
  BASE_ASSIGN_OR_RETURN(auto level, loadLevel(work, bankNumber));
  events = std::make_shared<classic::level>(std::move(level));
  return base::Ok();
}

void fieldRoom::restoreBank(keptBank k) {
  bankNumber = k.bank;
  buffer = k.buffer;
  map = std::move(k.map);
  events = std::move(k.events);
}

void fieldRoom::copyScreen(int screen) { buffer = map->Screens[static_cast<size_t>(screenInMap(screen))]; }

void fieldRoom::restoreCell(std::size_t c, int screen) {
  buffer[c] = map->Screens[static_cast<size_t>(screenInMap(screen))][c];
}

// With placing, event figures go to the cell named in their event; without it they stay where they
// are and take the figure and flags of the page that now applies.
void fieldRoom::loadScreen(const classic::State& state, bool placing) {
  for (std::size_t i = 1; i < objectCount; ++i) objects[i].figure = 255;
  copyScreen(state.Screen);
  const classic::level& lv = *events;
  int slot = 1;
  for (std::size_t e = 0; e < lv.events.size() && slot < objectCount; ++e) {
    if (lv.screen(e) != state.Screen) continue;
    auto headers = lv.headers(e);
    const pageHeader& page = headers[static_cast<size_t>(selectPage(headers, state))];
    std::uint8_t figure = page[5], movement = page[6], start = page[7];
    // The cell comes from the first page whichever page was selected; that is the byte
    // savePositions writes.
    std::uint8_t cell = headers[0][2];
    object& o = objects[static_cast<std::size_t>(slot)];
    o.event = static_cast<int>(e);
    if (figure < firstPiece || figure > lastPiece || movement != 0) {
      o.figure = figure;
      if (placing) place(o, cell % ScreenColumns, cell / ScreenColumns);
    } else if (placing || o.x != removed) {
      // A removed piece does not get here unless placing, so its slot keeps figure 255 and the
      // map's own tile shows.
      place(o, cell % ScreenColumns, cell / ScreenColumns);
      o.figure = invisible;
      // Cells past the screen come from the work's bytes as they are; they have no tile to show.
      if (cell < screenTiles) {
        buffer[cell] = pieces[static_cast<size_t>(figure - firstPiece)];
        show(cell);
      }
    }
    // Movement 1 with start 0 gives 1, and movement 0 with start 3 gives 24.
    o.flags = static_cast<std::uint8_t>(movement + 8 * start);
    ++slot;
  }
  struct parked {
    const Vehicle& vehicle;
    int event;
    std::uint8_t way;
  };
  // The ridden vehicle gets no slot, so on the boat a parked airship takes the slot the boat would
  // have had.
  for (const parked& p :
       {parked{state.Boat, boatEvent, OnBoat}, parked{state.Airship, airshipEvent, OnAirship}}) {
    if (state.Vehicle == p.way || p.vehicle.Screen != state.Screen || slot >= objectCount) continue;
    object& o = objects[static_cast<std::size_t>(slot)];
    place(o, p.vehicle.X, p.vehicle.Y);
    o.figure = p.vehicle.Figure;
    o.flags = 0;
    o.event = p.event;
    ++slot;
  }
  onScreen = slot;
  for (std::size_t i = static_cast<std::size_t>(slot); i < objectCount; ++i)
    objects[i].view = classic::view{};
}

void fieldRoom::savePositions(int screen) {
  // The objects' event numbers index the old bank's list, so once another bank is loaded nothing
  // may be written.
  if (bankOf(screen) != bankNumber) return;
  classic::level& lv = *events;
  for (std::size_t i = 1; i < static_cast<std::size_t>(onScreen); ++i) {
    const object& o = objects[i];
    if (o.event < 0 || o.event >= static_cast<int>(lv.events.size()) || o.x == removed) continue;
    lv.data[lv.events[static_cast<size_t>(o.event)].pages[0] + 4] =
        static_cast<std::uint8_t>(o.x + ScreenColumns * o.y);
  }
}

void fieldRoom::backAcross() {
  object& player = objects[0];
  point d = directions[player.dir & 3];
  // 19 and 11 are the steps between opposite edges: leaving north from y 0 gives 0 + 11 = 11.
  player.x -= 19 * d.x;
  player.y -= 11 * d.y;
}

void fieldRoom::afterCross(int previous) {
  backAcross();
  savePositions(previous);
  forgetLastEvent();
}

base::Status logicTask::loadBank() { return field.loadBank(*data, field.bank()); }

void logicTask::copyScreen() { field.copyScreen(State.Screen); }

// The low two bits of the limit give the width and the rest the height, in groups of 8 screens:
// limit 1 is 16 wide and 8 high. Negative coordinates pass, so cross tests for them first.
bool logicTask::insideWorld(int x, int y) const {
  int width = ((partyRules.worldLimit() & 3) + 1) * ScreensPerRow;
  int height = (partyRules.worldLimit() / 4 + 1) * ScreensPerRow;
  return x < width && y < height;
}

void logicTask::redrawScreen() {
  field.showAll();
  windowing.clear();
}

void logicTask::loadScreen(bool placing) { field.loadScreen(State, placing); }

void logicTask::savePositions(int screen) { field.savePositions(screen); }

void logicTask::cross(Direction direction) {
  int oldScreen = State.Screen;
  fieldRoom::keptBank old = field.keepBank();
  int column = State.Screen % worldSide, row = State.Screen / worldSide;
  int x = column + directions[direction].x, y = row + directions[direction].y;
  if (insideWorld(column, row)) {
    int width = ((partyRules.worldLimit() & 3) + 1) * ScreensPerRow;
    int height = (partyRules.worldLimit() / 4 + 1) * ScreensPerRow;
    // Adding the width first keeps the remainder from going negative: west from column 0 of 8
    // gives 7.
    x = (x + width) % width;
    y = (y + height) % height;
  } else if (x < 0 || x >= worldSide || y < 0 || y >= worldSide || insideWorld(x, y)) {
    // From outside the world, both the grid's edge and a step into the world are refused, before
    // anything has changed.
    return;
  }
  Picture before = picture();
  State.Screen = x + worldSide * y;
  bool changed = bankOf(State.Screen) != field.bank();
  if (changed) {
    if (base::Status st = field.loadTerrain(*data, bankOf(State.Screen)); !st.ok()) fail(st.error());
  }
  copyScreen();
  const object& player = field.at(0);
  point d = directions[player.dir & 3];
  // Tests the cell that backAcross will later give the player, before the events are read or the
  // slide begins.
  if (passable(player.x - 19 * d.x, player.y - 11 * d.y, State.Vehicle)) {
    if (changed) {
      if (base::Status st = field.loadEvents(*data); !st.ok()) fail(st.error());
    }
    slideTo(direction, std::move(before));
    return;
  }
  State.Screen = oldScreen;
  field.restoreBank(std::move(old));
}

void logicTask::afterCross(int previous) { field.afterCross(previous); }

void logicTask::jump(int screen) {
  State.Screen = screen;
  if (bankOf(screen) != field.bank()) {
    if (auto status = field.loadBank(*data, bankOf(screen)); !status.ok()) fail(status.error());
  }
  copyScreen();
}

}  // namespace classic
