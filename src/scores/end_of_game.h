#pragma once

#include "state/program.h"

namespace ragy {

// Ranks the finished game against the table of best results, saves the table and asks for a
// new game. Never returns: it restarts or ends the program.
[[noreturn]] void EndOfGame(Program& p);
// The table of best results, blue on cyan; leaves the text cursor at row 15, column 1.
void ShowScoreTable(Program& p);

}  // namespace ragy
