/*
 * Decides whether a figure spoken to turns to face the player, shows that turn while its event
 * runs, and puts the old direction back afterwards. canTurnToPlayer weighs the table for the work,
 * then a comparison of the standing picture with the turned one, and leaves a trace of its
 * reasons. talkFacing then makes the turn and records it as a hold, which expireTurnHold or the
 * next talk ends. The room called turning carries what these steps share: the holds, the
 * comparisons already made and the hash of the work. Holds name a figure by its index, so each is
 * tested against the current screen, event and direction before it is trusted.
 */
#include "internal/classic/turning.h"

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>

#include "internal/classic/logic_task.h"
#include "internal/classic/traces.h"
#include "internal/classic/turning_room.h"
#include "internal/classic/work_hash.h"

namespace classic {
namespace {

// The first three are the limits differs applies. A value exactly on a limit passes.
constexpr double dotOverlap = 0.3;
constexpr double colourShare = 0.7;
constexpr double newColours = 0.2;
// A colour covering less than this share of the standing picture counts as absent there, so a few
// stray dots do not make it familiar.
constexpr double present = 0.02;

figureMasks each(std::initializer_list<std::uint8_t> figures, std::uint8_t mask) {
  figureMasks out;
  for (std::uint8_t f : figures) out[f] = mask;
  return out;
}

// Relies on the four directions being numbered in order round the circle: 3 gives 5 % 4 = 1.
Direction opposite(Direction d) { return static_cast<Direction>((d + 2) % 4); }

// 0 outside a picture whose pixels fall short of its size.
std::uint8_t dot(const Picture& p, int x, int y) {
  // Only the whole index is checked, so x must stay below the width, or the dot would come from
  // the next row. The loops below keep to that.
  std::size_t at =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) + static_cast<std::size_t>(x);
  return at < p.pixels.size() ? p.pixels[at] : Transparent;
}

}  // namespace

// Work hash, then figure, then mask. For listed an empty entry gives 0 for each figure, the same
// answer as a hash that is not here.
const turnTable noTurn{
    {"1e1dda8e7c85f04d", {{60, 0x0B}, {63, 0x0B}}},
    {"2774e842f8e82fa1", {{60, 0x0B}, {63, 0x0B}}},
    {"44ddd5d169a6a055", {{60, 0x0B}, {63, 0x0B}}},
    {"c73f6569567fc2f5", {{60, 0x0B}, {63, 0x0B}}},
    {"3499adc71e1db123", each({1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18,
                               19, 20, 21, 23, 24, 25, 26, 27, 28, 29, 30, 31, 35, 36, 37, 38, 39,
                               40, 41, 42, 43, 45, 46, 48, 49, 50, 54, 55, 56, 57, 61, 62, 63},
                              0x0B)},
    {"ef3e562385bc3de9", {{28, 0x10}, {42, 0x09}, {43, 0x0B}, {49, 0x01}, {56, 0x0B}}},
    {"001b7878970e0859", {}},
    {"055619aa39c56085", {}},
    {"0706e9a14a9b6f37", {}},
    {"0850c960cd6bba3a", {}},
    {"0a8272f7f450cd4e", {}},
    {"1129cadc2a030dd3", {}},
    {"115f6a3c2fb1bbe5", {}},
    {"13558abc69e5cd26", {}},
    {"17f1f2d8b5d41b69", {}},
    {"1c4d48b5caaddddc", {}},
    {"20b0e20950507ffc", {}},
    {"20f93c6755a4f30c", {}},
    {"21b0138658b52168", {}},
    {"22da3d340081ae47", {}},
    {"24eb748571e51745", {}},
    {"274b8df0b11164fe", {}},
    {"28f11868ff2930b5", {}},
    {"2932da7bffe449ff", {}},
    {"29e1fe43a4d82066", {}},
    {"2a4cff6ead375458", {}},
    {"35df6a36b805c234", {}},
    {"36c9fc1f9fa52809", {}},
    {"37f58ae1c06714af", {}},
    {"3caf540dc13772e9", {}},
    {"3e716517044dbb26", {}},
    {"3ec25d0857a4ebe3", {}},
    {"482bc074951470f3", {}},
    {"4bb6f76e2a46f43a", {}},
    {"5413d4a182903bec", {}},
    {"549ce717ace2520a", {}},
    {"58e3a282ef8743b8", {}},
    {"5ad48a91e9b86898", {}},
    {"61bbe5d8cc3a1fb7", {}},
    {"65016a517609fa36", {}},
    {"6610134b160c0218", {}},
    {"66faf893c7e935ca", {}},
    {"6bd6dce5dab859da", {}},
    {"717d3df58b3db32b", {}},
    {"735f606abce7c274", {}},
    {"78c5f3e75df7c3ac", {}},
    {"7f25d24450123ef2", {}},
    {"80c0f3378739c785", {}},
    {"81113fe7639f44f5", {}},
    {"83cf97061ddefbcf", {}},
    {"887a7ab0c7ffc50e", {}},
    {"89be005cd43042a9", {}},
    {"8fade219be3106b3", {}},
    {"934ca55449c8ec53", {}},
    {"9553eec2a0f6bc0d", {}},
    {"97cb8d8b8335ef06", {}},
    {"a62b1af3458165fd", {}},
    {"a63b01b252c712eb", {}},
    {"a78403a30bff6d01", {}},
    {"a97b170a8c455699", {}},
    {"ac907c3f954273bb", {}},
    {"b0a3b96ccf9abe6b", {}},
    {"b450e45072a9aabe", {}},
    {"b5ba9cfbe99203ba", {}},
    {"b6fcdbb05d07aca9", {}},
    {"b91db88d74654278", {}},
    {"ba59fddf801ea689", {}},
    {"bc6dd60d91e6b3bd", {}},
    {"c8b2139d05f5d2fb", {}},
    {"c8ebdc32a71d89a6", {}},
    {"c95a7e3a876f6d47", {}},
    {"c98b838acded5101", {}},
    {"c9abd0aae904a573", {}},
    {"ca487ab9a957387e", {}},
    {"cd134087ab0d8acf", {}},
    {"ce48490d74cac8b5", {}},
    {"cfe52af68694aa4b", {}},
    {"d41491b596547f42", {}},
    {"d89969e64c4ca6db", {}},
    {"d8faae01f5dcb8b0", {}},
    {"d9a8085c4a19358e", {}},
    {"d9ae4fbf9abc0fb6", {}},
    {"df1bd40b2bbd965a", {}},
    {"e023f5ab1c155c15", {}},
    {"e5ef5fb18f4e625c", {}},
    {"ebad0bd9bf96cf30", {}},
    {"eef1a55bfac49236", {}},
    {"f23758a407d6c402", {}},
    {"fbf072897fe6674b", {}},
    {"fc50c4b3a42b9627", {}},
    {"fe1ba5f3ac2142d5", {}},
};

