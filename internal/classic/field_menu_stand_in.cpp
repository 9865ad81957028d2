#include "internal/classic/logic_task.h"

namespace classic {

// Until the field menu exists: the press that would open it is let go first, so a held Cancel does
// not reopen it on every tick without a frame.
bool logicTask::openMenu() {
  waitReleaseAnswers();
  return false;
}

}  // namespace classic
