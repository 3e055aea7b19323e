#pragma once

#include "state/program.h"

namespace ragy {

// Plays the six boards of one game and hands over to the end of game. Never returns.
[[noreturn]] void PlayGame(Program& p);
// A fresh board: the lamps all off, the board screen drawn and the cursor laid on cell (1, 1).
void StartBoard(Program& p);
// Turns until the board's target is reached after a switching, the handicap's flips among them.
void PlayBoard(Program& p);
// Flips one random lamp, alone, and shows the counters.
void HandicapFlip(Program& p);
// The lit lamps and the lamps still needed, on the side panel.
void ShowCounters(Program& p);

}  // namespace ragy
