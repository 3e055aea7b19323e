#include "scores/score_file.h"

#include "platform/host/control.h"
#include "scores/first_table.h"
#include "scores/ranking.h"
#include "scores/score_format.h"

namespace ragy {
namespace {

bool SameRows(const ScoreRows& a, const ScoreRows& b) {
  for (int row = 1; row <= 9; ++row) {
    if (!(a[row] == b[row])) return false;
  }
  return true;
}

}  // namespace

void EnterScoreDirectory(Program& p) {
  p.io.ChangeDirectory("..");
  p.io.ChangeDirectory(std::string("\\") + kScoreFolder);
}

void ReadScoreFile(Program& p) {
  std::optional<ScoreRows> rows;
  p.io.ReadFile(kScoreFileName, [&](ByteSource& source) { rows = ParseScoreFile(source); });
  if (!rows) throw PlatformError{kInputPastEnd};
  for (int row = 1; row <= 9; ++row) p.s.ScoreTable[row] = (*rows)[row];
}

void WriteScoreFile(Program& p, int enteredRow) {
  ScoreRows& table = p.s.ScoreTable;
  // The rows as this game read them: the table without the row that its result took.
  ScoreRows asRead = table;
  if (enteredRow != 0) {
    for (int row = enteredRow; row <= 9; ++row) asRead[row] = table[row + 1];
  }
  p.io.RewriteFile(kScoreFileName, [&](ByteSource* current) -> std::optional<std::string> {
    // Another game may have rewritten the file since it was read: then this result enters the
    // table as it now stands, by the same rule. A file that no longer reads is replaced by this
    // game's table, as it always was.
    const std::optional<ScoreRows> now = current ? ParseScoreFile(*current) : std::nullopt;
    if (now && !SameRows(*now, asRead)) {
      ScoreRows merged = *now;
      if (enteredRow != 0) {
        if (const int row = InsertionRow(merged, p.s.MoveCount); row != 0) {
          EnterResult(merged, row, p.s.MoveCount);
          merged[row].name = table[enteredRow].name;
        }
      }
      table = merged;
    }
    return FormatScoreFile(table);
  });
}

}  // namespace ragy
