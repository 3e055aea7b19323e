#pragma once

#include "state/program.h"

namespace ragy {

// The player's half of a turn: moves the cursor with the arrow keys until Space switches the
// block under it. Returns after exactly one switching.
void PlayerTurn(Program& p);
// Captures the block under the cursor's corner (CursorX, CursorY) and lays the cursor over it by XOR.
void LayCursor(Program& p);

}  // namespace ragy
