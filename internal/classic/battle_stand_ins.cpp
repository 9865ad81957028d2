#include "internal/classic/logic_task.h"

namespace classic {

// Until the command screens and the battle's actions exist, a round asks nothing, shows no party box,
// a lost battle is never fought again, and no action changes anything.
void logicTask::chooseCommands() {}
void logicTask::partyBox() {}
bool logicTask::askRetry() { return false; }
void logicTask::strikeAction(int) {}
void logicTask::battleItem(int) {}
void logicTask::battleSpell(int, bool) {}

}  // namespace classic
