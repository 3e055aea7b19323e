#pragma once

#include "state/program.h"

namespace ragy {

struct Anchor {
  float x, y;
};
struct Cell {
  float c, r;
};

// The pixel at which the images of cell (c, r) are placed.
Anchor CellCorner(float c, float r);
// The cell whose anchor is (x, y).
Cell CellAtPixel(float x, float y);

// Inverts one cell, in the grid and on the screen.
void FlipLamp(Program& p, float c, float r);
// Inverts the on-board cells around (c, r), the cell itself left alone.
void FlipNeighbours(Program& p, float c, float r);
void CountLitLamps(Program& p);

}  // namespace ragy
