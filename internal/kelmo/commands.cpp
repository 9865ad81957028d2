/*
 * Runs single script commands. execute checks the operand length against the command table, wraps
 * the call in a commandStep and lets the handler listed for the opcode work on the scenario.
 * Handlers change its state directly or start something on the machine, the talk or the screen
 * effects. They return true where the script has to hold, for example while a message or a wait
 * runs, and false where the next command can follow. Questions and battles carry a branch group,
 * and the branch handlers later compare the answer stored under it with their own opcode.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "internal/kelmo/dialogue.h"
#include "internal/kelmo/event_machine.h"
#include "internal/kelmo/field.h"
#include "internal/kelmo/inventory.h"
#include "internal/kelmo/party.h"
#include "internal/kelmo/scenario.h"
#include "internal/kelmo/screen_effects.h"
#include "internal/kelmo/script.h"
#include "internal/kelmo/text.h"

namespace kelmo {

namespace {

constexpr int anyLength = textOperands;
// Has to differ from anyLength: execute passes an unlisted opcode over without an error, but still
// runs a command of any length.
constexpr int unlisted = -2;

// The operand length the engine demands of an opcode; unlisted ones are passed over.
int operandLength(std::uint8_t op) {
  const scriptCommand& command = scriptCommands[op];
  if (command.name.empty()) return unlisted;
  // Continuation records belong to the command before them; met alone they do nothing.
  const opcode o = static_cast<opcode>(op);
  if (o == opcode::moreText || o == opcode::option || o == opcode::stockItem) return unlisted;
  // The member commands check their own lengths.
  if (op >= code(opcode::addExperience) && op <= code(opcode::revive)) return anyLength;
  return command.length;
}

base::Error lengthError(size_t n) {
  return base::Error::New(fmt::format("unsupported command or operand length {}", n));
}

// The flash climbs by 0.06 a step from the 1.2 that flash() sets at once up to 1.62, then falls
// back to the normal 1.0.
const std::vector<double> flashSteps = {1.26, 1.32, 1.38, 1.44, 1.5, 1.56, 1.62, 1.56, 1.44, 1.32, 1.2, 1.0};

}  // namespace

// One script command as its handler sees it: the play, the map it runs on, the opcode with its branch
// group and the operands, whose length is already checked against the command table.
struct Scenario::commandStep {
  // A step lives for one call of execute and its data is only a view, so whatever has to last
  // longer is copied, as text() does with its first line.
  Scenario& s;
  std::uint8_t op;
  std::uint8_t group;
  base::ByteView data;

  opcode o() const { return static_cast<opcode>(op); }
  base::Error badOperands() const { return lengthError(data.size()); }

  using handler = base::Result<bool> (commandStep::*)();
  static const std::array<handler, 256> handlers;

  base::Result<bool> text() {
    std::vector<base::Bytes> lines{base::Bytes(data.begin(), data.end())};
    // Every continuation record is taken out of the script, but only the first three join the
    // opening line. With five of them the last two are read and dropped.
    while (s.machine->nextIs(code(opcode::moreText))) {
      BASE_ASSIGN_OR_RETURN(command more, takeCommand(s.machine->rest()));
      s.machine->skip(more.length);
      if (lines.size() < 4) lines.push_back(std::move(more.operands));
    }
    BASE_RETURN_IF_ERROR(s.talk->begin(lines, s.onScreen()));
    return true;
  }
  base::Result<bool> setFlag() {
    const int flag = base::U16(data, 0);
    // The two bytes can name up to 65535, so the number is checked before it is used as an index.
    if (flag >= flagCount) return badOperands();
    s.Flags[flag] = o() == opcode::flagOn;
    return false;
  }
  base::Result<bool> changeVariable() {
    const int var = data[0], value = data[1];
    if (var >= variableCount) return badOperands();
    std::int16_t& v = s.Variables[var];
    // Setting takes the byte as it is, up to 255. Adding limits the sum to 99, so 95 + 10 gives
    // 99, and subtracting stops at 0. The random draw gets value + 1, which keeps its argument at
    // 1 or more even for a value of 0.
    if (o() == opcode::setVariable) v = static_cast<std::int16_t>(value);
    if (o() == opcode::addVariable) v = std::min<std::int16_t>(static_cast<std::int16_t>(v + value), 99);
    if (o() == opcode::subtractVariable) v = static_cast<std::int16_t>(std::max(v - value, 0));
    if (o() == opcode::randomVariable) v = static_cast<std::int16_t>(s.random(value + 1));
    return false;
  }
  base::Result<bool> choice() { return s.eventChoice(op, group); }
  base::Result<bool> eraseEvent() {
    s.eraseActor(s.machine->selectEvent(data[0]));
    return false;
  }
  base::Result<bool> endScript() {
    s.machine->stop();
    return false;
  }
  base::Result<bool> setMark() {
    s.machine->mark(data[0]);
    return false;
  }
  base::Result<bool> goToMark() {
    s.machine->jump(data[0]);
    return false;
  }
  base::Result<bool> waitKey() {
    s.machine->waitForKey();
    s.refreshActors();
    return true;
  }
  base::Result<bool> transfer() { return s.eventTransfer(op, data); }
  base::Result<bool> pause() {
    s.machine->pauseFor(pauseUnitFrames * data[0]);
    // A pause of zero units must not hold the script; fade() answers in the same way.
    return data[0] > 0;
  }
  base::Result<bool> addItem() {
    s.carried->change(data[0], true);
    return false;
  }
  base::Result<bool> removeItem() {
    BASE_RETURN_IF_ERROR(s.takeEventItem(data[0]));
    return false;
  }
  base::Result<bool> addMoney() {
    // The sum is made in 64 bits because a large operand could wrap in 32 and slip under the limit
    // of 999999.
    s.Money = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{s.Money} + base::U32(data, 0), 999999));
    return false;
  }
  base::Result<bool> removeMoney() {
    const std::uint32_t amount = base::U32(data, 0);
    s.Money = s.Money > amount ? s.Money - amount : 0;
    return false;
  }
  base::Result<bool> equipment() {
    BASE_RETURN_IF_ERROR(s.equipmentCommand(op, data[0], data[1]));
    return false;
  }
  base::Result<bool> spell() {
    BASE_RETURN_IF_ERROR(s.spellCommand(op, data[0], data[1]));
    return false;
  }
  base::Result<bool> join() {
    s.roster->join(data[0]);
    return false;
  }
  base::Result<bool> leave() {
    s.roster->leave(data[0]);
    return false;
  }
  base::Result<bool> member() {
    BASE_RETURN_IF_ERROR(s.memberCommand(op, data));
    return false;
  }
  base::Result<bool> recover() {
    s.roster->restore(data[0]);
    s.roster->refreshPoison();
    return false;
  }
  base::Result<bool> addTeleport() {
    s.setTeleportDestination(data);
    return false;
  }
  base::Result<bool> removeTeleport() {
    s.removeTeleportDestination(data);
    return false;
  }
  base::Result<bool> allowTeleport() {
    // The operand says allowed while the field says locked, so 0 locks. allowCaveExit and
    // allowReorder turn theirs round in the same way.
    s.teleportLocked = data[0] == 0;
    return false;
  }
  base::Result<bool> setCaveExit() {
    if (s.hasSave()) {
      std::copy(data.begin(), data.end(), s.saved.begin() + savedExitLocation);
      // The current song is stored from the fourth byte behind the start of the location. A longer
      // name is cut at songNameBytes, and a shorter one is filled up with zeros so that nothing of
      // an earlier name remains.
      for (int i = 0; i < songNameBytes; i++) {
        s.saved[savedExitLocation + 4 + i] =
            static_cast<size_t>(i) < s.Music.size() ? static_cast<std::uint8_t>(s.Music[i]) : 0;
      }
    }
    return false;
  }
  base::Result<bool> allowCaveExit() {
    s.exitLocked = data[0] == 0;
    return false;
  }
  base::Result<bool> flash() {
    s.Brightness = 1.2;
    s.effects->startFlash(flashSteps);
    return true;
  }
  base::Result<bool> shake() {
    s.effects->startShake();
    return true;
  }
  base::Result<bool> fade() {
    // Indexed by the distance from fadeOutBlack, with 100 as normal brightness, 0 as black and 200
    // as white. The two pairs of zeros only hold the places between the black and the white fades,
    // so the order of these opcodes must not change without the tables.
    static constexpr int from[] = {100, 0, 0, 0, 100, 200};
    static constexpr int to[] = {0, 100, 0, 0, 200, 100};
    s.effects->fade(from[op - code(opcode::fadeOutBlack)], to[op - code(opcode::fadeOutBlack)], data[0],
                    s.Brightness);
    return data[0] > 0;
  }
  base::Result<bool> tint() {
    // startTint needs the palette in force until now, so the new one is stored after the call.
    // Palette holds the operand plus 1, because 0 stands for no tint.
    s.effects->startTint(s.Palette, o() == opcode::tint ? data[1] : data[0]);
    s.Palette = o() == opcode::tint ? static_cast<std::uint8_t>(data[0] + 1) : 0;
    return true;
  }
  base::Result<bool> showPicture() {
    s.refreshActors();
    s.changePictureAfterBlackFrame(base::U16(data, 0));
    return true;
  }
  base::Result<bool> allowReorder() {
    s.reducedMenu = data[0] == 0;
    return false;
  }
  base::Result<bool> shop() { return s.eventShop(op); }
  base::Result<bool> inn() { return s.eventInn(group, data); }
  base::Result<bool> battle() {
    const auto& music = s.machine->battleMusic();
    // Battle music set by changeSong or restoreSong goes before the terrain's own. The group
    // travels with the request because battleBranch looks up the result under it.
    Encounter request{data[0], base::U16(data, 1), music ? *music : s.terrain->BattleMusic};
    s.machine->requestBattle(eventEncounter{request, op, group});
    return true;
  }
  base::Result<bool> changeSong() {
    const std::string name = fixedString(data.first(songNameBytes));
    // The battle music is set even if the song is already playing. The replaced song is remembered
    // only on foot or without a save, so a change made in a vehicle leaves walkMusic alone. Going
    // from song A to B on foot stores A, and restoreSong then brings A back.
    s.machine->setBattleMusic(name);
    if (name != s.Music) {
      if (!s.hasSave() || s.saved[savedVehicle] == onFoot) s.walkMusic = s.Music;
      s.Music = name;
    }
    return false;
  }
  base::Result<bool> restoreSong() {
    s.Music = s.walkMusic;
    // With no remembered song, Music becomes empty, but the machine is given "(OFF)" in place of
    // an empty name.
    s.machine->setBattleMusic(s.walkMusic.empty() ? std::string("(OFF)") : s.walkMusic);
    return false;
  }
  base::Result<bool> soundEffect() {
    s.Effect = data[0] + 10;
    return false;
  }
  base::Result<bool> playerMotion() {
    if (data[0] > 17) return badOperands();
    return s.eventPlayerCommand(op, data[0]);
  }
  base::Result<bool> moveEventOnce() {
    // The motion is the second operand here, after the event; as in playerMotion, 17 is the
    // highest one accepted.
    if (data[1] > 17) return badOperands();
    return s.eventActorCommand(data);
  }
  base::Result<bool> memberLook() {
    auto r = s.roster->record(data[0]);
    if (!r.empty()) {
      base::PutU16(r, recordSheet, base::U16(data, 1));
      r[recordFrame] = data[3];
    }
    return false;
  }
  base::Result<bool> vehicleLook() {
    if (s.hasSave())
      std::copy(data.begin(), data.end(),
                s.saved.begin() + (o() == opcode::shipLook ? savedShipLook : savedAirshipLook));
    return false;
  }
  base::Result<bool> runMotions() {
    // An operand of 2 makes 8 ticks and a wait of 24. The half and quarter forms have fixed waits
    // of 6 and 3, and an operand of 0 goes on without waiting.
    const int ticks = o() == opcode::runMotions ? 4 * data[0] : o() == opcode::runMotionsQuarter ? 1 : 2;
    s.refreshActors();
    if (ticks <= 0) return false;
    s.machine->waitThen(3 * ticks, {});
    return true;
  }
  base::Result<bool> relocateEvents() {
    // The event operands belong to the map the script began on, so after a move to another map the
    // command does nothing. eventMotion keeps the same rule.
    if (s.Map != s.machine->originMap()) return false;
    const int first = s.machine->selectEvent(data[0]);
    s.machine->noteMoved(first);
    if (o() == opcode::placeEvent) {
      s.placeActor(first, Point{data[2], data[3]});
    } else {
      const int second = s.machine->selectEvent(data[1]);
      s.machine->noteMoved(second);
      s.swapActors(first, second);
    }
    s.machine->waitFor(actorRelocationWaitVSYNCs);
    return true;
  }
  base::Result<bool> showPlayer() {
    s.PlayerVisible = o() == opcode::showPlayer;
    return false;
  }
  base::Result<bool> eventMotion() {
    if (s.Map != s.machine->originMap()) return false;
    const int target = s.machine->selectEvent(data[0]);
    s.machine->noteMoved(target);
    s.commandActor(target, data[2]);
    return false;
  }
  base::Result<bool> cancelMotions() {
    s.cancelMotions();
    return false;
  }
  base::Result<bool> condition() {
    BASE_ASSIGN_OR_RETURN(bool holds, s.eventCondition(data));
    // The marker after choiceEnd is conditionEnd itself, so only the condition's end stops the skip.
    if (!holds) {
      BASE_RETURN_IF_ERROR(s.machine->skipBranch(code(opcode::choiceEnd), code(opcode::conditionEnd), group));
    }
    return false;
  }
  base::Result<bool> endPlay() {
    // The conditional below picks the field itself: endToTitle sets Completed and endToSystem sets
    // ExitRequested.
    s.machine->stop();
    (o() == opcode::endToTitle ? s.Completed : s.ExitRequested) = true;
    return true;
  }
  // A branch of a yes-or-no, a choice or an event battle runs when its answer came; first is the opcode of
  // the branch for answer 0.
  base::Result<bool> branch(opcode first, opcode end) {
    // The distance from the first branch is the answer this branch stands for. With answer 2 the
    // first two option branches are skipped, the third runs, and the fourth is skipped again when
    // the script reaches it. This needs the branch opcodes of a kind to be consecutive.
    if (s.machine->answer(group) != op - code(first))
      BASE_RETURN_IF_ERROR(s.machine->skipBranch(op, code(end), group));
    return false;
  }
  base::Result<bool> yesNoBranch() { return branch(opcode::yesBranch, opcode::yesNoEnd); }
  base::Result<bool> optionBranch() { return branch(opcode::option1Branch, opcode::choiceEnd); }
  base::Result<bool> battleBranch() { return branch(opcode::wonBranch, opcode::battleEnd); }
};

const std::array<Scenario::commandStep::handler, 256> Scenario::commandStep::handlers = [] {
  using c = commandStep;
  // The braces leave all 256 entries null, so any opcode byte is a valid index. A command that is
  // in the command table but not set here is passed over without an error.
  std::array<handler, 256> t{};
  const auto set = [&t](std::initializer_list<opcode> ops, handler h) {
    for (opcode o : ops) t[code(o)] = h;
  };
  set({opcode::text}, &c::text);
  set({opcode::flagOn, opcode::flagOff}, &c::setFlag);
  set({opcode::setVariable, opcode::addVariable, opcode::subtractVariable, opcode::randomVariable},
      &c::changeVariable);
  set({opcode::yesNo, opcode::choose}, &c::choice);
  set({opcode::eraseEvent}, &c::eraseEvent);
  set({opcode::endScript}, &c::endScript);
  set({opcode::setMark}, &c::setMark);
  set({opcode::goToMark}, &c::goToMark);
  set({opcode::waitKey}, &c::waitKey);
  set({opcode::movePlayer, opcode::moveShip, opcode::moveAirship}, &c::transfer);
  set({opcode::pause}, &c::pause);
  set({opcode::addItem}, &c::addItem);
  set({opcode::removeItem}, &c::removeItem);
  set({opcode::addMoney}, &c::addMoney);
  set({opcode::removeMoney}, &c::removeMoney);
  set({opcode::equip, opcode::unequip}, &c::equipment);
  set({opcode::learnSpell, opcode::forgetSpell}, &c::spell);
  set({opcode::join}, &c::join);
  set({opcode::leave}, &c::leave);
  // Relies on the opcodes from addExperience to revive being consecutive. operandLength frees the
  // same range from the length check, so both places have to change together.
  for (int op = code(opcode::addExperience); op <= code(opcode::revive); op++) t[op] = &c::member;
  set({opcode::recover}, &c::recover);
  set({opcode::addTeleport}, &c::addTeleport);
  set({opcode::removeTeleport}, &c::removeTeleport);
  set({opcode::allowTeleport}, &c::allowTeleport);
  set({opcode::setCaveExit}, &c::setCaveExit);
  set({opcode::allowCaveExit}, &c::allowCaveExit);
  set({opcode::flash}, &c::flash);
  set({opcode::shake}, &c::shake);
  set({opcode::fadeOutBlack, opcode::fadeInBlack, opcode::fadeOutWhite, opcode::fadeInWhite}, &c::fade);
  set({opcode::tint, opcode::untint}, &c::tint);
  set({opcode::showPicture}, &c::showPicture);
  set({opcode::allowReorder}, &c::allowReorder);
  set({opcode::shop, opcode::shopBuying, opcode::shopSelling}, &c::shop);
  set({opcode::inn}, &c::inn);
  set({opcode::weakBattle, opcode::battle, opcode::losableBattle}, &c::battle);
  set({opcode::changeSong}, &c::changeSong);
  set({opcode::restoreSong}, &c::restoreSong);
  set({opcode::soundEffect}, &c::soundEffect);
  set({opcode::movePlayerOnce, opcode::playerMotion}, &c::playerMotion);
  set({opcode::moveEventOnce}, &c::moveEventOnce);
  set({opcode::memberLook}, &c::memberLook);
  set({opcode::shipLook, opcode::airshipLook}, &c::vehicleLook);
  set({opcode::runMotionsHalf, opcode::runMotions, opcode::runMotionsQuarter}, &c::runMotions);
  set({opcode::placeEvent, opcode::swapEvents}, &c::relocateEvents);
  set({opcode::hidePlayer, opcode::showPlayer}, &c::showPlayer);
  set({opcode::eventMotion}, &c::eventMotion);
  set({opcode::cancelMotions}, &c::cancelMotions);
  set({opcode::condition}, &c::condition);
  set({opcode::endToTitle, opcode::endToSystem}, &c::endPlay);
  set({opcode::yesBranch, opcode::noBranch}, &c::yesNoBranch);
  set({opcode::option1Branch, opcode::option2Branch, opcode::option3Branch, opcode::option4Branch},
      &c::optionBranch);
  set({opcode::wonBranch, opcode::lostBranch}, &c::battleBranch);
  return t;
}();

base::Result<bool> Scenario::execute(std::uint8_t op, std::uint8_t group, base::ByteView data) {
  const int want = operandLength(op);
  if (want == unlisted) return false;
  // Handlers index data without asking for its size, so a fixed length has to match exactly before
  // they run. A negative length skips the check and leaves it to the handler.
  if (want >= 0 && static_cast<int>(data.size()) != want) return lengthError(data.size());
  const commandStep::handler run = commandStep::handlers[op];
  // Listed commands without a handler (markers a branch skip looks for) do nothing when reached.
  if (!run) return false;
  commandStep step{*this, op, group, data};
  return (step.*run)();
}

void Scenario::cancelMotions() {
  playerCommand = 0;
  // The player's command is dropped even when there is no field to release the others on.
  if (field) field->releaseCommands();
}

}  // namespace kelmo
