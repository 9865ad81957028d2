#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "internal/kelmo/scenario.h"
#include "internal/kelmo/text.h"

namespace kelmo {

namespace {

constexpr int anyLength = textOperands;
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

const std::vector<double> flashSteps = {1.26, 1.32, 1.38, 1.44, 1.5, 1.56, 1.62, 1.56, 1.44, 1.32, 1.2, 1.0};

}  // namespace

base::Result<bool> Scenario::execute(const kelmo::Map& terrain, std::uint8_t op, std::uint8_t group,
                                     base::ByteView data) {
  const int want = operandLength(op);
  if (want == unlisted) return false;
  if (want >= 0 && static_cast<int>(data.size()) != want) return lengthError(data.size());
  const size_t n = data.size();
  const opcode o = static_cast<opcode>(op);
  switch (o) {
    case opcode::text: {
      std::vector<base::Bytes> lines{base::Bytes(data.begin(), data.end())};
      while (machine.nextIs(code(opcode::moreText))) {
        BASE_ASSIGN_OR_RETURN(command more, takeCommand(machine.rest()));
        machine.skip(more.length);
        if (lines.size() < 4) lines.push_back(std::move(more.operands));
      }
      BASE_RETURN_IF_ERROR(talk.begin(lines, onScreen()));
      return true;
    }
    case opcode::flagOn:
    case opcode::flagOff: {
      const int flag = base::U16(data, 0);
      if (flag >= flagCount) return lengthError(n);
      Flags[flag] = o == opcode::flagOn;
      return false;
    }
    case opcode::setVariable:
    case opcode::addVariable:
    case opcode::subtractVariable:
    case opcode::randomVariable: {
      const int var = data[0], value = data[1];
      if (var >= variableCount) return lengthError(n);
      std::int16_t& v = Variables[var];
      if (o == opcode::setVariable) v = static_cast<std::int16_t>(value);
      if (o == opcode::addVariable) v = std::min<std::int16_t>(static_cast<std::int16_t>(v + value), 99);
      if (o == opcode::subtractVariable) v = static_cast<std::int16_t>(std::max(v - value, 0));
      if (o == opcode::randomVariable) v = static_cast<std::int16_t>(random(value + 1));
      return false;
    }
    case opcode::yesNo:
    case opcode::choose:
      return eventChoice(op, group);
    case opcode::eraseEvent:
      eraseActor(machine.selectEvent(data[0]));
      return false;
    case opcode::endScript:
      machine.stop();
      return false;
    case opcode::setMark:
      machine.mark(data[0]);
      return false;
    case opcode::goToMark:
      machine.jump(data[0]);
      return false;
    case opcode::waitKey:
      machine.waitForKey();
      refreshActors();
      return true;
    case opcode::movePlayer:
    case opcode::moveShip:
    case opcode::moveAirship:
      return eventTransfer(op, data);
    case opcode::pause:
      machine.pauseFor(pauseUnitFrames * data[0]);
      return data[0] > 0;
    case opcode::addItem:
      changeItem(data[0], true);
      return false;
    case opcode::removeItem:
      BASE_RETURN_IF_ERROR(takeEventItem(data[0]));
      return false;
    case opcode::addMoney:
      Money = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(std::uint64_t{Money} + base::U32(data, 0), 999999));
      return false;
    case opcode::removeMoney: {
      const std::uint32_t amount = base::U32(data, 0);
      Money = Money > amount ? Money - amount : 0;
      return false;
    }
    case opcode::equip:
    case opcode::unequip:
      BASE_RETURN_IF_ERROR(equipmentCommand(op, data[0], data[1]));
      return false;
    case opcode::learnSpell:
    case opcode::forgetSpell:
      BASE_RETURN_IF_ERROR(spellCommand(op, data[0], data[1]));
      return false;
    case opcode::join:
      if (Party.size() < maxParty && std::find(Party.begin(), Party.end(), data[0]) == Party.end()) {
        Party.push_back(data[0]);
      }
      return false;
    case opcode::leave:
      if (hasSave()) {
        for (size_t i = 0; i < Party.size() && i < maxParty; i++) saved[savedParty + 1 + i] = Party[i];
      }
      Party.erase(std::remove(Party.begin(), Party.end(), data[0]), Party.end());
      return false;
    case opcode::recover:
      restoreMembers(data[0]);
      refreshPoison();
      return false;
    case opcode::addTeleport:
      setTeleportDestination(data);
      return false;
    case opcode::removeTeleport:
      removeTeleportDestination(data);
      return false;
    case opcode::allowTeleport:
      teleportLocked = data[0] == 0;
      return false;
    case opcode::setCaveExit:
      if (hasSave()) {
        std::copy(data.begin(), data.end(), saved.begin() + savedExitLocation);
        for (int i = 0; i < songNameBytes; i++) {
          saved[savedExitLocation + 4 + i] =
              static_cast<size_t>(i) < Music.size() ? static_cast<std::uint8_t>(Music[i]) : 0;
        }
      }
      return false;
    case opcode::allowCaveExit:
      exitLocked = data[0] == 0;
      return false;
    case opcode::flash:
      Brightness = 1.2;
      effects.startFlash(flashSteps);
      return true;
    case opcode::shake:
      effects.startShake();
      return true;
    case opcode::fadeOutBlack:
    case opcode::fadeInBlack:
    case opcode::fadeOutWhite:
    case opcode::fadeInWhite: {
      static constexpr int from[] = {100, 0, 0, 0, 100, 200};
      static constexpr int to[] = {0, 100, 0, 0, 200, 100};
      effects.fade(from[op - code(opcode::fadeOutBlack)], to[op - code(opcode::fadeOutBlack)], data[0],
                   Brightness);
      return data[0] > 0;
    }
    case opcode::tint:
    case opcode::untint:
      effects.startTint(Palette, o == opcode::tint ? data[1] : data[0]);
      Palette = o == opcode::tint ? static_cast<std::uint8_t>(data[0] + 1) : 0;
      return true;
    case opcode::showPicture:
      refreshActors();
      changePictureAfterBlackFrame(base::U16(data, 0));
      return true;
    case opcode::allowReorder:
      reducedMenu = data[0] == 0;
      return false;
    case opcode::shop:
    case opcode::shopBuying:
    case opcode::shopSelling:
      return eventShop(op);
    case opcode::inn:
      return eventInn(group, data);
    case opcode::weakBattle:
    case opcode::battle:
    case opcode::losableBattle: {
      const auto& music = machine.battleMusic();
      Encounter request{data[0], base::U16(data, 1), music ? *music : terrain.BattleMusic};
      machine.requestBattle(eventEncounter{request, op, group});
      return true;
    }
    case opcode::changeSong: {
      const std::string name = fixedString(data.first(songNameBytes));
      machine.setBattleMusic(name);
      if (name != Music) {
        if (!hasSave() || saved[savedVehicle] == onFoot) walkMusic = Music;
        Music = name;
      }
      return false;
    }
    case opcode::restoreSong:
      Music = walkMusic;
      machine.setBattleMusic(walkMusic.empty() ? std::string("(OFF)") : walkMusic);
      return false;
    case opcode::soundEffect:
      Effect = data[0] + 10;
      return false;
    case opcode::movePlayerOnce:
    case opcode::playerMotion:
      if (data[0] > 17) return lengthError(n);
      return eventPlayerCommand(op, data[0]);
    case opcode::moveEventOnce:
      if (data[1] > 17) return lengthError(n);
      return eventActorCommand(data);
    case opcode::memberLook: {
      auto r = memberRecord(data[0]);
      if (!r.empty()) {
        base::PutU16(r, recordSheet, base::U16(data, 1));
        r[recordFrame] = data[3];
      }
      return false;
    }
    case opcode::shipLook:
    case opcode::airshipLook:
      if (hasSave())
        std::copy(data.begin(), data.end(),
                  saved.begin() + (o == opcode::shipLook ? savedShipLook : savedAirshipLook));
      return false;
    case opcode::runMotionsHalf:
    case opcode::runMotions:
    case opcode::runMotionsQuarter: {
      const int ticks = o == opcode::runMotions ? 4 * data[0] : o == opcode::runMotionsQuarter ? 1 : 2;
      refreshActors();
      if (ticks <= 0) return false;
      machine.waitThen(3 * ticks, {});
      return true;
    }
    case opcode::placeEvent:
    case opcode::swapEvents: {
      if (Map != machine.originMap()) return false;
      const int first = machine.selectEvent(data[0]);
      machine.noteMoved(first);
      if (o == opcode::placeEvent) {
        placeActor(first, Point{data[2], data[3]});
      } else {
        const int second = machine.selectEvent(data[1]);
        machine.noteMoved(second);
        swapActors(first, second);
      }
      machine.waitFor(actorRelocationWaitVSYNCs);
      return true;
    }
    case opcode::hidePlayer:
    case opcode::showPlayer:
      PlayerVisible = o == opcode::showPlayer;
      return false;
    case opcode::eventMotion: {
      if (Map != machine.originMap()) return false;
      const int target = machine.selectEvent(data[0]);
      machine.noteMoved(target);
      commandActor(target, data[2]);
      return false;
    }
    case opcode::cancelMotions:
      cancelMotions();
      return false;
    case opcode::condition: {
      BASE_ASSIGN_OR_RETURN(bool holds, eventCondition(data));
      // The marker after choiceEnd is conditionEnd itself, so only the condition's end stops the skip.
      if (!holds) {
        BASE_RETURN_IF_ERROR(machine.skipBranch(code(opcode::choiceEnd), code(opcode::conditionEnd), group));
      }
      return false;
    }
    case opcode::endToTitle:
    case opcode::endToSystem:
      machine.stop();
      (o == opcode::endToTitle ? Completed : ExitRequested) = true;
      return true;
    case opcode::yesBranch:
    case opcode::noBranch:
      if (machine.answer(group) != op - code(opcode::yesBranch))
        BASE_RETURN_IF_ERROR(machine.skipBranch(op, code(opcode::yesNoEnd), group));
      return false;
    case opcode::option1Branch:
    case opcode::option2Branch:
    case opcode::option3Branch:
    case opcode::option4Branch:
      if (machine.answer(group) != op - code(opcode::option1Branch))
        BASE_RETURN_IF_ERROR(machine.skipBranch(op, code(opcode::choiceEnd), group));
      return false;
    case opcode::wonBranch:
    case opcode::lostBranch:
      if (machine.answer(group) != op - code(opcode::wonBranch))
        BASE_RETURN_IF_ERROR(machine.skipBranch(op, code(opcode::battleEnd), group));
      return false;
    default:
      break;
  }
  if (op >= code(opcode::addExperience) && op <= code(opcode::revive)) {
    BASE_RETURN_IF_ERROR(memberCommand(op, data));
    return false;
  }
  return false;
}

void Scenario::cancelMotions() {
  playerCommand = 0;
  if (!field) return;
  for (int s = 0; s < eventSlots; s++) {
    if (!field->hasRecord[s]) continue;
    field->records[s][recCommand] = 0;
    field->records[s][recLock] = 0;
  }
}

}  // namespace kelmo
