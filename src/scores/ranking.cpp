/*
 * Finds a count's place in rows 1..9 and opens that row for it.
 */
#include "scores/ranking.h"

namespace ragy {

int InsertionRow(const ScoreRows& rows, float moveCount) {
  for (int row = 1; row <= 9; ++row) {
    if (rows[row].count > moveCount) return row;
  }
  return 0;
}

void EnterResult(ScoreRows& rows, int row, float moveCount) {
  // Bottom up, so each row is copied before it is overwritten.
  for (int k = 9; k >= row; --k) rows[k + 1] = rows[k];
  rows[row].count = moveCount;
}

}  // namespace ragy
