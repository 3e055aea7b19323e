#include <gtest/gtest.h>

#include "game/play_game.h"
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
  for (int c = 1; c <= 13; ++c) {
    for (int r = 1; r <= 7; ++r) {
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

}  // namespace
}  // namespace ragy::test
