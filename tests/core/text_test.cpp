// Text on both screens: cells, the cursor, wrapping, scrolling and the fit rule.
#include <gtest/gtest.h>

#include "platform/machine/font.h"
#include "platform/machine/graphics_screen.h"
#include "platform/machine/text_screen.h"

namespace ragy {
namespace {

GraphicsScreen Fresh() {
  GraphicsScreen g;
  g.Reset();
  return g;
}

TEST(GraphicsText, ACharacterSetsAllSixtyFourPixelsOfItsCell) {
  GraphicsScreen g = Fresh();
  g.SetClip({0, 0, 319, 199}, 9, std::nullopt);
  g.SetColours(6, 3);
  g.Locate(3, 5);
  g.Write("A");
  const Glyph& a = GlyphOf('A');
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      ASSERT_EQ(g.At(32 + i, 16 + j), (a[j] & (0x80 >> i)) ? 6 : 0) << i << "," << j;
    }
  }
  EXPECT_EQ(g.At(31, 16), 9);
  EXPECT_EQ(g.At(40, 16), 9);
  EXPECT_EQ(g.CursorRow(), 3);
  EXPECT_EQ(g.CursorColumn(), 6);
  // A blank erases what stood there.
  g.Locate(3, 5);
  g.Write(" ");
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) ASSERT_EQ(g.At(32 + i, 16 + j), 0);
  }
}

TEST(GraphicsText, IsNotClipped) {
  GraphicsScreen g = Fresh();
  g.SetColours(6, 3);
  g.SetClip({56, 60, 262, 170}, std::nullopt, std::nullopt);
  g.Locate(1, 1);
  g.Write("\xDB");  // the full block
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) ASSERT_EQ(g.At(i, j), 6);
  }
}

TEST(GraphicsText, ByteZeroIsABlank) {
  GraphicsScreen g = Fresh();
  g.SetColours(6, 3);
  g.Write("\xDB");
  g.Locate(1, 1);
  g.Write(std::string(1, '\0'));
  EXPECT_EQ(g.At(3, 3), 0);
  EXPECT_EQ(g.CursorColumn(), 2);
}

struct CursorCase {
  int row, column;
  std::string item;
  bool endLine;
  int wantRow, wantColumn;
  int firstRow, firstColumn;  // where the item's first character went
};

TEST(GraphicsText, CursorWrapAndFitRule) {
  const CursorCase cases[] = {
      {1, 1, "abc", false, 1, 4, 1, 1},
      {1, 1, "abc", true, 2, 1, 1, 1},
      // Writing in the last column moves the cursor on at once; ending the line adds a row.
      {5, 40, "x", false, 6, 1, 5, 40},
      {5, 40, "x", true, 7, 1, 5, 40},
      {5, 37, "abcd", false, 6, 1, 5, 37},
      // An item that does not fit the rest of the row starts on the next one.
      {5, 38, "abcd", false, 6, 5, 6, 1},
      {5, 2, std::string(40, 'y'), false, 7, 1, 6, 1},
      // At column 1 an item longer than a row is not moved; it wraps.
      {5, 1, std::string(45, 'z'), false, 6, 6, 5, 1},
      // An empty item changes nothing.
      {5, 38, "", false, 5, 38, 5, 38},
  };
  for (const CursorCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.row << "," << k.column << " '" << k.item << "'");
    GraphicsScreen g = Fresh();
    g.SetColours(7, 3);
    g.Locate(k.row, k.column);
    g.Write(k.item);
    if (k.endLine) g.EndLine();
    EXPECT_EQ(g.CursorRow(), k.wantRow);
    EXPECT_EQ(g.CursorColumn(), k.wantColumn);
    if (!k.item.empty()) {
      const Glyph& first = GlyphOf(static_cast<std::uint8_t>(k.item[0]));
      for (int j = 0; j < 8; ++j) {
        for (int i = 0; i < 8; ++i) {
          ASSERT_EQ(g.At(8 * (k.firstColumn - 1) + i, 8 * (k.firstRow - 1) + j),
                    (first[j] & (0x80 >> i)) ? 7 : 0);
        }
      }
    }
  }
}

TEST(GraphicsText, ScrollsTheWholeScreenUpByOneRow) {
  GraphicsScreen g = Fresh();
  // Distinct values in every pixel row, and a clip that the scroll ignores.
  for (int y = 0; y < 200; ++y) g.Line(0, y, 319, y, y % 15 + 1);
  g.SetClip({56, 60, 262, 170}, std::nullopt, std::nullopt);
  const Image before = g.Capture(0, 0, 319, 199);
  g.SetColours(7, 3);
  g.Locate(25, 40);
  g.Write("x");
  EXPECT_EQ(g.CursorRow(), 25);
  EXPECT_EQ(g.CursorColumn(), 1);
  for (int y = 0; y < 192; ++y) {
    for (int x = 0; x < 320; ++x) {
      // The "x" now stands in row 24, column 40.
      if (x >= 312 && y >= 184) continue;
      ASSERT_EQ(g.At(x, y), before.At(x, y + 8)) << x << "," << y;
    }
  }
  const Glyph& glyph = GlyphOf('x');
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) ASSERT_EQ(g.At(312 + i, 184 + j), (glyph[j] & (0x80 >> i)) ? 7 : 0);
  }
  for (int y = 192; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(g.At(x, y), 0);
  }
  // Ending the line on row 25 scrolls again.
  g.EndLine();
  EXPECT_EQ(g.CursorRow(), 25);
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) ASSERT_EQ(g.At(312 + i, 176 + j), (glyph[j] & (0x80 >> i)) ? 7 : 0);
  }
}

TEST(TextScreen, WrapsAtEightyAndScrollsInBlanks) {
  TextScreen t;
  EXPECT_EQ(t.At(1, 1), ' ');
  t.Locate(1, 79);
  t.Write("ab");
  EXPECT_EQ(t.At(1, 79), 'a');
  EXPECT_EQ(t.At(1, 80), 'b');
  EXPECT_EQ(t.CursorRow(), 2);
  EXPECT_EQ(t.CursorColumn(), 1);
  t.Locate(3, 78);
  t.Write("cdef");  // does not fit: starts on row 4
  EXPECT_EQ(t.At(3, 78), ' ');
  EXPECT_EQ(t.At(4, 1), 'c');

  t.Locate(25, 1);
  t.Write("last");
  t.EndLine();
  EXPECT_EQ(t.CursorRow(), 25);
  EXPECT_EQ(t.At(24, 1), 'l');
  EXPECT_EQ(t.At(3, 1), 'c');  // row 4 moved up
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(t.At(25, c), ' ');

  t.Clear();
  EXPECT_EQ(t.At(3, 1), ' ');
  EXPECT_EQ(t.CursorRow(), 1);
  EXPECT_EQ(t.CursorColumn(), 1);
}

}  // namespace
}  // namespace ragy
