/*
 * Plays boards in halves of three, each board set up, played to its target and announced. Progress
 * lives in the State that the functions share, and HandicapOn tells the second half from the
 * first. The loop in PlayGame has no exit of its own; the second half ends in EndOfGame.
 */
#include "game/play_game.h"

#include <cmath>

#include "input/player_turn.h"
#include "platform/machine/code_page.h"
#include "scores/end_of_game.h"
#include "screen/board_screen.h"
#include "state/lamp_grid.h"

namespace ragy {

void StartBoard(Program& p) {
  State& s = p.s;
  s.LitCount = 0;
  for (float c = 1; c <= kBoardColumns; ++c) {
    for (float r = 1; r <= kBoardRows; ++r) s.LampGrid[static_cast<int>(c)][static_cast<int>(r)] = 0;
  }
  DrawBoardScreen(p);
  const Anchor first = CellCorner(1, 1);
  s.CursorX = first.x;
  s.CursorY = first.y;
  // Comes last: it captures the pixels under the cursor, so the board must be drawn and the
  // position set.
  LayCursor(p);
}

void PlayBoard(Program& p) {
  State& s = p.s;
  do {
    // A flip sets the count to 0 and each turn adds 1, so three turns pass between flips. The
    // target is tested only after a turn, so a flip that reaches it does not end the board.
    if (s.HandicapOn == 1 && s.SwitchesSinceFlip >= 3) HandicapFlip(p);
    PlayerTurn(p);
    ShowCounters(p);
    s.SwitchesSinceFlip = s.SwitchesSinceFlip + 1;
  } while (s.LitCount < s.TargetLit());
}

namespace {

void BoardWon(Program& p) {
  Platform& io = p.io;
  io.SetColours(6, 3);
  io.Locate(23, 10);
  io.Print(CodePage("Ez sikerült !"));
  io.EndLine();
  io.Locate(18, 2);
  io.PrintNumber(p.s.LitCount);
  io.EndLine();
  // The fixed " 0" stands under "Kell" whatever the remainder was, in the colour of the message.
  io.SetColours(6, 3);
  io.Locate(21, 2);
  io.Print(" 0");
  io.EndLine();
  io.SetColours(7, 3);
  io.WaitForKey(Wait::kBoardWon);
  io.Locate(23, 10);
  io.Print("             ");
  io.EndLine();
}

void HalfEnd(Program& p) {
  Platform& io = p.io;
  io.SetColours(12, 7);
  io.Print(CodePage("Gratulálok !"));
  io.WaitForKey(Wait::kHalfWon);
  io.Clear();
}

}  // namespace

void ShowCounters(Program& p) {
  Platform& io = p.io;
  State& s = p.s;
  io.SetColours(6, 3);
  io.Locate(18, 2);
  io.PrintNumber(s.LitCount);
  io.EndLine();
  io.SetColours(11, 3);
  io.Locate(21, 2);
  // One switching can pass the target: 42 lit of 40 shows -2 until BoardWon prints over it.
  io.PrintNumber(s.TargetLit() - s.LitCount);
  io.EndLine();
  io.SetColours(7, 3);
}

void HandicapFlip(Program& p) {
  State& s = p.s;
  s.SwitchesSinceFlip = 0;
  s.Random.Reseed(p.io.Timer());
  // With 13 columns a draw of 0.5 gives floor(6.5) + 1 = 7; the + 1 is there because cells count
  // from 1.
  const float c = std::floor(s.Random.Draw() * static_cast<float>(kBoardColumns)) + 1;
  const float r = std::floor(s.Random.Draw() * static_cast<float>(kBoardRows)) + 1;
  FlipLamp(p, c, r);
  CountLitLamps(p);
  ShowCounters(p);
}

void PlayGame(Program& p) {
  State& s = p.s;
  s.BoardInHalf = 0;
  s.HandicapOn = 0;
  for (;;) {
    StartBoard(p);
    PlayBoard(p);
    BoardWon(p);
    s.BoardInHalf = s.BoardInHalf + 1;
    if (s.BoardInHalf < 3) continue;
    HalfEnd(p);
    // Tested before HandicapOn is set, so the first half falls through and starts the second.
    if (s.HandicapOn == 1) EndOfGame(p);
    s.HandicapOn = 1;
    s.BoardInHalf = 0;
  }
}

}  // namespace ragy
