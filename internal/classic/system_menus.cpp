/*
 * Runs the menu opened during play and the title menu, both as loops that reopen their window
 * until there is a result. Each asks for a choice and then, where needed, for a save slot.
 * Cancelling the slot list leads back to the menu, and a failed load leads back to the slot list.
 */
#include "internal/classic/logic_task.h"

namespace classic {

systemResult logicTask::systemMenu() {
  int choice = 0, slot = 0;
  for (;;) {
    windowPtr w = openWindow(8, 5, 29, 9);
    int chosen = choose(*w, classic::menu{.items = {"ゲームを保存する", "ゲームを読み込む", "終了する"},
                                          .width = 16,
                                          .columns = 1,
                                          .rows = 3,
                                          .x = 10,
                                          .y = 6,
                                          .initial = choice});
    if (chosen == menuCancelled) return systemBack;
    if (chosen == 2) return systemQuit;
    // Kept so that the menu reopens on the entry last used.
    choice = chosen;
    for (;;) {
      int picked = chooseSlot(14, 6, slot);
      if (picked == menuCancelled) {
        slot = 0;
        break;
      }
      if (choice == 0) {
        // Saving goes back to the menu whether it worked or not; a failure is reported first.
        if (auto saved = writeSave(picked); !saved.ok()) report("保存できませんでした。_", saved.error());
        slot = picked;
        break;
      }
      if (readSave(picked).ok()) {
        fadeTo(1, 15);
        // Runs after readSave has succeeded, and the caller learns of the new state from
        // systemLoaded.
        begin();
        return systemLoaded;
      }
      slot = picked;
      frame();
    }
    frame();
  }
}

void logicTask::titleMenu() {
  showing.blankOut();
  State.Tone = noTone;
  for (;;) {
    windowing.clear();
    windowPtr w = openWindow(28, 5, 51, 8);
    // Cancelling matches neither branch below, so the menu opens again.
    int chosen = choose(*w, classic::menu{.items = {"最初から始める", "ゲームを読み込む"},
                                          .width = 16,
                                          .columns = 1,
                                          .rows = 2,
                                          .x = 30,
                                          .y = 6});
    if (chosen == 0) {
      showing.showField();
      return;
    }
    if (chosen == 1) {
      for (int start = 0;;) {
        // The list starts further left when saves are previewed.
        int slot = chooseSlot(comforts.previewSaves ? 14 : 32, 8, start);
        if (slot == menuCancelled) break;
        if (readSave(slot).ok()) {
          showing.showField();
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
