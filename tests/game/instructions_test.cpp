/*
 * Checks the instructions screen as the player sees it and what the wait for a key leaves behind.
 * The script takes a snapshot during the wait, and its rows are compared with a table of positions
 * and lengths instead of the texts themselves. A second test types keys ahead to see how many the
 * wait uses up.
 */
#include "shell/instructions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/machine/code_page.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

std::string Row(const TextScreen& t, int row) {
  std::string out;
  for (int c = 1; c <= TextScreen::kColumns; ++c) out += EncodeUtf8(CodePageToUnicode(t.At(row, c)));
  return out;
}

// The length includes the blanks at both ends: {8, 1, 8, 1, 60} is 60 characters with 51 between
// its outer blanks.
struct Shape {
  int row, column, leading, trailing, length;
};

// Where each line stands and its blanks and length, counted independently of the texts.
const Shape kShapes[] = {
    {2, 26, 0, 0, 15}, {5, 1, 7, 0, 61},  {6, 1, 8, 0, 60},  {7, 1, 8, 0, 61},   {8, 1, 8, 1, 60},
    {9, 1, 8, 0, 60},  {10, 1, 8, 0, 57}, {11, 1, 8, 0, 62}, {12, 1, 8, 0, 64},  {13, 1, 8, 0, 18},
    {14, 1, 8, 0, 61}, {15, 1, 8, 1, 58}, {16, 1, 8, 0, 42}, {19, 1, 16, 0, 53},
};

TEST(Instructions, EveryLineStandsInItsRowWithItsBlanksAndLength) {
  Scripted sc("snapshot shown\nkey esc\n");
  Program p{sc.io(), State{}};
  EXPECT_EQ(RunStep(p, ShowInstructions), "returned");
  // The snapshot file holds the screen while the program waited for the key.
  std::ifstream in(sc.SnapshotDir() / "shown.txt");
  std::string line;
  std::vector<std::string> rows;
  while (std::getline(in, line)) rows.push_back(line);
  // Three lines come before the screen's 25 rows, so row r is rows[2 + r].
  ASSERT_EQ(rows.size(), 28u);
  std::vector<bool> written(26, false);
  for (const Shape& s : kShapes) {
    written[s.row] = true;
    // Decoded first, so that columns count characters and not UTF-8 bytes.
    const auto chars = *DecodeUtf8(rows[2 + s.row]);
    ASSERT_EQ(chars.size(), 80u);
    const auto text = chars.substr(s.column - 1, s.length);
    EXPECT_EQ(text.find_first_not_of(U' '), static_cast<std::size_t>(s.leading)) << "row " << s.row;
    EXPECT_EQ(s.length - 1 - text.find_last_not_of(U' '), static_cast<std::size_t>(s.trailing))
        << "row " << s.row;
    // The index is zero-based: row 8 gives 1 - 2 + 60 - 1 = 58.
    EXPECT_EQ(chars.find_last_not_of(U' '), static_cast<std::size_t>(s.column - 2 + s.length - s.trailing))
        << "row " << s.row;
  }
  for (int row = 1; row <= 25; ++row) {
    if (!written[row]) {
      EXPECT_EQ(rows[2 + row], std::string(80, ' ')) << "row " << row;
    }
  }
  EXPECT_EQ(rows[2 + 2].substr(25, 15), "R a g y i n t a");
  // Cleared after the key.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(sc.video().text, row), std::string(80, ' '));
}

TEST(Instructions, AKeyTypedAheadEndsTheWaitAtOnceAndAnExtendedKeyIsTakenWhole) {
  Scripted sc("key up space\n");
  Program p{sc.io(), State{}};
  EXPECT_EQ(RunStep(p, ShowInstructions), "returned");
  // Had the wait taken half of the arrow key, its other half would come here before the space.
  EXPECT_EQ(sc.io().Inkey(), " ");  // the arrow's two characters went together
}

}  // namespace
}  // namespace ragy::test
