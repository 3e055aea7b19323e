#pragma once

#include "state/program.h"

namespace ragy {

// The board's field, (56, 60)-(262, 170), the clip rectangle during play.
inline constexpr float kBoardFieldX1 = 56, kBoardFieldY1 = 60, kBoardFieldX2 = 262, kBoardFieldY2 = 170;

// Draws the game screen for a fresh board and reseeds the random generator.
void DrawBoardScreen(Program& p);

}  // namespace ragy
