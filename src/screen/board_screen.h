#pragma once

#include "state/program.h"

namespace ragy {

// Draws the game screen for a fresh board and reseeds the random generator.
void DrawBoardScreen(Program& p);

}  // namespace ragy
