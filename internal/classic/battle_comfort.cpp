/*
 * Holds the optional eases of battle: filling HP and MP on a level gained, watching for Cancel
 * while automatic battle runs on, and asking about a retry.
 */
#include "internal/classic/battle.h"
#include "internal/classic/logic_task.h"

namespace classic {
namespace {

constexpr int autoLooks = 4;
constexpr int autoLookMs = 124;
constexpr int autoLookShiftedMs = 53;

}  // namespace

int logicTask::gainExperience(int slot, std::int64_t amount) {
  int level = State.addExp(slot, amount);
  if (level > 0 && comforts.levelUpHeal) {
    Member* m = State.member(slot);
    m->setWord(memberHP, m->hpLimit());
    m->setWord(memberMP, m->mpLimit());
  }
  return level;
}

bool logicTask::keepsAuto() {
  for (int look = 0; look < autoLooks; ++look) {
    // Cancel counts only if held when a delay ends; a shorter press in between goes unnoticed.
    delay(input.Shift ? autoLookShiftedMs : autoLookMs);
    if (input.Cancel) {
      battling.stopAuto();
      waitRelease();
      return false;
    }
  }
  return true;
}

bool logicTask::askRetry() {
  clearMessage();
  print("戦闘全滅時の強制ゲーム終了が拡張機能でオフになっています。戦闘開始時からやり直しますか？");
  bool yes = yesNo(48, 5);
  clearMessage();
  return yes;
}

}  // namespace classic
