#include "internal/classic/logic_task.h"

namespace classic {

// Until the command screens, items and magic exist, a round asks nothing, shows no party box, a lost
// battle is never fought again, and no item or spell changes anything.
void logicTask::chooseCommands() {}
void logicTask::partyBox() {}
bool logicTask::askRetry() { return false; }
void logicTask::battleItem(int) {}
void logicTask::battleSpell(int, bool) {}

}  // namespace classic
