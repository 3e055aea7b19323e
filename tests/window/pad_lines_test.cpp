// The lines of the test pad's pipe: whole lines in order, and no unbounded growth.
#include "platform/window/pad_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ragy {
namespace {

using Lines = std::vector<std::string>;

TEST(PadLines, WholeLinesAcrossPiecesInOrder) {
  struct Case {
    std::vector<std::string> pieces;
    Lines lines;
    std::size_t held;
  };
  const std::string longest(PadLines::kLongest, 'x');
  const Case cases[] = {
      {{"button 0 1\nbutton 0 0\n"}, {"button 0 1", "button 0 0"}, 0},
      {{"but", "ton 4 1", "\naxis 0 ", "-32767\n"}, {"button 4 1", "axis 0 -32767"}, 0},
      {{"button 6 1\nbutt"}, {"button 6 1"}, 4},
      {{"\n\n"}, {"", ""}, 0},
      {{longest, "\nbutton 1 1\n"}, {longest, "button 1 1"}, 0},
      // One byte too long: not a line; the next one still is.
      {{longest + "y\nbutton 1 1\n"}, {"button 1 1"}, 0},
      {{longest, "y", "zz\n", "button 2 0\n"}, {"button 2 0"}, 0},
  };
  for (const Case& c : cases) {
    PadLines pad;
    Lines got;
    for (const std::string& piece : c.pieces) {
      for (std::string& line : pad.Add(piece)) got.push_back(std::move(line));
    }
    EXPECT_EQ(got, c.lines) << c.pieces.front().substr(0, 20);
    EXPECT_EQ(pad.Held(), c.held) << c.pieces.front().substr(0, 20);
  }
}

TEST(PadLines, APipeWithoutLineEndsHoldsNoMoreThanALine) {
  PadLines pad;
  const std::string piece(4096, 'a');
  for (int i = 0; i < 4096; ++i) {  // 16 MiB
    EXPECT_TRUE(pad.Add(piece).empty());
    ASSERT_LE(pad.Held(), PadLines::kLongest);
  }
  EXPECT_EQ(pad.Add("\nbutton 0 1\n"), Lines{"button 0 1"});
  EXPECT_EQ(pad.Held(), 0u);
}

}  // namespace
}  // namespace ragy
