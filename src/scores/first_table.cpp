#include "scores/first_table.h"

#include "platform/machine/code_page.h"
#include "scores/score_file.h"
#include "scores/score_format.h"

namespace ragy {

ScoreRows FirstTable() {
  struct FirstEntry {
    const char* name;  // UTF-8
    float count;
  };
  // The second half's flips make a game take hundreds of switchings (a planning test player
  // needs 300 to 3500), so these are within reach; the best first.
  static constexpr FirstEntry kFirst[] = {
      {"Kovács Anna", 300},  {"Nagy Péter", 400},   {"Szabó Éva", 500},
      {"Tóth Gábor", 650},   {"Kiss Zsófia", 800},  {"Varga Réka", 1000},
      {"Molnár Ádám", 1250}, {"Farkas Lili", 1600}, {"Balogh Dóra", 2000},
  };
  ScoreRows rows;
  for (int r = 1; r <= 9; ++r) rows[r] = {CodePage(kFirst[r - 1].name), kFirst[r - 1].count};
  return rows;
}

DriveSeed ScoreDriveSeed() {
  return {kScoreFolder, kScoreFileName, FormatScoreFile(FirstTable()),
          [](ByteSource& file) -> std::optional<std::string> {
            if (ParseScoreFile(file)) return std::nullopt;
            return kInputPastEnd;
          }};
}

}  // namespace ragy
