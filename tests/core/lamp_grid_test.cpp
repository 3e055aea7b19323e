// The switching rule: the state table, the lamps on the screen and the count of lit lamps.
#include "state/lamp_grid.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "board_support.h"
#include "screen/board_screen.h"

namespace ragy::test {
namespace {

using Cells = std::set<std::pair<int, int>>;

Cells Block(int c1, int c2, int r1, int r2) {
  Cells cells;
  for (int c = c1; c <= c2; ++c) {
    for (int r = r1; r <= r2; ++r) cells.insert({c, r});
  }
  return cells;
}

// A switching as the key loop makes it, without the cursor.
void Switch(Program& p, int c, int r) {
  FlipLamp(p, static_cast<float>(c), static_cast<float>(r));
  FlipNeighbours(p, static_cast<float>(c), static_cast<float>(r));
  CountLitLamps(p);
}

Cells LitCells(const State& s) {
  Cells lit;
  for (int c = 1; c <= 13; ++c) {
    for (int r = 1; r <= 7; ++r) {
      if (s.LampGrid[c][r] == 1) lit.insert({c, r});
    }
  }
  return lit;
}

// Every element of the table is 0 or 1, the unused index 0 stays 0, and every cell shows the
// image of its state.
void ExpectConsistent(const Game& game) {
  const State& s = game.p.s;
  for (int c = 0; c <= 13; ++c) {
    for (int r = 0; r <= 7; ++r) {
      const float v = s.LampGrid[c][r];
      ASSERT_TRUE(v == 0 || v == 1) << c << "," << r << " holds " << v;
      if (c == 0 || r == 0) {
        ASSERT_EQ(v, 0) << c << "," << r;
      } else {
        ASSERT_TRUE(CellShows(game, c, r, v == 1)) << c << "," << r;
      }
    }
  }
}

struct Fresh : ::testing::Test {
  Fresh() { DrawBoardScreen(game.p); }
  Game game;
};

// The old game's board, pinned where the compiler sees it: every number below was written out
// in the old program, and the layout must still give each of them.
static_assert(kBoardColumns == 13 && kBoardRows == 7);
static_assert(CellCorner(0, 0).x == 43 && CellCorner(0, 0).y == 47);
static_assert(CellCorner(1, 1).x == 59 && CellCorner(1, 1).y == 63);
static_assert(CellCorner(13, 7).x == 251 && CellCorner(13, 7).y == 159);
static_assert(kBoardField.x1 == 56 && kBoardField.y1 == 60 && kBoardField.x2 == 262 && kBoardField.y2 == 170);
static_assert(kBoardField.x1 + kBoardColumns * kCellPitch == 264);
static_assert(kGiveUpKeyBox.x1 == 20 && kGiveUpKeyBox.y1 == 5 && kGiveUpKeyBox.x2 == 100 &&
              kGiveUpKeyBox.y2 == 20);
static_assert(kQuitKeyBox.x1 == 230 && kQuitKeyBox.y1 == 5 && kQuitKeyBox.x2 == 310 && kQuitKeyBox.y2 == 20);
static_assert(kGiveUpKeyBox.x1 + kKeyLabelInsetX == 25 && kGiveUpKeyBox.y1 + kKeyLabelInsetY == 9);
static_assert(kQuitKeyBox.x1 + kKeyLabelInsetX == 235);

TEST(CellAnchors, CornerAndInverse) {
  EXPECT_EQ(CellCorner(1, 1).x, 59);
  EXPECT_EQ(CellCorner(1, 1).y, 63);
  EXPECT_EQ(CellCorner(13, 7).x, 251);
  EXPECT_EQ(CellCorner(13, 7).y, 159);
  for (int c = 1; c <= 13; ++c) {
    for (int r = 1; r <= 7; ++r) {
      const Anchor a = CellCorner(static_cast<float>(c), static_cast<float>(r));
      const Cell back = CellAtPixel(a.x, a.y);
      EXPECT_EQ(back.c, c);
      EXPECT_EQ(back.r, r);
    }
  }
}

struct SwitchCase {
  int c, r;
  Cells lit;
};

TEST_F(Fresh, SwitchingLightsItsBlockClippedAtTheEdges) {
  const SwitchCase cases[] = {
      {1, 1, Block(1, 2, 1, 2)},
      {7, 4, Block(6, 8, 3, 5)},
      {13, 4, Block(12, 13, 3, 5)},
      {13, 7, Block(12, 13, 6, 7)},
  };
  const Image fresh = BlockOf(game.screen(), 0, 0, 320, 200);
  for (const SwitchCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << "switching at " << k.c << "," << k.r);
    DrawBoardScreen(game.p);
    game.p.s.LampGrid = {};
    Switch(game.p, k.c, k.r);
    EXPECT_EQ(LitCells(game.p.s), k.lit);
    EXPECT_EQ(game.p.s.LitCount, static_cast<float>(k.lit.size()));
    ExpectConsistent(game);
    // Nothing outside the lamps of the block changed.
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        bool inBlock = false;
        for (const auto& [c, r] : k.lit) {
          inBlock = inBlock || (x >= 16 * c + 43 && x <= 16 * c + 51 && y >= 16 * r + 47 && y <= 16 * r + 55);
        }
        if (!inBlock) {
          ASSERT_EQ(game.screen().At(x, y), fresh.At(x, y)) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(Fresh, SwitchingTwiceRestoresEveryPixelAndState) {
  Switch(game.p, 7, 4);  // some lamps lit already
  const Image before = BlockOf(game.screen(), 0, 0, 320, 200);
  const auto grid = game.p.s.LampGrid;
  Switch(game.p, 1, 1);
  EXPECT_EQ(game.p.s.LitCount, 9 + 4);
  Switch(game.p, 1, 1);
  EXPECT_EQ(BlockOf(game.screen(), 0, 0, 320, 200), before);
  EXPECT_EQ(game.p.s.LampGrid, grid);
  EXPECT_EQ(game.p.s.LitCount, 9);
}

TEST_F(Fresh, OverlappingSwitchingsCancelOnTheSharedCells) {
  Switch(game.p, 7, 4);
  Switch(game.p, 8, 5);
  // Blocks 6..8 x 3..5 and 7..9 x 4..6 share 7..8 x 4..5.
  Cells expected;
  for (const auto& cell : Block(6, 8, 3, 5)) {
    if (!Block(7, 9, 4, 6).count(cell)) expected.insert(cell);
  }
  for (const auto& cell : Block(7, 9, 4, 6)) {
    if (!Block(6, 8, 3, 5).count(cell)) expected.insert(cell);
  }
  EXPECT_EQ(LitCells(game.p.s), expected);
  EXPECT_EQ(game.p.s.LitCount, 10);
  ExpectConsistent(game);
}

TEST_F(Fresh, ManySwitchingsKeepTheGridAndScreenInStep) {
  // Edges and corners often, so that a neighbour off the board would show.
  unsigned seed = 12345;
  for (int k = 0; k < 200; ++k) {
    seed = seed * 1103515245u + 12345u;
    const int c = static_cast<int>((seed >> 16) % 13) + 1;
    const int r = static_cast<int>((seed >> 8) % 7) + 1;
    Switch(game.p, c, r);
  }
  ExpectConsistent(game);
  EXPECT_EQ(game.p.s.LitCount, static_cast<float>(LitCells(game.p.s).size()));
}

TEST_F(Fresh, FlipLampChangesOneCellOnly) {
  FlipLamp(game.p, 5, 3);
  EXPECT_EQ(LitCells(game.p.s), (Cells{{5, 3}}));
  EXPECT_TRUE(CellShows(game, 5, 3, true));
  FlipLamp(game.p, 5, 3);
  EXPECT_TRUE(LitCells(game.p.s).empty());
  EXPECT_TRUE(CellShows(game, 5, 3, false));
}

// The order in which the lamps of a switching change on the screen, watched at every check
// point: a lamp's pixel (3, 2) is 0 in the unlit image and 6 in the lit one, and the cursor
// does not cover it.
std::vector<std::pair<int, int>> OrderOfChanges(Game& game, int c, int r) {
  std::vector<std::pair<int, int>> order;
  const auto look = [&](int cc, int rr) { return game.screen().At(16 * cc + 46, 16 * rr + 49); };
  int last[14][8];
  for (int cc = 1; cc <= 13; ++cc) {
    for (int rr = 1; rr <= 7; ++rr) last[cc][rr] = look(cc, rr);
  }
  ObserveCheckPoints(game.p.io, [&] {
    for (int cc = 1; cc <= 13; ++cc) {
      for (int rr = 1; rr <= 7; ++rr) {
        if (look(cc, rr) != last[cc][rr]) order.push_back({cc, rr}), last[cc][rr] = look(cc, rr);
      }
    }
  });
  Switch(game.p, c, r);
  game.p.io.CheckPoint();
  return order;
}

TEST_F(Fresh, NeighboursChangeInTheFixedOrder) {
  using Order = std::vector<std::pair<int, int>>;
  // Left, upper left, above, right, lower right, below, upper right, lower left.
  EXPECT_EQ(OrderOfChanges(game, 7, 4),
            (Order{{7, 4}, {6, 4}, {6, 3}, {7, 3}, {8, 4}, {8, 5}, {7, 5}, {8, 3}, {6, 5}}));
  EXPECT_EQ(OrderOfChanges(game, 1, 1), (Order{{1, 1}, {2, 1}, {2, 2}, {1, 2}}));
  EXPECT_EQ(OrderOfChanges(game, 13, 7), (Order{{13, 7}, {12, 7}, {12, 6}, {13, 6}}));
  EXPECT_EQ(OrderOfChanges(game, 13, 1), (Order{{13, 1}, {12, 1}, {13, 2}, {12, 2}}));
}

}  // namespace
}  // namespace ragy::test
