/*
 * Checks the score file through the game's own steps on a temporary drive, with the Program's
 * ScoreTable as the state they share. One test writes a table, clears the state and reads it back;
 * the other reads fixtures and looks at the bytes written in return.
 */
#include "scores/score_file.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

namespace fs = std::filesystem;

// The game's three file operations on a drive in a temporary folder, started in \basic.
struct OnDrive {
  OnDrive() { fs::create_directories(run.DriveRoot() / "basic"); }
  fs::path File() const { return run.DriveRoot() / "basic" / "ragy"; }
  // Must come before p, which is built from its io. The constructor's body runs after both, so it
  // can already ask for the drive's root.
  Scripted run{""};
  Program p{run.io(), State{}};
};

TEST(ScoreFile, ATableWrittenIsReadBackAndRowTenIsLeftAlone) {
  OnDrive d;
  const ScoreRows table = Rows({{"", 10},
                                {"  lead", 20},
                                {"trail  ", 30},
                                {"a,b", 40},
                                {" ,, ", 50},
                                {"\x8F\x93", 60},
                                {"Gizi", 70},
                                {"Hugo", 80},
                                {"Ica", 90}});
  d.p.s.ScoreTable = table;
  d.p.s.ScoreTable[10] = {"overflow", 99};
  EnterScoreDirectory(d.p);
  WriteScoreFile(d.p);
  EXPECT_EQ(ReadBytes(d.File()).find("overflow"), std::string::npos) << "row 10 is never written";
  d.p.s.ScoreTable = ScoreRows{};
  // A new mark in row 10 shows whether reading touches that row; the old one would not tell a kept
  // row from one read back.
  d.p.s.ScoreTable[10] = {"kept", 5};
  ReadScoreFile(d.p);
  for (int r = 1; r <= 9; ++r) EXPECT_EQ(d.p.s.ScoreTable[r], table[r]) << "row " << r;
  EXPECT_EQ(d.p.s.ScoreTable[10], (ScoreEntry{"kept", 5}));
}

TEST(ScoreFile, ReadingThenWritingGivesNineLinesInTheGamesLayout) {
  struct Case {
    const char* fixture;
    const char* rowThreeLine;
  };
  const Case cases[] = {
      {"eleven_records.ragy", "\"Cili\",\" 30\"\r\n"},
      {"unquoted.ragy", "\"Cili\",\" 30\"\r\n"},
      {"no_numeral.ragy", "\"Cili\",\" 0\"\r\n"},
      {"two_line_record.ragy", "\"Cili\",\" 30\"\r\n"},
  };
  for (const Case& c : cases) {
    OnDrive d;
    WriteBytes(d.File(), Fixture(c.fixture));
    ReadScoreFile(d.p);
    WriteScoreFile(d.p);
    const std::string bytes = ReadBytes(d.File());
    std::vector<std::string> lines;
    // Each piece keeps its CR LF, and bytes left over without one fail the test, so nine pieces
    // account for the whole file.
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t end = bytes.find("\r\n", at);
      ASSERT_NE(end, std::string::npos) << c.fixture;
      lines.push_back(bytes.substr(at, end + 2 - at));
      at = end + 2;
    }
    ASSERT_EQ(lines.size(), 9u) << c.fixture;
    EXPECT_EQ(lines[2], c.rowThreeLine) << c.fixture;
    EXPECT_EQ(lines[4], "\"Erzsi\",\" 50\"\r\n") << c.fixture;
    EXPECT_EQ(lines[8], "\"Ica\",\" 90\"\r\n") << c.fixture;
  }
}

}  // namespace
}  // namespace ragy::test
