#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "internal/base/bytes.h"
#include "internal/base/result.h"

namespace kelmo {

// The rest of a running event script: a position in bytes shared with the whole script and its marks, so
// moving on by a command copies nothing.
class scriptBytes {
 public:
  scriptBytes() = default;
  scriptBytes(base::Bytes bytes)  // NOLINT: implicit by design
      : buf_(std::make_shared<const base::Bytes>(std::move(bytes))) {}
  scriptBytes(std::initializer_list<std::uint8_t> bytes) : scriptBytes(base::Bytes(bytes)) {}

  bool empty() const { return size() == 0; }
  size_t size() const { return buf_ ? buf_->size() - pos_ : 0; }
  std::uint8_t operator[](size_t i) const { return (*buf_)[pos_ + i]; }
  base::ByteView view() const { return buf_ ? base::ByteView(*buf_).subspan(pos_) : base::ByteView(); }
  void advance(size_t n) { pos_ += n < size() ? n : size(); }
  void clear() {
    buf_.reset();
    pos_ = 0;
  }
  friend bool operator==(const scriptBytes& a, const base::Bytes& b) {
    base::ByteView v = a.view();
    return v.size() == b.size() && std::equal(v.begin(), v.end(), b.begin());
  }

 private:
  std::shared_ptr<const base::Bytes> buf_;
  size_t pos_ = 0;
};

inline const base::Error errTruncatedCommand = base::Error::New("truncated event command");

// The opcodes of the command records. Opcode 0 ends a script.
enum class opcode : std::uint8_t {
  end = 0x00,
  text = 0x01,
  flagOn = 0x02,
  flagOff = 0x03,
  setVariable = 0x04,
  addVariable = 0x05,
  subtractVariable = 0x06,
  randomVariable = 0x07,
  yesNo = 0x08,
  choose = 0x09,
  eraseEvent = 0x0A,
  endScript = 0x0B,
  setMark = 0x0C,
  goToMark = 0x0D,
  waitKey = 0x0E,
  movePlayer = 0x10,
  moveShip = 0x11,
  moveAirship = 0x12,
  pause = 0x13,
  addItem = 0x14,
  removeItem = 0x15,
  addMoney = 0x16,
  removeMoney = 0x17,
  equip = 0x18,
  unequip = 0x19,
  learnSpell = 0x1A,
  forgetSpell = 0x1B,
  join = 0x1C,
  leave = 0x1D,
  addExperience = 0x1E,
  removeExperience = 0x1F,
  levelUp = 0x20,
  levelDown = 0x21,
  addHP = 0x22,
  removeHP = 0x23,
  addMP = 0x24,
  removeMP = 0x25,
  poison = 0x26,
  curePoison = 0x27,
  paralyse = 0x28,
  cureParalysis = 0x29,
  knockOut = 0x2A,
  revive = 0x2B,
  recover = 0x2C,
  addTeleport = 0x2D,
  removeTeleport = 0x2E,
  allowTeleport = 0x2F,
  setCaveExit = 0x30,
  allowCaveExit = 0x31,
  flash = 0x32,
  shake = 0x33,
  fadeOutBlack = 0x34,
  fadeInBlack = 0x35,
  tint = 0x36,
  untint = 0x37,
  fadeOutWhite = 0x38,
  fadeInWhite = 0x39,
  showPicture = 0x3A,
  allowReorder = 0x3B,
  shop = 0x3C,
  shopBuying = 0x3D,
  shopSelling = 0x3E,
  inn = 0x3F,
  weakBattle = 0x42,
  battle = 0x43,
  losableBattle = 0x44,
  changeSong = 0x46,
  restoreSong = 0x47,
  soundEffect = 0x48,
  movePlayerOnce = 0x4A,
  moveEventOnce = 0x4B,
  memberLook = 0x4C,
  shipLook = 0x4D,
  airshipLook = 0x4E,
  runMotionsHalf = 0x4F,
  placeEvent = 0x50,
  swapEvents = 0x51,
  hidePlayer = 0x52,
  showPlayer = 0x53,
  playerMotion = 0x55,
  eventMotion = 0x56,
  runMotions = 0x57,
  runMotionsQuarter = 0x58,
  cancelMotions = 0x59,
  condition = 0x5A,
  endToTitle = 0x61,
  endToSystem = 0x62,
  separator = 0x63,
  moreText = 0x65,
  yesBranch = 0x66,
  noBranch = 0x67,
  yesNoEnd = 0x68,
  option = 0x69,
  option1Branch = 0x6A,
  option2Branch = 0x6B,
  option3Branch = 0x6C,
  option4Branch = 0x6D,
  choiceEnd = 0x6E,
  conditionEnd = 0x6F,
  stockItem = 0x70,
  wonBranch = 0x71,
  lostBranch = 0x72,
  battleEnd = 0x73,
};

constexpr std::uint8_t code(opcode op) { return static_cast<std::uint8_t>(op); }

// The construction tool's name of an opcode and its exact operand count; an empty name is no command.
struct scriptCommand {
  std::string_view name;
  int length = 0;
};

// The length of the opcodes whose operands are a Shift_JIS text of any length.
inline constexpr int textOperands = -1;

// Every reader of command records, the event machine and the dump, takes names and lengths from here.
extern const std::array<scriptCommand, 256> scriptCommands;

struct command {
  std::uint8_t op = 0;
  std::uint8_t group = 0;
  base::Bytes operands{};
  size_t length = 0;      // of the whole record
  base::ByteView rest{};  // the bytes after the record, in the script split
};

// Splits the first command record off a script: opcode, operand length N, branch group, N operands.
base::Result<command> takeCommand(base::ByteView script);

}  // namespace kelmo
