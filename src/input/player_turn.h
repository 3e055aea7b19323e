#pragma once

#include "game/program.h"

namespace ragy {

// The player's half of a turn: moves the cursor with the arrow keys until Space switches the
// block under it. Returns after exactly one switching.
void PlayerTurn(Program& p);

}  // namespace ragy