// Returns plain counts, not shares: the caller divides by the total. Transparent dots are left out
// of both, so a blank picture gives a total of 0.
std::pair<std::array<int, 256>, int> colourShares(const Picture& picture) {
  std::array<int, 256> counts{};
  int total = 0;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      std::uint8_t c = dot(picture, x, y);
      if (c == Transparent) continue;
      ++counts[c];
      ++total;
    }
  }
  return {counts, total};
}

// If the standing picture is all colour 5 and the turned one is 90% colour 5 and 10% colour 7,
// Colors is min(1, 0.9) + min(0, 0.1) = 0.9, and New is 0.1 because colour 7 is missing from the
// standing picture.
likeness pictureLikeness(const Picture& standing, const Picture& turned) {
  int either = 0, both = 0;
  // Shapes are compared only where both pictures have room, aligned at the first row and column.
  // The colour counts further down take in the whole of each picture.
  for (int y = 0; y < std::min(standing.height, turned.height); ++y) {
    for (int x = 0; x < std::min(standing.width, turned.width); ++x) {
      bool s = dot(standing, x, y) != Transparent, t = dot(turned, x, y) != Transparent;
      either += s || t;
      both += s && t;
    }
  }
  auto [standingCounts, standingTotal] = colourShares(standing);
  auto [turnedCounts, turnedTotal] = colourShares(turned);
  // Must come before the loop, which divides by both totals.
  if (standingTotal == 0 || turnedTotal == 0) return {};
  likeness l;
  // Drawn points that lie only outside the common rectangle would make 0/0, which no threshold catches.
  l.Overlap = either == 0 ? 0 : static_cast<double>(both) / either;
  for (std::size_t c = 0; c < 256; ++c) {
    double standingDots = static_cast<double>(standingCounts[c]) / standingTotal;
    double turnedDots = static_cast<double>(turnedCounts[c]) / turnedTotal;
    l.Colors += std::min(standingDots, turnedDots);
    if (standingDots < present) l.New += turnedDots;
  }
  return l;
}

