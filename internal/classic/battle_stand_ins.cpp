#include "internal/classic/logic_task.h"

namespace classic {

// Until battle items and magic exist, no item or spell changes anything.
void logicTask::battleItem(int) {}
void logicTask::battleSpell(int, bool) {}

}  // namespace classic
