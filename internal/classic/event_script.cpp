/*
 * Runs the byte scripts of map events. runEvent picks a page of the object's event and calls
 * command until the script ends or a handler returns false; command fetches one byte, looks up its
 * handler and lets that handler read its own arguments. The script cursor in eventRun is therefore
 * shared by all handlers, and each must consume its arguments exactly, or the next byte is taken
 * for a command. The eventRun also carries what earlier commands did, such as an answered question
 * or a chosen song.
 */
#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "internal/classic/logic_task.h"
#include "internal/classic/script_commands.h"
#include "internal/classic/script_length.h"

namespace classic {

// A lone page mark does not end the script; two in a row do. Fewer than two bytes left also count
// as the end, so with 10 bytes the script is over at 9.
bool script::ended() const {
  return at + 2 > data.size() || (data[at] == pageMark && data[at + 1] == pageMark);
}

std::uint8_t script::peek() const { return at < data.size() ? data[at] : 0; }

// Past the end this yields 0 but still advances, so a cut script keeps moving towards ended.
std::uint8_t script::fetch() {
  std::uint8_t b = peek();
  ++at;
  return b;
}

// Returns fewer bytes when the data runs out but always advances by the full count: at 8 of 10
// bytes, take(4) gives 2 bytes and leaves the cursor at 12.
base::Bytes script::take(std::size_t count) {
  base::Bytes out;
  if (at < data.size()) {
    auto from = data.begin() + static_cast<std::ptrdiff_t>(at);
    out.assign(from, from + static_cast<std::ptrdiff_t>(std::min(count, data.size() - at)));
  }
  at += count;
  return out;
}

// Low byte first. A word cut off by the end of the data reads as 0.
int script::word() {
  base::Bytes b = take(2);
  return b.size() < 2 ? 0 : b[0] | (b[1] << 8);
}

// The top bit is a sign and not part of a two's complement value: 0x8005 gives 5 and -1. Zero can
// be negative too, so 0x8000 still means clearing flag 0 or removing item 0.
script::signedNumber script::number() {
  int w = word();
  if ((w & 0x8000) != 0) return {w & 0x7FFF, -1};
  return {w, +1};
}

void script::skip() {
  at += static_cast<std::size_t>(
      Length(at < data.size() ? base::ByteView(data).subspan(at) : base::ByteView{}));
}

void script::skipRest() {
  while (!ended()) skip();
}

void logicTask::runEvent(int index) {
  // Kept to tell at the end whether a command moved the party to another screen.
  const int screen = State.Screen;
  draw(0, false);
  field.eventRan(index);
  history.beginEvent();
  // Every way out, the quit signal too; neither step waits.
  struct leaving {
    logicTask& t;
    ~leaving() {
      t.rememberPage();
      t.history.endEvent();
    }
  } guard{*this};

  // The trace is filled before the range check, so an object without a valid event is recorded as
  // well.
  const int number = field.at(index).event;
  traced = EventTrace{.Map = field.bank(), .Slot = number, .Running = false};
  tracing = true;
  if (number < 0 || number >= static_cast<int>(field.level()->events.size())) return;

  eventRecord record = field.level()->record(static_cast<std::size_t>(number));
  int page = selectPage(record.headers(), State);
  // The script takes over the record's bytes; the page offset is held apart from them and can
  // still be read.
  eventRun run{
      .script = {.data = std::move(record.bytes), .at = record.pages[static_cast<size_t>(page)] + 10},
      .object = index};
  while (!run.script.ended()) {
    // A handler that returns false ends the event at once, without the closing steps below. The
    // guard still runs.
    if (!command(run)) return;
  }
  // The event does not finish while a key is held, so the press that closed the last message is
  // over before control returns.
  closeMessage();
  while (input.key() != 0) frame();
  if (State.Screen != screen) field.forgetLastEvent();
}

namespace {

template <class Act>
void eachMember(State& state, Act&& act) {
  // Empty party slots are passed over, so act gets a present member each time.
  for (int slot = 0; slot < partySize; ++slot) {
    if (Member* m = state.member(slot)) act(*m);
  }
}

}  // namespace

bool logicTask::command(eventRun& run) { return (this->*scriptCommandOf(run.script.fetch()).run)(run); }

bool logicTask::noCommand(eventRun&) { return true; }

bool logicTask::showText(eventRun& run) {
  script& s = run.script;
  // The first byte is the length of the text that follows it.
  base::Bytes text = s.take(s.fetch());
  startHistory();
  rememberPage();
  openMessage();
  print(decodeText(text));
  // Waiting for the release first keeps a key that is still held from dismissing the new text at
  // once.
  waitRelease();
  waitMessagePress();
  return true;
}

// Reached after the commands of an accepted question: the rest belongs to the other answer and is
// skipped. Without an accepted question the script simply goes on.
bool logicTask::skipAlternative(eventRun& run) {
  if (run.chose) run.script.skipRest();
  return true;
}

// On yes the script continues right here. On no it continues after the next ':' command, or ends
// if there is none.
bool logicTask::ask(eventRun& run) {
  if (askEvent()) {
    run.chose = true;
    return true;
  }
  script& s = run.script;
  // Steps over whole commands, so a ':' inside a text or an argument is not mistaken for the
  // divider.
  while (!s.ended()) {
    if (s.peek() == ':') {
      s.fetch();
      break;
    }
    s.skip();
  }
  return true;
}

bool logicTask::playSound(eventRun& run) {
  std::uint8_t n = run.script.fetch();
  // Numbers below 100 are songs and are kept in State; the others are effects counted from 10, so
  // 100 plays effect 10. The song mark makes a later fightBattle leave the chosen music on.
  if (n < 100) {
    State.Song = n;
    song(n);
    run.song = true;
  } else {
    effect(n - 90);
  }
  return true;
}

bool logicTask::partyChange(eventRun& run) {
  auto [id, sign] = run.script.number();
  changeParty(id, sign);
  return true;
}

bool logicTask::poisonParty(eventRun&) {
  eachMember(State, [](Member& m) {
    // The fallen are left out, so they do not gain the status.
    if (m.HP() != 0) m.bytes[memberStatus] |= Poisoned;
  });
  return true;
}

bool logicTask::screenEffect(eventRun& run) {
  screenCommand(run);
  return true;
}

bool logicTask::setFlag(eventRun& run) {
  auto [flag, sign] = run.script.number();
  // The number can reach 0x7FFF, so it is checked before it is used as a flag index.
  if (flag < flagCount) State.setFlag(flag, sign > 0);
  return true;
}

bool logicTask::giveGold(eventRun& run) {
  auto [amount, sign] = run.script.number();
  State.addGold(sign * amount);
  return true;
}

bool logicTask::changeHP(eventRun& run) {
  script::signedNumber n = run.script.number();
  int change = n.sign * n.value;
  eachMember(State, [change](Member& m) {
    // Healing does not raise the fallen.
    if (m.HP() == 0) return;
    // The current limit is stored first, because the next line clamps to it. With 30 of 40 HP, a
    // change of +20 gives 40 and one of -50 gives 0.
    m.setWord(memberMaxHP, m.hpLimit());
    m.setWord(memberHP, std::min(std::max(m.HP() + change, 0), m.MaxHP()));
  });
  return survive();
}

bool logicTask::giveItem(eventRun& run) {
  script& s = run.script;
  auto [id, sign] = s.number();
  if (sign < 0) {
    State.removeItem(id & 0xFF);
  } else if (!State.addItem(id & 0xFF)) {
    // With no room the rest of the script is dropped, so commands that follow the gift, such as
    // setting a flag, do not run.
    openMessage();
    print("持物がいっぱいです。_");
    s.skipRest();
  }
  return true;
}

bool logicTask::jumpTo(eventRun& run) {
  int screen = run.script.word();
  // The cell counts along the rows: ScreenColumns + 2 is column 2 of row 1.
  int cell = run.script.fetch();
  teleport(screen, cell % ScreenColumns, cell / ScreenColumns);
  return true;
}

bool logicTask::changeMP(eventRun& run) {
  script::signedNumber n = run.script.number();
  int change = n.sign * n.value;
  // Unlike changeHP, this includes the fallen and needs no check for survivors.
  eachMember(State, [change](Member& m) {
    m.setWord(memberMaxMP, m.mpLimit());
    m.setWord(memberMP, std::min(std::max(m.MP() + change, 0), m.MaxMP()));
  });
  return true;
}

bool logicTask::stayAtInn(eventRun& run) {
  auto [price, sign] = run.script.number();
  inn(sign * price);
  return true;
}

bool logicTask::paralyse(eventRun&) {
  for (int slot = 0; slot < partySize; ++slot) {
    Member* m = State.member(slot);
    if (m != nullptr && m->HP() != 0 && (m->Status() & Paralyzed) == 0) {
      m->bytes[memberStatus] |= Paralyzed;
      // One member is struck by each command, the first in party order who is standing and not yet
      // paralysed.
      break;
    }
  }
  return survive();
}

bool logicTask::endGame(eventRun&) {
  sounds.push_back(classic::Sound{StopSound, 0});
  alive = false;
  return false;
}

bool logicTask::openShop(eventRun& run) {
  base::Bytes goods = run.script.take(4);
  openMessage();
  shop(goods);
  redrawScreen();
  windowing.messageGone();
  drawAll();
  return true;
}

bool logicTask::setReturn(eventRun& run) {
  int screen = run.script.word();
  int cell = run.script.fetch();
  // Tone and song are saved with the place, so that all three describe the same moment.
  State.Return = Place{.Screen = screen, .X = cell % ScreenColumns, .Y = cell / ScreenColumns};
  State.ReturnTone = State.Tone;
  State.ReturnSong = State.Song;
  return true;
}

bool logicTask::moveObject(eventRun& run) {
  directObject(run);
  return true;
}

bool logicTask::movePlayer(eventRun& run) {
  // The argument is a digit character, turned into its value here.
  directPlayer(run.script.fetch() - '0');
  return true;
}

bool logicTask::giveExperience(eventRun& run) {
  auto [amount, sign] = run.script.number();
  // Widened before the multiplication, so the signed amount is computed in 64 bits.
  for (int slot = 0; slot < partySize; ++slot) gainExperience(slot, std::int64_t{sign} * amount);
  return true;
}

bool logicTask::fightBattle(eventRun& run) {
  script& s = run.script;
  std::uint8_t group = s.fetch();
  closeMessage();
  // Battle music is started unless the script has already chosen a song.
  if (!run.song) song(partyRules.battleSong());
  int result = battle(group, true);
  checkParty();
  if (!alive) return false;
  if (result == battleEscaped) {
    // After an escape the remaining commands, which may hold what follows a victory, are not run.
    s.skipRest();
  } else {
    drawAll();
  }
  return true;
}

// Checks the party after harm. False means that the game is over, and the handler passes it on to
// stop the event.
bool logicTask::survive() {
  checkParty();
  if (alive) return true;
  openMessage();
  print("全滅してしまった‥‥_");
  return false;
}

void logicTask::changeParty(int id, int sign) {
  auto& party = State.Party;
  // A number of 256 or more would store only its low byte, which could name another member.
  if (id < 256) {
    auto slot = static_cast<std::uint8_t>(id);
    if (sign < 0) {
      if (auto it = std::find(party.begin(), party.end(), slot); it != party.end()) {
        // Closes the gap so that members stay in front: taking 3 out of {0, 3, 2, none} gives {0,
        // 2, none, none}.
        std::move(it + 1, party.end(), it);
        party.back() = noMember;
      }
    } else {
      for (auto& p : party) {
        // A member who is already in the party is met before the first free slot, so nobody joins
        // twice. A full party stays as it is.
        if (p == slot) break;
        if (p >= memberCount) {
          p = slot;
          break;
        }
      }
    }
  }
  // The player is drawn as the first member, who may have just changed.
  if (const Member* first = State.member(0)) {
    closeMessage();
    setPlayer(first->Figure());
    draw(0, false);
  }
}

void logicTask::screenCommand(eventRun& run) {
  switch (run.script.fetch()) {
    case '0':
      flash();
      break;
    case '1':
      setTone(toneBright, 0);
      break;
    case '2':
      setTone(toneDark, 0);
      break;
    case '3':
      setTone(toneRed, 0);
      break;
    case '4':
      setTone(toneBlue, 0);
      break;
    case '5':
      setTone(toneDim, 0);
      break;
    case '6':
      setTone(noTone, 0);
      break;
    case '7':
      shakeScreen();
      break;
    case '8':
      delay(1000);
      break;
    case '9':
      erase(run.object);
      break;
    default:
      break;
  }
}

void logicTask::erase(int index) {
  const object& o = field.at(index);
  if (o.event < 0 || o.event >= static_cast<int>(field.level()->events.size())) return;
  // An earlier command may have changed the screen, and then the object's event no longer belongs
  // to the one shown.
  if (field.level()->screen(static_cast<std::size_t>(o.event)) != State.Screen) return;
  bool onScreen = inScreen(o.x, o.y);
  auto cell = static_cast<std::size_t>(o.x + ScreenColumns * o.y);
  // A piece of scenery without a wander flag is part of the map, so its cell has to be restored.
  // The cell number is used just when the object is on the screen, as it would be no valid index
  // otherwise.
  if (o.figure >= firstPiece && (o.flags & wanderMask) == 0 && onScreen)
    field.restoreCell(cell, State.Screen);
  closeMessage();
  if (onScreen) field.show(cell);
  // Removal comes last because o refers to the entry in the field.
  field.remove(index);
}

void logicTask::teleport(int screen, int x, int y) {
  if (screen >= worldSide * worldSide || y >= ScreenRows)
    fail(base::Error::New(fmt::format("event moves to invalid screen {}, tile ({}, {})", screen, x, y)));
  // The positions have to be saved while State still names the old screen; jump comes after that.
  savePositions(State.Screen);
  field.putPlayer(point{x, y});
  jump(screen);
  // The new screen is loaded and drawn between the two fades.
  fadeTo(1, 16);
  redrawScreen();
  windowing.messageGone();
  loadScreen(true);
  drawAll();
  fadeTo(15, 0);
}

void logicTask::directObject(eventRun& run) {
  const int index = run.object;
  if (index >= field.count()) return;
  const object& o = field.at(index);
  // The way byte is left to be read as the next command.
  if (o.figure >= firstPiece && (o.flags & wanderMask) == 0) return;
  closeMessage();
  // A removed object cannot finish its step.
  while (o.step > 0 && o.x != removed) draw(index, true);
  if (o.figure < firstPiece && !run.directed) {
    // The figures are checked once per event; the mark spares later commands the same work.
    if (auto set = characterSet(o.figure); !set) fail(set.error());
    run.directed = true;
  }
  std::uint8_t way = run.script.fetch();
  // '0' to '3' turn the object and higher digits walk it. The low two bits of the character are
  // the direction either way: '2' turns to 2, '5' walks towards 1.
  if (way - '0' < 4) {
    field.face(index, static_cast<Direction>(way & 3));
    drawObject(index, 0, true, 0);
    delay(120);
    return;
  }
  move(index, static_cast<Direction>(way & 3), tileClass(o.x, o.y));
  for (int i = 0; i < 4; ++i) {
    int u = delayUpdates(60);
    drawWalk(index, u, 1, true);
    wait(u);
  }
}

void logicTask::directPlayer(int argument) {
  const object& player = field.at(0);
  closeMessage();
  // 0 to 3 turn the player and 4 to 7 walk: 6 is a step in direction 2.
  if (argument <= 3) {
    field.face(0, static_cast<Direction>(argument & 3));
    draw(0, false);
    delay(120);
    return;
  }
  auto d = static_cast<Direction>(argument & 3);
  int result = move(0, d, State.Vehicle);
  int nx = player.x + directions[d].x, ny = player.y + directions[d].y;
  // A result from bumpedIdle upwards carries the index of the object that was hit. One without an
  // event is treated as something to board.
  if (result >= bumpedIdle && field.at(result - bumpedIdle).event < 0) {
    board(nx, ny);
    return;
  }
  if (State.Vehicle == OnBoat && landing(nx, ny)) {
    board(nx, ny);
    return;
  }
  // Apart from the edge, the step is drawn out in four parts.
  if (result != atEdge) {
    for (int i = 0; i < 4; ++i) {
      int u = delayUpdates(60);
      drawWalk(0, u, 1, false);
      wait(u);
    }
    return;
  }
  draw(0, false);
  // Both are read before cross, which can change them.
  const int screen = State.Screen, fromBank = field.bank();
  cross(d);
  if (State.Screen == screen) return;
  field.backAcross();
  // Positions are saved under the old screen's number when the bank is still the same.
  if (field.bank() == fromBank) savePositions(screen);
  loadScreen(true);
  drawAll();
}

}  // namespace classic
