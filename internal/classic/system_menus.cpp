#include "internal/classic/logic_task.h"

namespace classic {

void logicTask::titleMenu() {
  blank = true;
  State.Tone = noTone;
  fade = 0;
  for (;;) {
    windows.clear();
    windowPtr w = openWindow(28, 5, 51, 8);
    int chosen = choose(*w, classic::menu{.items = {"最初から始める", "ゲームを読み込む"},
                                          .width = 16,
                                          .columns = 1,
                                          .rows = 2,
                                          .x = 30,
                                          .y = 6});
    if (chosen == 0) {
      blank = false;
      return;
    }
    if (chosen == 1) {
      for (int start = 0;;) {
        int slot = chooseSlot(comforts.previewSaves ? 14 : 32, 8, start);
        if (slot == menuCancelled) break;
        if (readSave(slot).ok()) {
          blank = false;
          return;
        }
        start = slot;
        frame();
      }
    }
    frame();
  }
}

}  // namespace classic