// Names the first limit that fails, with its figure, as in "DOTS<0.30". An empty string means the
// pictures are alike enough to turn.
std::string differs(const likeness& l) {
  if (l.Overlap < dotOverlap) return fmt::format("DOTS<{:.2f}", dotOverlap);
  if (l.Colors < colourShare) return fmt::format("COLORS<{:.2f}", colourShare);
  if (l.New > newColours) return fmt::format("NEW>{:.2f}", newColours);
  return {};
}

// 0 stands for no entry. An absent or empty table is answered before the work is hashed.
std::uint8_t turningRoom::listed(std::uint8_t figure, const base::FileView* work) {
  if (noTurnTable == nullptr || noTurnTable->empty()) return 0;
  if (!workHashed) {
    // Set before hashing, so a failure is not tried again. The first work asked about settles the
    // hash for later calls too.
    workHashed = true;
    auto hash = WorkHash(work);
    // A work without a hash matches none in the table.
    workHash = hash ? *hash : std::string();
  }
  auto entry = noTurnTable->find(workHash);
  if (entry == noTurnTable->end()) return 0;
  auto mask = entry->second.find(figure);
  return mask == entry->second.end() ? 0 : mask->second;
}

// Finds a hold by index alone, even one that no longer applies; turnHeld adds that test.
std::optional<std::size_t> turningRoom::holdOf(int index) const {
  for (std::size_t at = 0; at < held.size(); ++at) {
    if (held[at].index == index) return at;
  }
  return std::nullopt;
}

std::uint8_t logicTask::listed(std::uint8_t figure) { return turning.listed(figure, data.get()); }

bool logicTask::keptFromTurning(std::uint8_t figure, Direction d) {
  return turning.keptFromTurning(figure, d, data.get());
}

bool logicTask::madeToTurn(std::uint8_t figure, Direction d) {
  return turning.madeToTurn(figure, d, data.get());
}

// A figure without a character set is noted, so the set is not looked for at each call.
bool logicTask::directional(std::uint8_t figure) {
  if (figure >= firstPiece || turning.lacksPictures(figure)) return false;
  if (characterSet(figure)) return true;
  turning.noteLacksPictures(figure);
  return false;
}

// The cheap tests stand first, so pictures are asked for only when a wandering figure other than
// the player needs them.
bool logicTask::walkerFaces(int index) {
  const object& o = field.at(index);
  return comforts.walkFacing && index != 0 && (o.flags & wanderMask) != 0 && directional(o.figure) &&
         !keptFromTurning(o.figure, o.dir);
}

// The index is checked before the field is read, since another screen may have fewer objects. A
// figure that something else has since turned or replaced no longer matches its hold.
bool logicTask::holding(const turnHold& hold) const {
  if (hold.screen != State.Screen || hold.index < 0 || hold.index >= field.count()) return false;
  const object& o = field.at(hold.index);
  return o.event == hold.event && o.dir == hold.turned;
}

std::optional<std::size_t> logicTask::holdOf(int index) const { return turning.holdOf(index); }

bool logicTask::turnHeld(int index) const {
  auto at = holdOf(index);
  return at && holding(turning.hold(*at));
}

bool logicTask::facesNow(int index) { return walkerFaces(index) || turnHeld(index); }

bool logicTask::canTurnToPlayer(int index) {
  const object& o = field.at(index);
  // Returns before any trace is made, so the trace of an earlier talk stays in place.
  if (!comforts.turnToPlayer || o.event < 0 || o.figure >= firstPiece) return false;
  TurnTrace trace{.Figure = o.figure, .Turned = opposite(field.at(0).dir)};
  trace.Pictures = directional(o.figure);
  if (trace.Pictures) {
    // South is what the standing pictures show already: never held back, never forced.
    trace.Listed = trace.Turned != South && keptFromTurning(o.figure, trace.Turned);
    // A listed figure is settled here: its pictures are not compared and madeToTurn is not asked.
    if (trace.Listed) {
      trace.Why = "LISTED";
    } else {
      auto [look, why] = turnLooksTheSame(o.figure, trace.Turned);
      trace.Overlap = static_cast<float>(look.likeness.Overlap);
      trace.Colors = static_cast<float>(look.likeness.Colors);
      trace.New = static_cast<float>(look.likeness.New);
      trace.Read = look.read;
      trace.Why = why;
      trace.Turns = why.empty();
      // Asked after the comparison, so a forced turn still leaves its measures in the trace and
      // only the verdict is overruled.
      trace.Forced = trace.Turned != South && madeToTurn(o.figure, trace.Turned);
      if (trace.Forced) {
        trace.Why.clear();
        trace.Turns = true;
      }
    }
  }
  turning.trace(trace);
  return trace.Turns;
}

