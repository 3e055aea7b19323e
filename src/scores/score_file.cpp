#include "scores/score_file.h"

#include "platform/control.h"
#include "scores/score_format.h"

namespace ragy {
namespace {
constexpr const char* kScoreFile = "ragy";
}

void EnterScoreDirectory(Program& p) {
  p.io.ChangeDirectory("..");
  p.io.ChangeDirectory("\\basic");
}

void ReadScoreFile(Program& p) {
  const auto rows = ParseScoreFile(p.io.ReadFile(kScoreFile));
  if (!rows) throw PlatformError{"Input past end of file"};
  for (int row = 1; row <= 9; ++row) p.s.ScoreTable[row] = (*rows)[row];
}

void WriteScoreFile(Program& p) { p.io.WriteFile(kScoreFile, FormatScoreFile(p.s.ScoreTable)); }

}  // namespace ragy
