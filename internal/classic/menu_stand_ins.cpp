#include "internal/classic/logic_task.h"

namespace classic {

// Until the item, magic and equipment menus and the item and spell help exist, each of these leaves the
// menu as it was.
void logicTask::itemMenu() {}
void logicTask::magicMenu() {}
void logicTask::equipMenu() {}
void logicTask::endMenuHelp() {}

}  // namespace classic
