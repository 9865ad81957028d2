/*
 * Runs the field menu in a loop: it builds the windows, takes a choice, opens that submenu and
 * comes round again until something ends it. The result tells walkLoop whether the field must be
 * placed afresh, as after a loaded save or a warp. Quitting clears alive and returns false.
 */
#include "internal/classic/logic_task.h"

namespace classic {

bool logicTask::openMenu() {
  // Its end never waits, so it also runs while the quit signal unwinds the menu.
  screenRoom::fieldCover over = showing.coverField(comforts.menuOpacity == 0);
  int choice = 0;
  bool detailed = false;
  bool rebuild = true;
  for (;;) {
    if (rebuild) {
      windowing.clear();
      showGold();
      partyWindow();
    }
    rebuild = true;
    windowPtr w = openWindow(4, 1, 19, 8);
    int chosen =
        choose(*w, classic::menu{.items = {"アイテム", "魔法", "装備", "ステータス", "並び替え", "システム"},
                                 .width = 10,
                                 .columns = 1,
                                 .rows = 6,
                                 .x = 6,
                                 .y = 2,
                                 .initial = choice});
    // These choices need the party window back in place of the status screen; the menu is then
    // raised above it.
    if (detailed && (chosen == 1 || chosen == 3 || chosen == 4)) {
      partyWindow();
      raise(w);
      detailed = false;
    }
    // Cleared before each choice, so a warp seen after the switch comes from this one.
    field.forgetWarp();
    switch (chosen) {
      case 0:
        itemMenu();
        break;
      case 1:
        magicMenu();
        break;
      case 2:
        equipMenu();
        break;
      case 3:
        if (auto [slot, picked] = selectMember(0); picked) {
          if (const Member* m = State.member(slot)) statusScreen(*m);
          frame();
          detailed = true;
          // The status screen stays beside the menu while it is chosen from again.
          rebuild = false;
          continue;
        }
        break;
      case 4:
        reorder();
        break;
      case 5:
        switch (systemMenu()) {
          case systemLoaded:
            return true;
          case systemQuit:
            alive = false;
            return false;
          case systemBack:
            break;
        }
        break;
      case menuCancelled:
        over.reveal();
        redrawScreen();
        // Without this wait, a Cancel still held would open the menu again at once.
        waitReleaseAnswers();
        drawAll();
        return false;
      default:
        break;
    }
    if (field.warped()) return true;
    frame();
    choice = chosen;
  }
}

}  // namespace classic
