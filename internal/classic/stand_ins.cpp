#include "internal/classic/logic_task.h"

namespace classic {

// Until shops, the inn, the message history and turning to the player exist, each of these leaves the
// play as it was.
void logicTask::shop(base::ByteView) {}
void logicTask::inn(int) {}
void logicTask::startHistory() {}
void logicTask::showHistory() {}
void logicTask::waitPressOrHistory() { waitPress(); }
bool logicTask::canTurnToPlayer(int) const { return false; }
void logicTask::talkFacing(int index) { runEvent(index); }

// Until the shop comparison exists, the shop shows and offers nothing of it.
buyingHooks logicTask::comfortBuying(std::span<const int>, const windowPtr&, const windowPtr&) { return {}; }
helpHooks logicTask::comfortSelling() { return {}; }
void logicTask::offerEquip(const windowPtr&, int) {}

}  // namespace classic
