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

base::Status logicTask::loadBank() {
  BASE_ASSIGN_OR_RETURN(auto map, LoadMap(*data, field.bank()));
  BASE_ASSIGN_OR_RETURN(auto events, loadLevel(*data, field.bank()));
  field.setTerrain(std::make_shared<const classic::Map>(std::move(map)));
  field.setLevel(std::make_shared<classic::level>(std::move(events)));
  return base::Ok();
}

void logicTask::copyScreen() {
  field.setCells(field.terrain()->Screens[static_cast<size_t>(screenInMap(State.Screen))]);
}

bool logicTask::insideWorld(int x, int y) const {
  int width = ((partyRules.worldLimit() & 3) + 1) * ScreensPerRow;
  int height = (partyRules.worldLimit() / 4 + 1) * ScreensPerRow;
  return x < width && y < height;
}

void logicTask::redrawScreen() {
  field.showAll();
  windowing.clear();
}

void logicTask::loadScreen(bool placing) {
  for (int i = 1; i < objectCount; ++i) field.at(i).figure = 255;
  copyScreen();
  const classic::level& lv = *field.level();
  int slot = 1;
  for (std::size_t e = 0; e < lv.events.size() && slot < objectCount; ++e) {
    if (lv.screen(e) != State.Screen) continue;
    auto headers = lv.headers(e);
    const pageHeader& page = headers[static_cast<size_t>(selectPage(headers, State))];
    std::uint8_t figure = page[5], movement = page[6], start = page[7];
    std::uint8_t cell = headers[0][2];
    object& o = field.at(slot);
    o.event = static_cast<int>(e);
    if (figure < firstPiece || figure > lastPiece || movement != 0) {
      o.figure = figure;
      if (placing) place(o, cell % ScreenColumns, cell / ScreenColumns);
    } else if (placing || o.x != removed) {
      place(o, cell % ScreenColumns, cell / ScreenColumns);
      o.figure = invisible;
      // Cells past the screen come from the work's bytes as they are; they have no tile to show.
      if (cell < screenTiles) {
        field.setCell(cell, pieces[static_cast<size_t>(figure - firstPiece)]);
        field.show(cell);
      }
    }
    o.flags = static_cast<std::uint8_t>(movement + 8 * start);
    ++slot;
  }
  struct parked {
    const Vehicle& vehicle;
    int event;
    std::uint8_t way;
  };
  for (const parked& p :
       {parked{State.Boat, boatEvent, OnBoat}, parked{State.Airship, airshipEvent, OnAirship}}) {
    if (State.Vehicle == p.way || p.vehicle.Screen != State.Screen || slot >= objectCount) continue;
    object& o = field.at(slot);
    place(o, p.vehicle.X, p.vehicle.Y);
    o.figure = p.vehicle.Figure;
    o.flags = 0;
    o.event = p.event;
    ++slot;
  }
  field.setCount(slot);
  for (int i = slot; i < objectCount; ++i) field.at(i).view = classic::view{};
}

void logicTask::savePositions(int screen) {
  if (bankOf(screen) != field.bank()) return;
  classic::level& lv = *field.level();
  for (int i = 1; i < field.count(); ++i) {
    const object& o = field.at(i);
    if (o.event < 0 || o.event >= static_cast<int>(lv.events.size()) || o.x == removed) continue;
    lv.data[lv.events[static_cast<size_t>(o.event)].pages[0] + 4] =
        static_cast<std::uint8_t>(o.x + ScreenColumns * o.y);
  }
}

void logicTask::cross(Direction direction) {
  int oldScreen = State.Screen, oldBank = field.bank();
  auto oldBuffer = field.cells();
  auto oldTerrain = field.terrain();
  auto oldLevel = field.level();
  int column = State.Screen % worldSide, row = State.Screen / worldSide;
  int x = column + directions[direction].x, y = row + directions[direction].y;
  if (insideWorld(column, row)) {
    int width = ((partyRules.worldLimit() & 3) + 1) * ScreensPerRow;
    int height = (partyRules.worldLimit() / 4 + 1) * ScreensPerRow;
    x = (x + width) % width;
    y = (y + height) % height;
  } else if (x < 0 || x >= worldSide || y < 0 || y >= worldSide || insideWorld(x, y)) {
    return;
  }
  Picture before = picture();
  State.Screen = x + worldSide * y;
  bool changed = bankOf(State.Screen) != field.bank();
  if (changed) {
    field.setBank(bankOf(State.Screen));
    auto map = LoadMap(*data, field.bank());
    if (!map) fail(map.error());
    field.setTerrain(std::make_shared<const classic::Map>(std::move(*map)));
  }
  copyScreen();
  const object& player = field.at(0);
  point d = directions[player.dir & 3];
  if (passable(player.x - 19 * d.x, player.y - 11 * d.y, State.Vehicle)) {
    if (changed) {
      auto events = loadLevel(*data, field.bank());
      if (!events) fail(events.error());
      field.setLevel(std::make_shared<classic::level>(std::move(*events)));
    }
    slideTo(direction, std::move(before));
    return;
  }
  field.setBank(oldBank);
  State.Screen = oldScreen;
  field.setCells(oldBuffer);
  field.setTerrain(std::move(oldTerrain));
  field.setLevel(std::move(oldLevel));
}

void logicTask::afterCross(int previous) {
  object& player = field.at(0);
  point d = directions[player.dir & 3];
  player.x -= 19 * d.x;
  player.y -= 11 * d.y;
  savePositions(previous);
  field.setLastEvent(-1);
}

void logicTask::jump(int screen) {
  State.Screen = screen;
  if (bankOf(screen) != field.bank()) {
    field.setBank(bankOf(screen));
    if (auto status = loadBank(); !status.ok()) fail(status.error());
  }
  copyScreen();
}

}  // namespace classic
