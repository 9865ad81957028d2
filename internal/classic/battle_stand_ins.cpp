#include "internal/classic/logic_task.h"

namespace classic {

// Until battle items and magic exist, no item or spell changes anything.
void logicTask::battleItem(int) {}
void logicTask::battleSpell(int, bool) {}
// Until the stock chooser exists, no item is chosen in battle.
std::pair<int, bool> logicTask::pickBattleItem() { return {0, false}; }

}  // namespace classic
