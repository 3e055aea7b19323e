#include "state/lamp_grid.h"

#include <cmath>

namespace ragy {
namespace {
int Index(float v) { return static_cast<int>(std::lround(v)); }
float& Lamp(Program& p, float c, float r) { return p.s.LampGrid[Index(c)][Index(r)]; }
}  // namespace

Anchor CellCorner(float c, float r) { return {16 * c + 43, 16 * r + 47}; }

Cell CellAtPixel(float x, float y) { return {std::nearbyint((x - 43) / 16), std::nearbyint((y - 47) / 16)}; }

void FlipLamp(Program& p, float c, float r) {
  const Anchor a = CellCorner(c, r);
  // The first image takes the present look away, the second shows the new one.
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
  static constexpr float kOrder[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, 0},
                                         {1, 1},  {0, 1},   {1, -1}, {-1, 1}};
  for (const auto& step : kOrder) {
    const float nc = c + step[0];
    const float nr = r + step[1];
    const Anchor a = CellCorner(nc, nr);
    // The test on the anchor admits exactly columns 1..13 and rows 1..7.
    if (a.x > 58 && a.x < 252 && a.y > 62 && a.y < 160) FlipLamp(p, nc, nr);
  }
}

void CountLitLamps(Program& p) {
  p.s.LitCount = 0;
  for (float c = 1; c <= 13; ++c) {
    for (float r = 1; r <= 7; ++r) {
      if (Lamp(p, c, r) == 1) p.s.LitCount = p.s.LitCount + 1;
    }
  }
}

}  // namespace ragy
