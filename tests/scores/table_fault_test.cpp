/*
 * Checks what is reported of bytes that are no score table: the kind of fault, the whole rows
 * before it and the words for it. A second test cuts a good table at every length and holds the
 * verdict against ParseScoreFile, so that the two can't drift apart.
 */
#include "scores/table_fault.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "scores/score_format.h"

namespace ragy::test {
namespace {

struct FaultCase {
  const char* what;
  std::string bytes;
  TableFault::Kind kind;
  // Whole rows before the fault; compared only for kTooFewRows and kCutShort, and a filler 0
  // elsewhere.
  int rows;
  const char* words;
};

std::string FirstRows(int rows) {
  const std::string table = FormatScoreFile(UsualTable());
  std::size_t end = 0;
  // Each pass moves `end` just past the next line end. `rows` must not exceed the table's line
  // ends: a failed find gives npos, and adding 1 wraps it to 0.
  for (int row = 0; row < rows; ++row) end = table.find('\n', end) + 1;
  return table.substr(0, end);
}

TEST(TableFault, SaysWhyBytesAreNoTable) {
  const std::string whole = FormatScoreFile(UsualTable());
  // Byte 1A ends the data, so rows after it don't count: four rows, a name and 1A are a cut in row
  // 5, whatever follows. The picture needs its explicit length of 16, as a C string would stop at
  // its first NUL.
  const FaultCase cases[] = {
      {"a whole table", whole, TableFault::Kind::kNone, 0, "it is a table"},
      {"no bytes", "", TableFault::Kind::kEmpty, 0, "it is empty"},
      {"blanks and line ends", "  \r\n\t\n", TableFault::Kind::kEmpty, 0, "it is empty"},
      {"the end of data first", "\x1A" + whole, TableFault::Kind::kEmpty, 0, "it is empty"},
      {"a picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), TableFault::Kind::kNotText, 0,
       "it is not a text file"},
      {"a NUL among the rows", FirstRows(3) + std::string(1, '\0') + "x", TableFault::Kind::kNotText, 0,
       "it is not a text file"},
      {"three whole rows", FirstRows(3), TableFault::Kind::kTooFewRows, 3,
       "it holds only 3 of the 9 rows of a table"},
      {"one whole row", FirstRows(1), TableFault::Kind::kTooFewRows, 1,
       "it holds only 1 of the 9 rows of a table"},
      {"eight rows and a name", FirstRows(8) + "\"Kis P\xe1l\",", TableFault::Kind::kCutShort, 8,
       "it is cut short in row 9 of 9"},
      {"a name alone", "\"Anna\"", TableFault::Kind::kCutShort, 0, "it is cut short in row 1 of 9"},
      {"the end of data in row 5", FirstRows(4) + "\"Kiss\"\x1A" + FirstRows(9), TableFault::Kind::kCutShort,
       4, "it is cut short in row 5 of 9"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    const TableFault fault = FaultOfTable(c.bytes);
    EXPECT_EQ(fault.kind, c.kind);
    if (c.kind == TableFault::Kind::kTooFewRows || c.kind == TableFault::Kind::kCutShort) {
      EXPECT_EQ(fault.rows, c.rows);
    }
    EXPECT_EQ(TableFaultWords(fault), c.words);
    EXPECT_FALSE(TableFaultWordsInHungarian(fault).empty());
  }
}

// Every fault is a file the game refuses, and every file it refuses has a fault.
TEST(TableFault, AFaultExactlyWhenTheGameCannotReadIt) {
  const std::string whole = FormatScoreFile(UsualTable());
  // Both ends are included, from no bytes to the whole table. No cut has a verdict written down;
  // the two functions need only agree.
  for (std::size_t size = 0; size <= whole.size(); ++size) {
    const std::string bytes = whole.substr(0, size);
    EXPECT_EQ(FaultOfTable(bytes).kind == TableFault::Kind::kNone, ParseScoreFile(bytes).has_value()) << size;
  }
}

}  // namespace
}  // namespace ragy::test
