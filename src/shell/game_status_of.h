#pragma once

#include "state/program.h"
#include "platform/game_status.h"

namespace ragy {

// The figures of a front end's status line and what a poll in graphics mode waits for, read
// from the program's state. `clipped`: the board's clip rectangle is still set (the end of the
// game removes it before its question). The platform itself knows the polls of the text screen,
// the line editor and the error report, and says so over this.
GameStatus GameStatusOf(const State& s, bool clipped);

}  // namespace ragy
