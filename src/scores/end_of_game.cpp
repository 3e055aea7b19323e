/*
 * Takes a finished game from its move count to the saved table and the new-game question.
 * EndOfGame reads the table before ranking, because the insertion row depends on it, then takes a
 * name if the count earns a row, and saves. The table and the move count are shared through the
 * program's state.
 */
#include "scores/end_of_game.h"

#include "platform/machine/code_page.h"
#include "scores/ranking.h"
#include "scores/score_file.h"
#include "state/program_control.h"

namespace ragy {
namespace {

// The new-game question: I starts the program again, N ends it; every other key is dropped.
[[noreturn]] void AskForNewGame(Program& p) {
  Platform& io = p.io;
  // The cursor comes in at row 15, column 1, so row 15 stays blank and the question stands on row
  // 16.
  io.EndLine();
  io.Print(CodePage("UJ JÁTÉK (I/N)"));
  for (;;) {
    const std::string answer = Platform::Upper(io.Inkey(Wait::kNewGame));
    if (answer == "N") EndProgram(p);
    if (answer == "I") RestartProgram(p);
  }
}

}  // namespace

void ShowScoreTable(Program& p) {
  Platform& io = p.io;
  io.Clear();
  io.Locate(1, 10);
  io.Print(CodePage("E r e d m é n y e k !"));
  io.EndLine();
  io.Locate(3, 8);
  io.Print("Nevek");
  io.EndLine();
  io.Locate(3, 23);
  io.Print(CodePage("Kapcsolások száma"));
  io.EndLine();
  for (int r = 1; r <= 9; ++r) {
    io.Locate(static_cast<float>(r + 5), 8);
    io.PrintNumber(static_cast<float>(r));
    io.Print(". ");
    io.Print(p.s.ScoreTable[r].name);
    io.EndLine();
    io.Locate(static_cast<float>(r + 5), 25);
    io.PrintNumber(p.s.ScoreTable[r].count);
    io.EndLine();
  }
}

void EndOfGame(Program& p) {
  Platform& io = p.io;
  State& s = p.s;
  io.RemoveClip();
  EnterScoreDirectory(p);
  io.Clear();  // light grey: the colours 12 on 7 are still in force
  ReadScoreFile(p);
  io.SetColours(1, 3);
  ShowScoreTable(p);
  io.Locate(20, 1);
  io.PrintNumber(s.MoveCount);
  io.Print(CodePage(" átkapcsolásra volt szükséged !"));
  io.EndLine();
  // With 300, 400 and 500 at the top of the table, both 400 and 450 give row 3.
  const int row = InsertionRow(s.ScoreTable, s.MoveCount);
  if (row != 0) {
    EnterResult(s.ScoreTable, row, s.MoveCount);
    io.EndLine();
    io.Print(CodePage("Feliratkozhatsz a legjobbak közé !"));
    io.EndLine();
    // Until this line the row still bears the name of the result it pushed down.
    s.ScoreTable[row].name = io.InputLine(" A neved");
  }
  WriteScoreFile(p, row);
  // Saving may have merged in another game's results, so the table is drawn anew.
  ShowScoreTable(p);
  AskForNewGame(p);
}

}  // namespace ragy
