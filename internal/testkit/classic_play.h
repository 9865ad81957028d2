#pragma once

#include "internal/testkit/classic_work.h"

namespace testkit {

// A small first-generation work that reaches much of the game in few frames: an event on the start
// screen runs as soon as the play starts and talks, asks, sells, lodges, fights, gives, teleports and
// erases itself; a second event stands beside the start to be talked to, and the start screen has
// encounters of a group of two enemies. The fuzz target of the play and its seeds share it.
ClassicWork ClassicPlayWork();

}  // namespace testkit
