#include <gtest/gtest.h>

#include "game/play_game.h"
#include "screen/sprites.h"
#include "support/screen_text.h"
#include "switch_sequences.h"

namespace ragy::test {
namespace {

// Plays the script from the first board on, until the script runs out.
struct BoardOne {
  explicit BoardOne(const std::string& script) : sc(script) {
    sc.io().EnterGraphicsMode();
    BuildSprites(p);
    ended = RunStep(p, [](Program& q) { PlayGame(q); });
  }
  Scripted sc;
  Program p{sc.io(), State{}};
  std::string ended;
  const GraphicsScreen& screen() const { return sc.video().graphics; }
};

TEST(BoardEnd, EightyLampsDoNotWinTheFirstBoard) {
  BoardOne b(SwitchScript(kTo80));
  EXPECT_EQ(b.ended, "end 3");  // still waiting for the player's next key
  EXPECT_EQ(b.p.s.LitCount, 80);
  EXPECT_EQ(b.p.s.BoardInHalf, 0);
  EXPECT_EQ(TextAt(b.screen(), 23, 10, 13), "             ");
  EXPECT_EQ(TextAt(b.screen(), 18, 2, 4), " 80 ");
  EXPECT_EQ(TextAt(b.screen(), 21, 2, 3), " 1 ");
}

TEST(BoardEnd, EightyOneLampsWinItWithTheFixedZeroInBrown) {
  Cells cells = kTo80;
  cells.push_back(kTo81);
  BoardOne b(SwitchScript(cells));
  EXPECT_EQ(b.ended, "end 3");  // in the wait after the message
  EXPECT_EQ(b.p.s.LitCount, 81);
  EXPECT_EQ(b.p.s.MoveCount, 38);
  EXPECT_EQ(b.p.s.BoardInHalf, 0);
  EXPECT_EQ(TextAt(b.screen(), 23, 10, 13), "Ez sikerült !");
  EXPECT_EQ(TextAt(b.screen(), 18, 2, 4), " 81 ");
  EXPECT_EQ(TextAt(b.screen(), 21, 2, 3), " 0 ");
  // " 0" is written in the message's colour 6, not the counter's 11.
  const auto& g = b.screen();
  bool brownZero = false;
  for (int y = 160; y < 168; ++y) {
    for (int x = 16; x < 24; ++x) {
      EXPECT_NE(g.At(x, y), 11);
      brownZero = brownZero || g.At(x, y) == 6;
    }
  }
  EXPECT_TRUE(brownZero);
}

TEST(BoardEnd, AKeyTypedAheadEndsTheWaitAtOnceAndTheNextBoardStartsOnCellOneOne) {
  Cells cells = kTo80;
  std::string script = SwitchScript(cells);
  script += "key";
  for (const std::string& k : KeysToSwitch(12, 1, kTo81.first, kTo81.second)) script += " " + k;
  script += " space\n";  // typed ahead of the message's wait
  BoardOne b(script);
  EXPECT_EQ(b.ended, "end 3");
  EXPECT_EQ(b.p.s.BoardInHalf, 1);
  EXPECT_EQ(b.p.s.TargetLit(), 82);
  EXPECT_EQ(TextAt(b.screen(), 14, 1, 6), "min: 8");  // the rest lies under the frame and field
  EXPECT_EQ(TextAt(b.screen(), 23, 10, 13), "             ");
  EXPECT_EQ(b.p.s.CursorX, 59);
  EXPECT_EQ(b.p.s.CursorY, 63);
  // The counters of the won board stay until the first switching of the new one.
  EXPECT_EQ(TextAt(b.screen(), 18, 2, 4), " 81 ");
  EXPECT_EQ(TextAt(b.screen(), 21, 2, 3), " 0 ");
  EXPECT_EQ(b.p.s.LitCount, 0);
}

TEST(BoardEnd, ASwitchingFrom78To85ShowsMinusFourUnderKellBeforeTheBoardEnds) {
  // The counters are written after every switching; the board-end texts come after them.
  Scripted sc(SwitchScript(kTo78) + SwitchScript({kTo85}, kTo78.back()));
  Program p{sc.io(), State{}};
  sc.io().EnterGraphicsMode();
  BuildSprites(p);
  const std::string ended = RunStep(p, [](Program& q) {
    StartBoard(q);
    PlayBoard(q);
  });
  ASSERT_EQ(ended, "returned");
  EXPECT_EQ(p.s.MoveCount, 48);
  EXPECT_EQ(p.s.LitCount, 85);
  EXPECT_EQ(TextAt(sc.video().graphics, 21, 2, 3), "-4 ");
  EXPECT_EQ(TextAt(sc.video().graphics, 18, 2, 4), " 85 ");
}

}  // namespace
}  // namespace ragy::test
