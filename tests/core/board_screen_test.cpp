// The game screen of a fresh board: panels, label boxes, frame, grid and the 91 unlit lamps.
#include "screen/board_screen.h"

#include <gtest/gtest.h>

#include <set>

#include "board_support.h"
#include "platform/machine/code_page.h"
#include "platform/machine/font.h"

namespace ragy::test {
namespace {

bool OnVerticalGridLine(int x) { return x >= 71 && x <= 247 && (x - 71) % 16 == 0; }
bool OnHorizontalGridLine(int y) { return y >= 75 && y <= 155 && (y - 75) % 16 == 0; }

// What a fresh board's field must show at (x, y): grid lines in 6, the unlit lamps combined
// with the field, 11 everywhere else.
int ExpectedFieldPixel(const State& s, int x, int y) {
  if (OnVerticalGridLine(x) || OnHorizontalGridLine(y)) return 6;
  for (int c = 1; c <= 13; ++c) {
    for (int r = 1; r <= 7; ++r) {
      const int ax = 16 * c + 43, ay = 16 * r + 47;
      if (x >= ax && x < ax + 9 && y >= ay && y < ay + 9) return 11 ^ s.LampOffSprite.At(x - ax, y - ay);
    }
  }
  return 11;
}

struct Box {
  int x1, y1, x2, y2;  // inside
  int labelX, labelY;
};
constexpr Box kGiveUpBox{20, 5, 100, 20, 25, 9};
constexpr Box kQuitBox{230, 5, 310, 20, 235, 9};

// A box filled with 11, outlined one pixel outside in 9, its label in 12 on 11.
void ExpectBox(const GraphicsScreen& g, const Box& b, const Image& label) {
  for (int y = b.y1 - 1; y <= b.y2 + 1; ++y) {
    for (int x = b.x1 - 1; x <= b.x2 + 1; ++x) {
      int want = 11;
      if (x < b.x1 || x > b.x2 || y < b.y1 || y > b.y2) {
        want = 9;
      } else if (x >= b.labelX && x < b.labelX + 72 && y >= b.labelY && y < b.labelY + 8) {
        want = label.At(x - b.labelX, y - b.labelY) == 7 ? 12 : 11;
      }
      ASSERT_EQ(g.At(x, y), want) << "at " << x << "," << y;
    }
  }
}

TEST(BoardScreen, FrameIsUnbrokenMagenta) {
  Game game;
  DrawBoardScreen(game.p);
  const GraphicsScreen& g = game.screen();
  for (int x = 55; x <= 263; ++x) {
    EXPECT_EQ(g.At(x, 59), 5) << x;
    EXPECT_EQ(g.At(x, 171), 5) << x;
  }
  for (int y = 59; y <= 171; ++y) {
    EXPECT_EQ(g.At(55, y), 5) << y;
    EXPECT_EQ(g.At(263, y), 5) << y;
  }
}

TEST(BoardScreen, FieldHoldsGridAndUnlitLampsOnLightCyan) {
  Game game;
  DrawBoardScreen(game.p);
  const GraphicsScreen& g = game.screen();
  for (int y = 60; y <= 170; ++y) {
    for (int x = 56; x <= 262; ++x)
      ASSERT_EQ(g.At(x, y), ExpectedFieldPixel(game.p.s, x, y)) << x << "," << y;
  }
  // Counted from the screen alone: full brown columns and rows of the field.
  int vertical = 0, horizontal = 0;
  for (int x = 55; x <= 263; ++x) {
    bool full = true;
    for (int y = 60; y <= 170; ++y) full = full && g.At(x, y) == 6;
    vertical += full;
  }
  for (int y = 59; y <= 171; ++y) {
    bool full = true;
    for (int x = 56; x <= 262; ++x) full = full && g.At(x, y) == 6;
    horizontal += full;
  }
  EXPECT_EQ(vertical, 12);
  EXPECT_EQ(horizontal, 6);
  for (int c = 1; c <= 13; ++c) {
    for (int r = 1; r <= 7; ++r) {
      const Image lamp = BlockOf(g, 16 * c + 43, 16 * r + 47, 9, 9);
      EXPECT_EQ(CountOf(lamp, 13), 27) << c << "," << r;
      EXPECT_EQ(CountOf(lamp, 11), 81 - 27) << c << "," << r;
    }
  }
}

TEST(BoardScreen, LabelBoxesAreTheSameOnEveryBoard) {
  Game game;
  DrawBoardScreen(game.p);
  ExpectBox(game.screen(), kGiveUpBox, game.p.s.GiveUpLabelSprite);
  ExpectBox(game.screen(), kQuitBox, game.p.s.QuitLabelSprite);
  const Image first = BlockOf(game.screen(), 0, 0, 320, 200);

  // A board played a little, then the next board's screen: the same picture again.
  game.p.io.PlaceXor(59, 63, game.p.s.CursorSprite);
  game.p.io.PlaceXor(75, 79, game.p.s.LampOnSprite);
  DrawBoardScreen(game.p);
  ExpectBox(game.screen(), kGiveUpBox, game.p.s.GiveUpLabelSprite);
  ExpectBox(game.screen(), kQuitBox, game.p.s.QuitLabelSprite);
  EXPECT_EQ(BlockOf(game.screen(), 0, 0, 320, 200), first);
}

struct PanelRow {
  int row, column;
  const char* utf8;
};

TEST(BoardScreen, PanelTextsInBrown) {
  Game game;
  game.p.s.BoardInHalf = 0;
  // The texts as they stand once written, before the frame and the field cover part of them:
  // the last look while the brown foreground is still set.
  std::string rows[26][2];
  int inkAt[26][2][7] = {};
  const GraphicsScreen& g = game.screen();
  ObserveCheckPoints(game.p.io, [&] {
    if (g.Foreground() != 6) return;
    for (int row = 1; row <= 25; ++row) {
      rows[row][0] = BytesAt(g, row, 1, 8), rows[row][1] = BytesAt(g, row, 34, 7);
      for (int k = 0; k < 7; ++k)
        inkAt[row][0][k] = InkOf(g, row, 1 + k), inkAt[row][1][k] = InkOf(g, row, 34 + k);
    }
  });
  DrawBoardScreen(game.p);
  const PanelRow expected[] = {
      {9, 1, "Lámpák  "},  {10, 1, "------  "}, {12, 1, "Vilá-   "}, {13, 1, "gítson! "},
      {14, 1, "min: 81 "}, {16, 1, "Most    "}, {17, 1, "világít "}, {20, 1, "Kell    "},
      {9, 34, "Fel:↑  "},  {11, 34, "Le :↓  "}, {13, 34, "Jobbra:"}, {14, 34, "  ->   "},
      {16, 34, "Balra :"}, {17, 34, "  <-   "}, {20, 34, "Váltó :"}, {21, 34, " Space "},
  };
  for (const PanelRow& e : expected) {
    EXPECT_EQ(rows[e.row][e.column == 1 ? 0 : 1], CodePage(e.utf8))
        << "row " << e.row << " column " << e.column;
  }
  for (const PanelRow& e : expected) {
    std::set<int> inks;
    for (int k = 0; k < 7; ++k) inks.insert(inkAt[e.row][e.column == 1 ? 0 : 1][k]);
    inks.erase(0);
    EXPECT_EQ(inks, (std::set<int>{6})) << "row " << e.row << " column " << e.column;
  }

  // On the finished screen: columns 1 to 6 and the right panel stand as written; column 7
  // keeps its glyph left of the frame's column x = 55.
  for (const PanelRow& e : expected) {
    if (e.column == 1) {
      EXPECT_EQ(BytesAt(g, e.row, 1, 6), rows[e.row][0].substr(0, 6)) << e.row;
    } else {
      EXPECT_EQ(BytesAt(g, e.row, 34, 7), rows[e.row][1]) << e.row;
    }
  }
  const Glyph& one = GlyphOf('1');
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(g.At(48 + i, 104 + j), (one[j] & (0x80 >> i)) ? 6 : 0) << i << "," << j;
  }
}

TEST(BoardScreen, TargetFollowsTheBoard) {
  for (int inHalf : {0, 1, 2}) {
    Game game;
    game.p.s.BoardInHalf = static_cast<float>(inHalf);
    std::string row14;
    ObserveCheckPoints(game.p.io, [&] {
      if (game.screen().Foreground() == 6) row14 = BytesAt(game.screen(), 14, 1, 8);
    });
    DrawBoardScreen(game.p);
    EXPECT_EQ(row14, "min: 8" + std::to_string(1 + inHalf) + " ");
  }
}

TEST(BoardScreen, LeavesFieldClipAndGreyOnCyan) {
  Game game;
  DrawBoardScreen(game.p);
  const GraphicsScreen& g = game.screen();
  ASSERT_TRUE(g.Clip());
  EXPECT_EQ(*g.Clip(), (Rect{56, 60, 262, 170}));
  EXPECT_EQ(g.Foreground(), 7);
  EXPECT_EQ(g.Background(), 3);
}

TEST(BoardScreen, ClearUnderTheFieldClipTouchesOnlyTheField) {
  Game game;
  DrawBoardScreen(game.p);
  const GraphicsScreen& g = game.screen();
  const Image before = BlockOf(g, 0, 0, 320, 200);
  game.p.io.Locate(23, 10);
  game.p.io.Clear();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool inField = x >= 56 && x <= 262 && y >= 60 && y <= 170;
      ASSERT_EQ(g.At(x, y), inField ? 0 : before.At(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(g.CursorRow(), 23);
  EXPECT_EQ(g.CursorColumn(), 10);
}

TEST(BoardScreen, ReseedsFromTheClock) {
  // 12:34:56.78 is 45296.78 s, in single precision 45296.78125; as a double
  // 0x40E6'1E19'0000'0000, and 0x40E6 xor 0x1E19 = 0x5EFF goes into bits 8..23.
  Game game("clock 12:34:56.78\nkey space\n");
  ASSERT_EQ(game.p.io.Inkey(), " ");  // runs the clock line
  game.p.s.Random.state = 0xABCDEF;
  DrawBoardScreen(game.p);
  EXPECT_EQ(game.p.s.Random.state, 0x5EFFEFu);
}

}  // namespace
}  // namespace ragy::test
