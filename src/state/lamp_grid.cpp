#include "state/lamp_grid.h"

#include <cmath>

namespace ragy {
namespace {
int Index(float v) { return static_cast<int>(std::lround(v)); }
float& Lamp(Program& p, float c, float r) { return p.s.LampGrid[Index(c)][Index(r)]; }
}  // namespace

Cell CellAtPixel(float x, float y) {
  const Anchor origin = CellCorner(0, 0);
  return {std::nearbyint((x - origin.x) / kCellPitch), std::nearbyint((y - origin.y) / kCellPitch)};
}

void FlipLamp(Program& p, float c, float r) {
  const Anchor a = CellCorner(c, r);
  // Images are placed by exclusive or: the present look placed again takes itself off the field.
  if (Lamp(p, c, r) == 1) {
    p.io.PlaceXor(a.x, a.y, p.s.LampOnSprite);
    p.io.PlaceXor(a.x, a.y, p.s.LampOffSprite);
  }
  if (Lamp(p, c, r) == 0) {
    p.io.PlaceXor(a.x, a.y, p.s.LampOffSprite);
    p.io.PlaceXor(a.x, a.y, p.s.LampOnSprite);
  }
  Lamp(p, c, r) = 1 - Lamp(p, c, r);
}

void FlipNeighbours(Program& p, float c, float r) {
  static constexpr Anchor kFirst = CellCorner(1, 1);
  static constexpr Anchor kLast = CellCorner(kBoardColumns, kBoardRows);
  static constexpr float kOrder[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, 0},
                                         {1, 1},  {0, 1},   {1, -1}, {-1, 1}};
  for (const auto& step : kOrder) {
    const float nc = c + step[0];
    const float nr = r + step[1];
    const Anchor a = CellCorner(nc, nr);
    // The old game tested the anchor, not the cell, a pixel short of the first and last corners.
    if (a.x > kFirst.x - 1 && a.x < kLast.x + 1 && a.y > kFirst.y - 1 && a.y < kLast.y + 1) {
      FlipLamp(p, nc, nr);
    }
  }
}

void CountLitLamps(Program& p) {
  p.s.LitCount = 0;
  for (float c = 1; c <= kBoardColumns; ++c) {
    for (float r = 1; r <= kBoardRows; ++r) {
      if (Lamp(p, c, r) == 1) p.s.LitCount = p.s.LitCount + 1;
    }
  }
}

}  // namespace ragy
