// The key loop of a turn: cursor moves, the edges, ignored keys and the switching.
#include "input/player_turn.h"

#include <gtest/gtest.h>

#include "board_support.h"
#include "state/lamp_grid.h"

namespace ragy::test {
namespace {

Image WholeScreen(const Game& game) { return BlockOf(game.screen(), 0, 0, 320, 200); }

int LitCells(const State& s) {
  int n = 0;
  for (int c = 1; c <= 13; ++c) {
    for (int r = 1; r <= 7; ++r) n += s.LampGrid[c][r] == 1;
  }
  return n;
}

// The cursor shown at cell (c, r) over what lies there: the cursor's pixels XOR the block.
void ExpectCursorAt(const Game& game, int c, int r) {
  const State& s = game.p.s;
  EXPECT_EQ(s.CursorX, 16 * c + 43);
  EXPECT_EQ(s.CursorY, 16 * r + 47);
  const Image shown = BlockOf(game.screen(), 16 * c + 43, 16 * r + 47, 8, 8);
  EXPECT_EQ(Xor(shown, s.CursorSprite), s.CursorBackground);
}

struct MoveCase {
  const char* keys;
  int startC, startR;
  int c, r;  // where the switching happens
  int lit;
};

TEST(PlayerTurn, ArrowsMoveAndClampThenSpaceSwitches) {
  const MoveCase cases[] = {
      {"right", 1, 1, 2, 1, 6},      {"down", 1, 1, 1, 2, 6},         {"left", 1, 1, 1, 1, 4},
      {"up", 1, 1, 1, 1, 4},         {"right", 13, 4, 13, 4, 6},      {"down", 5, 7, 5, 7, 6},
      {"left", 7, 4, 6, 4, 9},       {"up", 7, 4, 7, 3, 9},           {"right left", 1, 1, 1, 1, 4},
      {"left right", 1, 1, 2, 1, 6}, {"down down up", 1, 1, 1, 2, 6}, {"right right right", 11, 7, 13, 7, 4},
  };
  for (const MoveCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << "keys " << k.keys << " from " << k.startC << "," << k.startR);
    // The keys typed ahead on one line, then Space.
    Game game(std::string("key ") + k.keys + " space\n");
    game.StartBoard();
    State& s = game.p.s;
    // Lay the cursor on the starting cell as a move would.
    game.p.io.PlaceXor(s.CursorX, s.CursorY, s.CursorSprite);
    s.CursorX = static_cast<float>(16 * k.startC + 43);
    s.CursorY = static_cast<float>(16 * k.startR + 47);
    LayCursor(game.p);

    ASSERT_EQ(RunStep(game.p, PlayerTurn), "returned");
    EXPECT_EQ(s.LampGrid[k.c][k.r], 1);
    EXPECT_EQ(LitCells(s), k.lit);
    EXPECT_EQ(s.LitCount, k.lit);
    EXPECT_EQ(s.MoveCount, 1);
    ExpectCursorAt(game, k.c, k.r);
  }
}

TEST(PlayerTurn, MovingAgainstAnEdgeLeavesTheScreenAsItWas) {
  struct Edge {
    const char* key;
    int c, r;
  };
  for (const Edge& e : {Edge{"left", 1, 4}, Edge{"right", 13, 2}, Edge{"up", 6, 1}, Edge{"down", 9, 7}}) {
    SCOPED_TRACE(e.key);
    Game game(std::string("key ") + e.key + " " + e.key + "\n");
    game.StartBoard();
    State& s = game.p.s;
    game.p.io.PlaceXor(s.CursorX, s.CursorY, s.CursorSprite);
    s.CursorX = static_cast<float>(16 * e.c + 43);
    s.CursorY = static_cast<float>(16 * e.r + 47);
    LayCursor(game.p);
    const Image before = WholeScreen(game);
    const Image background = s.CursorBackground;

    // Both keys are handled, then the script runs out while the turn waits for the next key.
    EXPECT_EQ(RunStep(game.p, PlayerTurn), "end 3");
    EXPECT_EQ(WholeScreen(game), before);
    EXPECT_EQ(s.CursorBackground, background);
    EXPECT_EQ(s.MoveCount, 0);
    EXPECT_EQ(LitCells(s), 0);
    ExpectCursorAt(game, e.c, e.r);
  }
}

TEST(PlayerTurn, OtherKeysAreIgnored) {
  // Letters of the arrows' scan codes without the leading code 0, ordinary keys and extended
  // keys other than the arrows.
  Game game("key K M H P k enter esc backspace tab a 7 , home end pgup pgdn ins del f1 f5 f9 f11\n");
  game.StartBoard();
  const Image before = WholeScreen(game);
  EXPECT_EQ(RunStep(game.p, PlayerTurn), "end 3");
  EXPECT_EQ(WholeScreen(game), before);
  EXPECT_EQ(game.p.s.MoveCount, 0);
  ExpectCursorAt(game, 1, 1);
}

TEST(PlayerTurn, SpaceSwitchesUnderTheCursorAndReturns) {
  Game game("key space\nkey space\n");
  game.StartBoard();
  State& s = game.p.s;
  s.MoveCount = 5;
  s.LitCount = 50;  // recounted, not adjusted
  ASSERT_EQ(RunStep(game.p, PlayerTurn), "returned");
  EXPECT_EQ(s.MoveCount, 6);
  EXPECT_EQ(s.LitCount, 4);
  ExpectCursorAt(game, 1, 1);
  // The capture under the cursor shows the lamp's new, lit look on the field.
  const Image lit = Xor(Filled(9, 9, 11), s.LampOnSprite);
  Image litCorner{8, 8, {}};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) litCorner.pixels.push_back(lit.At(x, y));
  }
  EXPECT_EQ(s.CursorBackground, litCorner);

  // Space on the lit lamp is a toggle: the block goes dark again.
  ASSERT_EQ(RunStep(game.p, PlayerTurn), "returned");
  EXPECT_EQ(s.MoveCount, 7);
  EXPECT_EQ(s.LitCount, 0);
  EXPECT_EQ(s.LampGrid[1][1], 0);
}

