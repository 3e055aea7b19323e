#pragma once

#include "platform/machine/game_status.h"
#include "state/program.h"

namespace ragy {

// The figures of a front end's status line, read from the program's state: the board, the
// switchings, the cursor and the lamps. `clipped`: the board's clip rectangle is still set (the
// end of the game removes it before its question). What a poll waits for is not among them:
// each wait names itself (Platform::Inkey).
GameStatus GameStatusOf(const State& s, bool clipped);

}  // namespace ragy
