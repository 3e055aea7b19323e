#include "input/player_turn.h"

#include <string>

#include "game/lamp_grid.h"

namespace ragy {
namespace {

enum class Move { kLeft, kRight, kUp, kDown };

void MoveCursor(Program& p, Move move) {
  Platform& io = p.io;
  State& s = p.s;
  io.PlaceXor(s.CursorX, s.CursorY, s.CursorSprite);
  io.PlaceAnd(s.CursorX, s.CursorY, s.CursorBackground);
  switch (move) {
    case Move::kLeft:
      s.CursorX = s.CursorX - 16;
      if (s.CursorX < 59) s.CursorX = 59;
      break;
    case Move::kRight:
      s.CursorX = s.CursorX + 16;
      if (s.CursorX > 251) s.CursorX = 251;
      break;
    case Move::kUp:
      s.CursorY = s.CursorY - 16;
      if (s.CursorY < 63) s.CursorY = 63;
      break;
    case Move::kDown:
      s.CursorY = s.CursorY + 16;
      if (s.CursorY > 159) s.CursorY = 159;
      break;
  }
  s.CursorBackground = io.Capture(s.CursorX, s.CursorY, s.CursorX + 7, s.CursorY + 7);
  io.PlaceXor(s.CursorX, s.CursorY, s.CursorSprite);
}

}  // namespace

void PlayerTurn(Program& p) {
  Platform& io = p.io;
  State& s = p.s;
  for (;;) {
    std::string key;
    while ((key = io.Inkey()).empty()) {
    }
    if (key == keys::kLeft) {
      MoveCursor(p, Move::kLeft);
    } else if (key == keys::kRight) {
      MoveCursor(p, Move::kRight);
    } else if (key == keys::kUp) {
      MoveCursor(p, Move::kUp);
    } else if (key == keys::kDown) {
      MoveCursor(p, Move::kDown);
    } else if (key == " ") {
      break;
    }
  }
  const Cell cell = CellAtPixel(s.CursorX, s.CursorY);
  // The cursor is lifted while the lamp under it changes, and laid again over its new look.
  io.PlaceXor(s.CursorX, s.CursorY, s.CursorSprite);
  FlipLamp(p, cell.c, cell.r);
  s.CursorBackground = io.Capture(s.CursorX, s.CursorY, s.CursorX + 7, s.CursorY + 7);
  io.PlaceXor(s.CursorX, s.CursorY, s.CursorSprite);
  s.MoveCount = s.MoveCount + 1;
  FlipNeighbours(p, cell.c, cell.r);
  CountLitLamps(p);
}

}  // namespace ragy