std::pair<turnLook, std::string> logicTask::turnLooksTheSame(std::uint8_t figure, Direction turned) {
  turnKey key{figure, turned};
  const turnLook* kept = turning.look(key);
  if (kept == nullptr) {
    turnLook look;
    auto standing = sheet(standingSheet(0));
    auto walking = characterSet(figure);
    // The standing sheet may hold fewer pictures than the figure's number. The walking set has two
    // places for each direction, so direction 3 reads picture 6.
    if (standing && walking && figure < (*standing)->size()) {
      look.likeness =
          pictureLikeness((**standing)[figure], (**walking)[2 * static_cast<std::size_t>(turned % 4)]);
      look.read = true;
    }
    // An unreadable pair is kept too, so its files are not tried again.
    kept = &turning.keepLook(key, look);
  }
  std::string why;
  // A pair that could not be read gives no reason, which the caller takes as leave to turn.
  if (kept->read && turned != South) why = differs(kept->likeness);
  return {*kept, why};
}

void logicTask::talkFacing(int index) {
  // An earlier turn is undone first, so that the direction saved below is the figure's own and not
  // the one it was turned to last time.
  if (auto at = holdOf(index)) endTurnHold(*at);
  const object& o = field.at(index);
  const int screen = State.Screen, event = o.event;
  const Direction was = o.dir;
  field.face(index, opposite(field.at(0).dir));
  drawObject(index, 0, true, 0);
  // o refers to the object itself, so o.dir is already the new direction here. The hold begins
  // before the event, so turnHeld answers for the figure while it runs.
  turning.beginHold(turnHold{.index = index, .event = event, .screen = screen, .was = was, .turned = o.dir});
  runEvent(index);
  // The event may have changed the holds, so the position is looked up anew and the event compared
  // before going on.
  auto at = holdOf(index);
  if (!at || turning.hold(*at).event != event) return;
  // A wanderer gets its direction back at once; others stay turned until the hold expires.
  if ((field.at(index).flags & wanderMask) != 0) {
    endTurnHold(*at);
  } else {
    turning.expireAfter(*at, clock);
  }
}

// The hold is removed in any case, but the old direction returns only if the figure still matches
// it and is not in the middle of a step.
void logicTask::endTurnHold(std::size_t at) {
  turnHold hold = turning.takeHold(at);
  if (!holding(hold)) return;
  if (field.at(hold.index).step == 0) field.face(hold.index, hold.was);
}

void logicTask::expireTurnHold() {
  // Runs from the last hold to the first, so removing one does not move those still to be visited.
  // With three holds it visits 2, 1 and 0.
  for (std::size_t at = turning.holds(); at-- > 0;) {
    const turnHold& hold = turning.hold(at);
    // After a change of screen the hold goes even if no expiry was set, and no figure is turned.
    // On the same screen a negative until keeps it, whatever the clock says.
    if (hold.screen != State.Screen) {
      turning.takeHold(at);
    } else if (hold.until >= 0 && (clock >= hold.until || !holding(hold) || field.at(hold.index).step != 0)) {
      endTurnHold(at);
    }
  }
}

std::vector<rectangle> logicTask::EventBoxes() const {
  std::vector<rectangle> boxes;
  // While the field is hidden or moving as a whole, boxes would not match what is seen, so none
  // are given.
  if (battling.fighting() || showing.blank() || showing.scroll() != 0 || showing.sliding() ||
      showing.fieldCovered())
    return boxes;
  // Starts at 1 because object 0 is the player.
  for (int i = 1; i < field.count(); ++i) {
    const object& o = field.at(i);
    if (o.event < 0 || o.x == removed) continue;
    // A figure with a picture in view is placed where it is drawn at this clock, which may lie
    // between tiles; otherwise its tile gives the pixels.
    point at = o.view.picture ? o.view.position(clock) : point{o.x * TileSize, o.y * TileSize};
    boxes.push_back(rectangle{at.x, at.y, at.x + TileSize, at.y + TileSize});
  }
  return boxes;
}

std::pair<TurnTrace, bool> Game::TracedTurn() const { return task->tracedTurn(); }
std::vector<rectangle> Game::EventBoxes() const { return task->EventBoxes(); }
bool Game::InBattle() const { return task->inBattle(); }

}  // namespace classic
