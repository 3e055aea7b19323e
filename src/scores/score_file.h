#pragma once

#include "state/program.h"

namespace ragy {

// The score file "ragy" in the folder "\basic".

// The error of a file that ends before its nine records.
inline constexpr const char* kInputPastEnd = "Input past end of file";

// Changes the current directory to "..", then to "\basic". The first change can only fail;
// the second decides where the file is.
void EnterScoreDirectory(Program& p);
// Reads rows 1..9 of ScoreTable from "ragy"; row 10 is left alone. A file that ends before
// its nine records fails with "Input past end of file".
void ReadScoreFile(Program& p);
// Writes rows 1..9 of ScoreTable to "ragy", replacing the file whole, under the rewrite lock.
// When another game has changed the file since it was read, this game's result (the row
// `enteredRow` it took, 0 for none) enters the file's table as it now stands, and ScoreTable
// becomes the table written.
void WriteScoreFile(Program& p, int enteredRow = 0);

}  // namespace ragy
