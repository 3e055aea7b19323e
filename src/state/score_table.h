#pragma once

#include <array>
#include <string>

namespace ragy {

// One row of the table of best results: a name in the code page and a count of switchings.
struct ScoreEntry {
  std::string name;
  float count = 0;
  bool operator==(const ScoreEntry&) const = default;
};

// Rows 1..9 are the table, row 10 the overflow row; index 0 is never used.
using ScoreRows = std::array<ScoreEntry, 11>;

}  // namespace ragy
