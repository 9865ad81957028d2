#include "internal/classic/logic_task.h"

namespace classic {

// Until the item and spell help exist, each of these leaves the menu as it was.
void logicTask::endMenuHelp() {}
helpHooks logicTask::itemHelper(rectangle) { return {}; }
helpHooks logicTask::spellHelper(rectangle) { return {}; }
void logicTask::closeMenuMessage(bool) {}

}  // namespace classic
