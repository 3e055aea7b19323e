#pragma once

#include "platform/machine/board_layout.h"
#include "state/program.h"

namespace ragy {

// The cell whose anchor is (x, y).
Cell CellAtPixel(float x, float y);

// Inverts one cell, in the grid and on the screen.
void FlipLamp(Program& p, float c, float r);
// Inverts the on-board cells around (c, r), the cell itself left alone.
void FlipNeighbours(Program& p, float c, float r);
void CountLitLamps(Program& p);

}  // namespace ragy
