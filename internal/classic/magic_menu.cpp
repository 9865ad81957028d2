/*
 * Runs the magic entry of the menu, from the question of who casts to the spell's effect on the
 * party. magicMenu() loops over caster and spell, pickSpell() turns a line of the paged list into
 * a spell number, and cast() serves a member's spell as well as an item that acts as one. They
 * change the members in State directly and share the message row of windowing. A warp ends the
 * loop through field.warped(), so the menu does not go on after the party has moved.
 */
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "internal/base/bytes.h"
#include "internal/classic/logic_task.h"

namespace classic {

void logicTask::magicMenu() {
  // Never waits, so it also runs while the quit signal unwinds the menu.
  struct helpEnd {
    logicTask& t;
    ~helpEnd() { t.endMenuHelp(); }
  } guard{*this};
  int cursor = 0;
  for (;;) {
    caption(50, 1, 77, 3, "だれが使いますか？", "");
    auto [slot, picked] = selectMember(cursor);
    if (!picked) return;
    cursor = slot;
    const Member* m = State.member(slot);
    if (m != nullptr && m->HP() != 0 && (m->Status() & Paralyzed) == 0) {
      caption(50, 1, 77, 3, "魔法の選択", "");
      if (auto [number, chosen] = pickSpell(*m); chosen) {
        cast(slot, 0, number);
        endMenuHelp();
        closeMenuMessage(comforts.magicHelp);
        if (field.warped()) return;
      } else {
        endMenuHelp();
        partyWindow();
      }
    }
    frame();
  }
}

std::pair<int, bool> logicTask::pickSpell(const Member& m) {
  std::vector<int> learned = spells(m);
  if (learned.empty()) {
    windowPtr w = openWindow(30, 7, 50, 9);
    w->put(33, 8, "魔法は使えません");
    // The key that chose the caster may still be down; without this wait it could dismiss the
    // notice at once.
    waitRelease();
    while (!input.Confirm && !input.Cancel) frame();
    return {0, false};
  }
  windowPtr w = openWindow(4, 2, 31, 12);
  int first = 0;
  int line = 0;
  auto known = [&](int at) {
    return at < static_cast<int>(learned.size()) ? learned[static_cast<std::size_t>(at)] : -1;
  };
  helpHooks hooks;
  if (comforts.magicHelp) hooks = spellHelper(menuHelp);
  std::function<void(int)> show;
  if (hooks.show) show = [&](int at) { hooks.show(known(at)); };
  int chosen = choosePaged(
      *w, classic::menu{.width = 22, .columns = 1, .rows = 8, .x = 6, .y = 4, .paging = true}, first, line, 8,
      magicCount, [&] { w->put(12, 3, fmt::format("← Page {} →", first / 8 + 1)); },
      [&](int at) { return spellEntry(known(at)); }, [&](int at) { return known(at) >= 0; }, show);
  if (chosen < 0) return {0, false};
  return {known(chosen), true};
}

// The name takes 16 columns of the 22. A cost of 12 adds 5 and leaves one blank, a cost of 200
// adds 6 and leaves none.
std::string logicTask::spellEntry(int number) const {
  std::string entry;
  if (number >= 0) {
    spellRecord s = spell(number);
    entry = padText(s.Name, 16) + fmt::format(" {:2d}p.", s.Cost);
  }
  return padText(entry, 22);
}

// A caster below 0 means that item id is used, and no MP is spent. The target is asked for first,
// so cancelling costs neither MP nor item.
void logicTask::cast(int caster, int id, int number) {
  spellRecord s = spell(number);
  bool asks = number == 0 || number == 1 || number == 2 || number == revival || number == cure;
  int target = 0;
  if (asks) {
    partyWindow();
    caption(50, 1, 77, 3, "だれに使いますか？", "");
    auto [slot, chosen] = selectMember(0);
    if (!chosen) return;
    target = slot;
  }
  menuMessage();
  // Never waits, so it also runs while the quit signal unwinds the cast.
  struct rowBack {
    logicTask& t;
    ~rowBack() { t.windowing.messageDone(); }
  } guard{*this};
  if (caster < 0) {
    print(item(id).Name() + "を使った！#");
    if (number >= 0 && number <= cure) consume(id);
  } else {
    if (!spend(caster, s.Cost)) {
      partyWindow();
      raise(windowing.message().window);
      print("ＭＰが足りない！_");
      return;
    }
    print(State.member(caster)->Name() + "は#" + s.Name + "の魔法を唱えた！#");
    effect(number >= 0 && number <= cure ? classic::spellEffect : lateSpellEffect);
    spellFlash();
  }
  int amount = vary(s.Power);
  auto reportLine = [&](const std::string& text) {
    partyWindow();
    raise(windowing.message().window);
    print(text);
  };
  const std::string nothing = "しかし、何も起きなかった！_";
  Member* m = State.member(target);
  switch (number) {
    case 0:
    case 1:
    case 2:
      // A negative amount heals. harm() returns false for a dead target, and by then the MP is
      // already spent.
      if (harm(target, -amount))
        reportLine(fmt::format("{}のＨＰが{} p.回復した！_", m->Name(), amount));
      else
        reportLine(nothing);
      break;
    case allHeal:
    case allHeal + 1:
      for (int slot = 0; slot < partySize; ++slot) harm(slot, -amount);
      reportLine(fmt::format("ＨＰがそれぞれ{} p.ずつ回復した！_", amount));
      break;
    case warp:
      returnToPoint();
      break;
    case revival:
      if (m == nullptr || m->HP() != 0) {
        reportLine(nothing);
        break;
      }
      // At least 1, because 0 HP would leave the member dead: a limit of 7 gives 7 / 8 = 0.
      m->setWord(memberHP, std::max(m->hpLimit() / 8, 1));
      reportLine(m->Name() + "が生き返った！_");
      break;
    case cure: {
      if (m == nullptr || m->Status() == 0) {
        reportLine(nothing);
        break;
      }
      std::uint8_t was = m->Status();
      m->bytes[memberStatus] = 0;
      std::string text;
      if ((was & Poisoned) != 0) text += m->Name() + "の毒が消えた！#";
      if ((was & Paralyzed) != 0) text += m->Name() + "の麻痺が回復した！#";
      reportLine(text + "_");
      break;
    }
    default:
      reportLine(nothing);
      break;
  }
}

// The place, tone and views change while the fade stands at 15, so the move itself is not seen.
// The fade in starts at 14 because 15 is already showing.
void logicTask::returnToPoint() {
  fadeTo(1, 15);
  jump(State.Return.Screen);
  redrawScreen();
  field.warpTo(point{State.Return.X, State.Return.Y});
  State.Tone = State.ReturnTone;
  State.Song = State.ReturnSong;
  song(State.ReturnSong);
  if (comforts.placeFirst) {
    showObjects();
    field.forgetView(0);
  } else {
    field.forgetViews();
  }
  fadeTo(14, 0);
}

// setTone() overwrites State.Tone, so the old tone is kept for the end. The remainder turns the
// twelfth step into 0, after -1 to -11.
void logicTask::spellFlash() {
  int tone = State.Tone;
  for (int i = 1; i <= 12; ++i) {
    setTone(noTone, -(i % 12));
    delay(30);
  }
  setTone(tone, 0);
}

}  // namespace classic
