#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "internal/kelmo/scenario.h"
#include "internal/kelmo/text.h"

namespace kelmo {

namespace {

constexpr int anyLength = -1;
constexpr int unlisted = -2;

// The operand length of each opcode the engine carries out.
constexpr std::array<int, 256> operandLengths = [] {
  std::array<int, 256> n{};
  n.fill(unlisted);
  n[0x01] = anyLength;
  for (int op :
       {0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x18, 0x19, 0x1A, 0x1B, 0x2E, 0x36, 0x3A, 0x3F, 0x4B, 0x51}) {
    n[op] = 2;
  }
  for (int op : {0x08, 0x09, 0x0B, 0x0E, 0x32, 0x33, 0x3C, 0x3D, 0x3E, 0x47, 0x4F, 0x52, 0x53, 0x58, 0x59,
                 0x61, 0x62, 0x63, 0x66, 0x67, 0x68, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x71, 0x72, 0x73}) {
    n[op] = 0;
  }
  for (int op : {0x0A, 0x0C, 0x0D, 0x13, 0x14, 0x15, 0x1C, 0x1D, 0x2C, 0x2F, 0x31,
                 0x34, 0x35, 0x37, 0x38, 0x39, 0x3B, 0x48, 0x4A, 0x55, 0x57}) {
    n[op] = 1;
  }
  for (int op : {0x10, 0x11, 0x12, 0x16, 0x17, 0x2D, 0x30, 0x4C, 0x50}) n[op] = 4;
  for (int op : {0x42, 0x43, 0x44, 0x4D, 0x4E, 0x56}) n[op] = 3;
  n[0x46] = 9;
  n[0x5A] = 5;
  // The member commands check their own lengths.
  for (int op = 0x1E; op <= 0x2B; op++) n[op] = anyLength;
  return n;
}();

base::Error lengthError(size_t n) {
  return base::Error::New(fmt::format("unsupported command or operand length {}", n));
}

const std::vector<double> flashSteps = {1.26, 1.32, 1.38, 1.44, 1.5, 1.56, 1.62, 1.56, 1.44, 1.32, 1.2, 1.0};

}  // namespace

int Scenario::selectEvent(std::uint8_t selector) const { return selector == 255 ? slot : selector; }

base::Result<bool> Scenario::execute(const kelmo::Map& terrain, std::uint8_t op, std::uint8_t group,
                                     base::ByteView data) {
  const int want = operandLengths[op];
  if (want == unlisted) return false;
  if (want >= 0 && static_cast<int>(data.size()) != want) return lengthError(data.size());
  const size_t n = data.size();
  switch (op) {
    case 0x01: {
      std::vector<base::Bytes> lines{base::Bytes(data.begin(), data.end())};
      while (script.size() >= 1 && script[0] == 0x65) {
        BASE_ASSIGN_OR_RETURN(command more, takeCommand(script.view()));
        script.advance(more.length);
        if (lines.size() < 4) lines.push_back(std::move(more.operands));
      }
      BASE_RETURN_IF_ERROR(beginDialogue(lines));
      return true;
    }
    case 0x02:
    case 0x03: {
      const int flag = base::U16(data, 0);
      if (flag >= flagCount) return lengthError(n);
      Flags[flag] = op == 0x02;
      return false;
    }
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07: {
      const int var = data[0], value = data[1];
      if (var >= variableCount) return lengthError(n);
      std::int16_t& v = Variables[var];
      if (op == 0x04) v = static_cast<std::int16_t>(value);
      if (op == 0x05) v = std::min<std::int16_t>(static_cast<std::int16_t>(v + value), 99);
      if (op == 0x06) v = static_cast<std::int16_t>(std::max(v - value, 0));
      if (op == 0x07) v = static_cast<std::int16_t>(random(value + 1));
      return false;
    }
    case 0x08:
    case 0x09:
      return eventChoice(op, group);
    case 0x0A:
      eraseActor(selectEvent(data[0]));
      return false;
    case 0x0B:
      script.clear();
      return false;
    case 0x0C:
      labels[data[0]] = script;
      return false;
    case 0x0D:
      script = labels[data[0]] ? *labels[data[0]] : scriptStart;
      return false;
    case 0x0E:
      keyWait = true;
      refreshActors();
      return true;
    case 0x10:
    case 0x11:
    case 0x12:
      return eventTransfer(op, data);
    case 0x13:
      pause = pauseUnitFrames * data[0];
      return data[0] > 0;
    case 0x14:
      changeItem(data[0], true);
      return false;
    case 0x15:
      BASE_RETURN_IF_ERROR(takeEventItem(data[0]));
      return false;
    case 0x16:
      Money = static_cast<std::uint32_t>(
          std::min<std::uint64_t>(std::uint64_t{Money} + base::U32(data, 0), 999999));
      return false;
    case 0x17: {
      const std::uint32_t amount = base::U32(data, 0);
      Money = Money > amount ? Money - amount : 0;
      return false;
    }
    case 0x18:
    case 0x19:
      BASE_RETURN_IF_ERROR(equipmentCommand(op, data[0], data[1]));
      return false;
    case 0x1A:
    case 0x1B:
      BASE_RETURN_IF_ERROR(spellCommand(op, data[0], data[1]));
      return false;
    case 0x1C:
      if (Party.size() < maxParty && std::find(Party.begin(), Party.end(), data[0]) == Party.end()) {
        Party.push_back(data[0]);
      }
      return false;
    case 0x1D:
      if (hasSave()) {
        for (size_t i = 0; i < Party.size() && i < maxParty; i++) saved[savedParty + 1 + i] = Party[i];
      }
      Party.erase(std::remove(Party.begin(), Party.end(), data[0]), Party.end());
      return false;
    case 0x2C:
      restoreMembers(data[0]);
      refreshPoison();
      return false;
    case 0x2D:
      setTeleportDestination(data);
      return false;
    case 0x2E:
      removeTeleportDestination(data);
      return false;
    case 0x2F:
      teleportLocked = data[0] == 0;
      return false;
    case 0x30:
      if (hasSave()) {
        std::copy(data.begin(), data.end(), saved.begin() + savedExitLocation);
        for (int i = 0; i < songNameBytes; i++) {
          saved[savedExitLocation + 4 + i] =
              static_cast<size_t>(i) < Music.size() ? static_cast<std::uint8_t>(Music[i]) : 0;
        }
      }
      return false;
    case 0x31:
      exitLocked = data[0] == 0;
      return false;
    case 0x32:
      Brightness = 1.2;
      flash = flashSteps;
      return true;
    case 0x33:
      shake = 12;
      return true;
    case 0x34:
    case 0x35:
    case 0x38:
    case 0x39: {
      static constexpr int from[] = {100, 0, 0, 0, 100, 200};
      static constexpr int to[] = {0, 100, 0, 0, 200, 100};
      fadeBrightness(from[op - 0x34], to[op - 0x34], data[0]);
      return data[0] > 0;
    }
    case 0x36:
    case 0x37:
      tintFrom = Palette;
      Palette = op == 0x36 ? static_cast<std::uint8_t>(data[0] + 1) : 0;
      tintSpeed = op == 0x36 ? data[1] : data[0];
      tintLeft = 7 * tintSpeed;
      tintStep = 0;
      return true;
    case 0x3A:
      refreshActors();
      changePictureAfterBlackFrame(base::U16(data, 0));
      return true;
    case 0x3B:
      reducedMenu = data[0] == 0;
      return false;
    case 0x3C:
    case 0x3D:
    case 0x3E:
      return eventShop(op);
    case 0x3F:
      return eventInn(group, data);
    case 0x42:
    case 0x43:
    case 0x44: {
      Encounter request{data[0], base::U16(data, 1),
                        eventBattleMusic ? *eventBattleMusic : terrain.BattleMusic};
      encounter = eventEncounter{request, op, group};
      return true;
    }
    case 0x46: {
      const std::string name = fixedString(data.first(songNameBytes));
      eventBattleMusic = name;
      if (name != Music) {
        if (!hasSave() || saved[savedVehicle] == onFoot) walkMusic = Music;
        Music = name;
      }
      return false;
    }
    case 0x47:
      Music = walkMusic;
      eventBattleMusic = walkMusic.empty() ? std::string("(OFF)") : walkMusic;
      return false;
    case 0x48:
      Effect = data[0] + 10;
      return false;
    case 0x4A:
    case 0x55:
      if (data[0] > 17) return lengthError(n);
      return eventPlayerCommand(op, data[0]);
    case 0x4B:
      if (data[1] > 17) return lengthError(n);
      return eventActorCommand(data);
    case 0x4C: {
      auto r = memberRecord(data[0]);
      if (!r.empty()) {
        put16(r, recordSheet, base::U16(data, 1));
        r[recordFrame] = data[3];
      }
      return false;
    }
    case 0x4D:
    case 0x4E:
      if (hasSave())
        std::copy(data.begin(), data.end(), saved.begin() + (op == 0x4D ? savedShipLook : savedAirshipLook));
      return false;
    case 0x4F:
    case 0x57:
    case 0x58: {
      const int ticks = op == 0x57 ? 4 * data[0] : op == 0x58 ? 1 : 2;
      refreshActors();
      if (ticks <= 0) return false;
      wait = 3 * ticks;
      afterWait = {};
      return true;
    }
    case 0x50:
    case 0x51: {
      if (Map != originMap) return false;
      const int first = selectEvent(data[0]);
      if (op == 0x50) {
        if (first == slot) movedSelf = true;
        placeActor(first, Point{data[2], data[3]});
      } else {
        const int second = selectEvent(data[1]);
        if (first == slot || second == slot) movedSelf = true;
        swapActors(first, second);
      }
      wait = actorRelocationWaitVSYNCs;
      return true;
    }
    case 0x52:
    case 0x53:
      PlayerVisible = op == 0x53;
      return false;
    case 0x56: {
      if (Map != originMap) return false;
      const int target = selectEvent(data[0]);
      if (target == slot) movedSelf = true;
      commandActor(target, data[2]);
      return false;
    }
    case 0x59:
      cancelMotions();
      return false;
    case 0x5A: {
      BASE_ASSIGN_OR_RETURN(bool holds, eventCondition(data));
      if (!holds) BASE_RETURN_IF_ERROR(skipBranch(0x6E, 0x6F, group));
      return false;
    }
    case 0x61:
    case 0x62:
      script.clear();
      (op == 0x61 ? Completed : ExitRequested) = true;
      return true;
    case 0x66:
    case 0x67:
      if (answers[group] != op - 0x66) BASE_RETURN_IF_ERROR(skipBranch(op, 0x68, group));
      return false;
    case 0x6A:
    case 0x6B:
    case 0x6C:
    case 0x6D:
      if (answers[group] != op - 0x6A) BASE_RETURN_IF_ERROR(skipBranch(op, 0x6E, group));
      return false;
    case 0x71:
    case 0x72:
      if (answers[group] != op - 0x71) BASE_RETURN_IF_ERROR(skipBranch(op, 0x73, group));
      return false;
    default:
      break;
  }
  if (op >= 0x1E && op <= 0x2B) {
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
