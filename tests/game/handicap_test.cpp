#include <gtest/gtest.h>

#include "game/play_game.h"
#include "platform/machine/board_layout.h"
#include "screen/board_screen.h"
#include "screen/sprites.h"
#include "support/screen_text.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

// Worked by hand for the time of day 12:34:56.78:
//   t = 45296.78 s, in single precision 45296.78125, as a double 0x40E61E19'00000000;
//   0x40E6 xor 0x1E19 = 0x5EFF goes into bits 8..23: from 327680 (low byte 0) the state is
//   0x5EFF00 = 6225664.
//   Draw 1: (16598013 * 6225664 + 12820163) mod 2^24 = 6463939; / 2^24 = 0.38528...; x 13 = 5.0087 ->
//   column 6. Draw 2: (16598013 * 6463939 + 12820163) mod 2^24 = 4883834; / 2^24 = 0.29109...; x 7 = 2.0376
//   -> row 3.
constexpr int kFlippedColumn = 6;
constexpr int kFlippedRow = 3;

struct Board {
  explicit Board(const std::string& script) : sc(script + "key x\n") {
    sc.io().Inkey();  // the poll runs the script's clock line
    sc.io().EnterGraphicsMode();
    BuildSprites(p);
    DrawBoardScreen(p);
  }
  Scripted sc;
  Program p{sc.io(), State{}};
};

TEST(Handicap, TheFlippedCellIsTheOneTheGeneratorPredicts) {
  Board b("clock 12:34:56.78\n");
  b.p.s.SwitchesSinceFlip = 3;
  b.p.s.MoveCount = 12;
  HandicapFlip(b.p);
  for (int c = 1; c <= kBoardColumns; ++c) {
    for (int r = 1; r <= kBoardRows; ++r) {
      EXPECT_EQ(b.p.s.LampGrid[c][r], c == kFlippedColumn && r == kFlippedRow ? 1 : 0) << c << "," << r;
    }
  }
  EXPECT_EQ(b.p.s.Random.state, 4883834u);
  EXPECT_EQ(b.p.s.LitCount, 1);
  EXPECT_EQ(b.p.s.SwitchesSinceFlip, 0);
  EXPECT_EQ(b.p.s.MoveCount, 12);  // a flip is no switching
  // The lamp alone changes on screen: its centre is lit, its neighbours stay unlit.
  const auto& g = b.sc.video().graphics;
  EXPECT_EQ(g.At(16 * kFlippedColumn + 45, 16 * kFlippedRow + 51), 13);
  EXPECT_EQ(g.At(16 * (kFlippedColumn + 1) + 45, 16 * kFlippedRow + 51), 11);
  EXPECT_EQ(TextAt(g, 18, 2, 3), " 1 ");
  EXPECT_EQ(TextAt(g, 21, 2, 4), " 80 ");
}

TEST(Handicap, AFlipOfALitLampTurnsItOffAndTwoFlipsOfOneCellCancel) {
  Board b("clock 12:34:56.78\n");
  HandicapFlip(b.p);
  b.p.s.Random.state = 0;  // the same reseed from the same low byte picks the same cell again
  HandicapFlip(b.p);
  EXPECT_EQ(b.p.s.LampGrid[kFlippedColumn][kFlippedRow], 0);
  EXPECT_EQ(b.p.s.LitCount, 0);
  EXPECT_EQ(TextAt(b.sc.video().graphics, 21, 2, 4), " 81 ");
}

TEST(Handicap, TheReseedTakesTheExclusiveOrOfTwoWordsThatShareBits) {
  // 08:15:30.25 = 29730.25 s, as a double 0x40DD0890'00000000: the words 0x40DD and 0x0890 share
  // bits 0x0090, so an inclusive or (0x48DD, the cell (8, 5)) would differ from the exclusive
  // one. 0x484D into bits 8..23 gives the state 4738304; the draws 6207427 and 3031930 pick
  // column 0.36999 x 13 = 4.81 -> 5 and row 0.18072 x 7 = 1.27 -> 2.
  Board b("clock 08:15:30.25\n");
  HandicapFlip(b.p);
  for (int c = 1; c <= kBoardColumns; ++c) {
    for (int r = 1; r <= kBoardRows; ++r)
      EXPECT_EQ(b.p.s.LampGrid[c][r], c == 5 && r == 2 ? 1 : 0) << c << "," << r;
  }
  EXPECT_EQ(b.p.s.Random.state, 3031930u);
}

TEST(Handicap, AFlipThatReachesTheTargetDoesNotWinTheBoard) {
  // 80 lamps lit, the flip's cell (6, 3) among the unlit ones; the flip is due before the turn.
  Board b("clock 12:34:56.78\n");
  State& s = b.p.s;
  s.HandicapOn = 1;
  s.SwitchesSinceFlip = 3;
  int lit = 0;
  for (int c = 1; c <= kBoardColumns; ++c) {
    for (int r = 1; r <= kBoardRows; ++r) {
      if (lit < 80 && !(c == kFlippedColumn && r == kFlippedRow)) s.LampGrid[c][r] = 1, ++lit;
    }
  }
  s.LitCount = 80;
  // The board goes on: the turn waits for the player's switching when the script runs out.
  EXPECT_EQ(RunStep(b.p, PlayBoard), "end 3");
  EXPECT_EQ(s.LampGrid[kFlippedColumn][kFlippedRow], 1);
  EXPECT_EQ(s.LitCount, s.TargetLit());
  EXPECT_EQ(s.MoveCount, 0);
  EXPECT_EQ(TextAt(b.sc.video().graphics, 18, 2, 4), " 81 ");
}

}  // namespace
}  // namespace ragy::test
