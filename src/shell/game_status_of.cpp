#include "shell/game_status_of.h"

#include <cmath>

#include "state/lamp_grid.h"

namespace ragy {
namespace {
int Whole(float v) { return static_cast<int>(std::lround(v)); }
}  // namespace

GameStatus GameStatusOf(const State& s, bool clipped) {
  GameStatus status;
  status.moves = Whole(s.MoveCount);
  // The board number counts from the first drawn board; before it the cursor is all zero.
  if (s.CursorX == 0) return status;
  // At the end of a half BoardInHalf is 3 for a moment: the board just won is still the third.
  const bool halfOver = s.BoardInHalf >= 3;
  status.board = Whole(3 * s.HandicapOn + (halfOver ? 2 : s.BoardInHalf) + 1);
  // The board screen with its key boxes stays until the end of the game removes its clip.
  status.keyBoxes = clipped;
  status.boardScreen = clipped;
  // What the game waits for it names itself at the wait (Platform::Inkey).
  if (halfOver) return status;
  const Cell cursor = CellAtPixel(s.CursorX, s.CursorY);
  status.cursorColumn = Whole(cursor.c);
  status.cursorRow = Whole(cursor.r);
  // The board's field is cleared only once its half is over; till then it shows the lamps.
  status.lampsShown = clipped;
  for (int r = 1; r <= kBoardRows; ++r) {
    for (int c = 1; c <= kBoardColumns; ++c)
      status.lamps[(r - 1) * kBoardColumns + c - 1] = s.LampGrid[c][r] != 0;
  }
  status.lit = Whole(s.LitCount);
  status.target = Whole(s.TargetLit());
  return status;
}

}  // namespace ragy
