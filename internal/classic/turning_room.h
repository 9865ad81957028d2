#pragma once

// Which figures turn to the player, the looks already compared and the turns still held.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "internal/base/file_view.h"
#include "internal/classic/traces.h"
#include "internal/classic/turning.h"

namespace classic {

class turningRoom {
 public:
  // The figure's masks in the table's entry for work; the work is hashed once, and only when the table
  // lists any work.
  std::uint8_t listed(std::uint8_t figure, const base::FileView* work);
  bool keptFromTurning(std::uint8_t figure, Direction d, const base::FileView* work) {
    return (listed(figure, work) >> (d & 3)) & 1;
  }
  bool madeToTurn(std::uint8_t figure, Direction d, const base::FileView* work) {
    return (listed(figure, work) >> ((d & 3) + forceTurn)) & 1;
  }

  // Figures found to have no character set, so their files are not read again.
  bool lacksPictures(std::uint8_t figure) const { return noFigureSet.contains(figure); }
  void noteLacksPictures(std::uint8_t figure) { noFigureSet.insert(figure); }

  const turnLook* look(const turnKey& key) const {
    auto it = turnLooks.find(key);
    return it == turnLooks.end() ? nullptr : &it->second;
  }
  const turnLook& keepLook(const turnKey& key, const turnLook& look) {
    return turnLooks.emplace(key, look).first->second;
  }

  void trace(const TurnTrace& trace) {
    turnTrace = trace;
    turnTraced = true;
  }
  std::pair<TurnTrace, bool> traced() const { return {turnTrace, turnTraced}; }

  // The holds, in the order they began.
  std::optional<std::size_t> holdOf(int index) const;
  std::size_t holds() const { return held.size(); }
  const turnHold& hold(std::size_t at) const { return held[at]; }
  // The hold at at ends turnHoldUpdates after clock, unless it ends before.
  void expireAfter(std::size_t at, int clock) { held[at].until = clock + turnHoldUpdates; }
  void beginHold(const turnHold& hold) { held.push_back(hold); }
  turnHold takeHold(std::size_t at) {
    turnHold hold = held[at];
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
    return hold;
  }

 private:
  const turnTable* noTurnTable = &noTurn;
  std::string workHash;
  bool workHashed = false;
  std::set<std::uint8_t> noFigureSet;
  std::map<turnKey, turnLook> turnLooks;
  TurnTrace turnTrace;
  bool turnTraced = false;
  std::vector<turnHold> held;

  friend struct taskProbe;
};

}  // namespace classic
