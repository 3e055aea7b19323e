#include "input/player_turn.h"

#include <algorithm>
#include <string>

#include "state/lamp_grid.h"

namespace ragy {
namespace {

struct Step {
  float dx, dy;
};

// One step of a cell's pitch, kept on the board between the corners of its first and last cells.
void MoveCursor(Program& p, Step step) {
  Platform& io = p.io;
  State& s = p.s;
  io.PlaceXor(s.CursorX, s.CursorY, s.CursorSprite);
  io.PlaceAnd(s.CursorX, s.CursorY, s.CursorBackground);
  const Anchor first = CellCorner(1, 1);
  const Anchor last = CellCorner(kBoardColumns, kBoardRows);
  s.CursorX = std::clamp(s.CursorX + step.dx, first.x, last.x);
  s.CursorY = std::clamp(s.CursorY + step.dy, first.y, last.y);
  LayCursor(p);
}

}  // namespace

void LayCursor(Program& p) {
  State& s = p.s;
  s.CursorBackground = p.io.Capture(s.CursorX, s.CursorY, s.CursorX + 7, s.CursorY + 7);
  p.io.PlaceXor(s.CursorX, s.CursorY, s.CursorSprite);
}

void PlayerTurn(Program& p) {
  Platform& io = p.io;
  State& s = p.s;
  for (;;) {
    const std::string key = io.WaitForKey(Wait::kBoardTurn);
    if (key == keys::kLeft) {
      MoveCursor(p, {-kCellPitch, 0});
    } else if (key == keys::kRight) {
      MoveCursor(p, {kCellPitch, 0});
    } else if (key == keys::kUp) {
      MoveCursor(p, {0, -kCellPitch});
    } else if (key == keys::kDown) {
      MoveCursor(p, {0, kCellPitch});
    } else if (key == " ") {
      break;
    }
  }
  const Cell cell = CellAtPixel(s.CursorX, s.CursorY);
  // LayCursor takes the picture under the cursor again: lifted first, it finds the lamp's new look.
  io.PlaceXor(s.CursorX, s.CursorY, s.CursorSprite);
  FlipLamp(p, cell.c, cell.r);
  LayCursor(p);
  s.MoveCount = s.MoveCount + 1;
  FlipNeighbours(p, cell.c, cell.r);
  CountLitLamps(p);
}

}  // namespace ragy
