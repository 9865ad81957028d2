#include "internal/classic/logic_task.h"

namespace classic {

// Until the message history and turning to the player exist, each of these leaves the play as it was.
void logicTask::startHistory() {}
void logicTask::showHistory() {}
void logicTask::waitPressOrHistory() { waitPress(); }
bool logicTask::canTurnToPlayer(int) const { return false; }
void logicTask::talkFacing(int index) { runEvent(index); }

}  // namespace classic
