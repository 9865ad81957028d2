#include "internal/classic/logic_task.h"

namespace classic {

base::Status logicTask::loadBank() {
  BASE_ASSIGN_OR_RETURN(auto map, LoadMap(*data, bank));
  BASE_ASSIGN_OR_RETURN(auto events, loadLevel(*data, bank));
  terrain = std::make_shared<const classic::Map>(std::move(map));
  level = std::make_shared<classic::level>(std::move(events));
  return base::Ok();
}

void logicTask::copyScreen() { buffer = terrain->Screens[static_cast<size_t>(screenInMap(State.Screen))]; }

}  // namespace classic
