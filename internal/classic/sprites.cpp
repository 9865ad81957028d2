/*
 * Loads sprite sheets by file name and works out which figure stands for the player. A request
 * goes from setPlayer through loadPlayer and characterSet to sheet, and an error comes back the
 * same way until setPlayer hands it to fail. Sheets are shared through field, which sheet asks
 * first and then gives what it loads.
 */
#include <fmt/format.h>

#include "internal/classic/logic_task.h"

namespace classic {

base::Result<sheetPtr> logicTask::sheet(std::string_view name) {
  // A kept sheet is returned as it is, with the palette of the tiles present when it was first
  // loaded.
  if (sheetPtr kept = field.loadedSheet(name)) return kept;
  std::vector<base::Color> palette;
  if (field.tiles() && !field.tiles()->chips.empty()) palette = field.tiles()->chips.front().palette;
  BASE_ASSIGN_OR_RETURN(auto pictures, LoadSprites(*data, name, palette));
  auto loaded = std::make_shared<const std::vector<Picture>>(std::move(pictures));
  field.keepSheet(name, loaded);
  return sheetPtr(loaded);
}

base::Result<sheetPtr> logicTask::characterSet(std::uint8_t figure) {
  std::string name = fmt::format("CHR{:02d}.DAT", figure);
  BASE_ASSIGN_OR_RETURN(auto list, sheet(name));
  if (list->size() < directionFrames)
    return base::Error::New(fmt::format("{}: want {} frames, got {}", name, directionFrames, list->size()));
  return list;
}

std::uint8_t logicTask::playerFigure() const {
  if (State.Vehicle == OnBoat) return State.Boat.Figure;
  if (State.Vehicle == OnAirship) return State.Airship.Figure;
  const Member* m = State.member(0);
  return m ? m->Figure() : 0;
}

base::Status logicTask::loadPlayer(std::uint8_t figure) {
  // Runs before the load, so it has taken effect even when an error is returned.
  field.playerAs(figure);
  auto set = characterSet(figure);
  if (!set) return set.error();
  return base::Ok();
}

void logicTask::setPlayer(std::uint8_t figure) {
  if (auto status = loadPlayer(figure); !status.ok()) fail(status.error());
}

}  // namespace classic
