#pragma once

#include "game/program.h"

namespace ragy {

// Plays the six boards of one game and hands over to the end of game. Never returns.
[[noreturn]] void PlayGame(Program& p);
// Flips one random lamp, alone, and shows the counters.
void HandicapFlip(Program& p);
// The lit lamps and the lamps still needed, on the side panel.
void ShowCounters(Program& p);

}  // namespace ragy
