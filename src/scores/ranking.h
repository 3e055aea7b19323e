#pragma once

#include "state/score_table.h"

namespace ragy {

// The row, 1..9, at which a game of `moveCount` switchings enters the table: the first row
// whose count is greater, so a tie goes below the earlier results; 0 when none is.
int InsertionRow(const ScoreRows& rows, float moveCount);
// Moves rows `row`..9 down one (the old row 9 into the overflow row 10) and puts `moveCount`
// in row `row`, its name still that of the row that moved down.
void EnterResult(ScoreRows& rows, int row, float moveCount);

}  // namespace ragy