TEST(PlayerTurn, CursorColoursOverUnlitAndLitLamps) {
  Game game("key space\n");
  game.StartBoard();
  const State& s = game.p.s;
  const auto cursorPixels = [&] {
    std::vector<int> values;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        if (s.CursorSprite.At(x, y) != 0) values.push_back(game.screen().At(59 + x, 63 + y));
      }
    }
    return values;
  };
  // Over the unlit lamp only the crossing lies on a lamp pixel, the end of the stroke.
  std::vector<int> overUnlit(13, 12);
  overUnlit[6] =
      10;  // row by row: rows 1..3 one pixel each, then row 4's seven, the fourth of them the centre
  EXPECT_EQ(cursorPixels(), overUnlit);
  EXPECT_EQ(game.screen().At(63, 67), 10);
  ASSERT_EQ(RunStep(game.p, PlayerTurn), "returned");
  EXPECT_EQ(cursorPixels(), std::vector<int>(13, 10));
}

TEST(PlayerTurn, LeavingACellRestoresItsLamp) {
  Game game("key space right down left\n");
  game.StartBoard();
  ASSERT_EQ(RunStep(game.p, PlayerTurn), "returned");
  EXPECT_EQ(RunStep(game.p, PlayerTurn), "end 3");
  ExpectCursorAt(game, 1, 2);
  EXPECT_TRUE(CellShows(game, 1, 1, true));
  EXPECT_TRUE(CellShows(game, 2, 1, true));
  EXPECT_TRUE(CellShows(game, 2, 2, true));
}

TEST(PlayerTurn, AStaleCaptureIsCombinedByAndWhenTheCursorLeaves) {
  // A lamp flipped under the resting cursor, as the handicap flips one, is not captured again.
  Game game("key right\n");
  game.StartBoard();
  const State& s = game.p.s;
  FlipLamp(game.p, 1, 1);
  EXPECT_EQ(RunStep(game.p, PlayerTurn), "end 3");
  ExpectCursorAt(game, 2, 1);
  const Image off = Xor(Filled(9, 9, 11), s.LampOffSprite);
  const Image on = Xor(Filled(9, 9, 11), s.LampOnSprite);
  const Image cell = BlockOf(game.screen(), 59, 63, 9, 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      const int want = x < 8 && y < 8 ? (on.At(x, y) & off.At(x, y)) : on.At(x, y);
      EXPECT_EQ(cell.At(x, y), want) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace ragy::test
