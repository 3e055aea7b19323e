// The graphics screen's drawing operations: lines, circles, fill, images and the clip.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/machine/graphics_screen.h"

namespace ragy {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// The whole screen is scanned and the matching coordinates go into a set. Its size is therefore a
// pixel count, and two pictures compare equal whatever the order of drawing.
Pixels PixelsOf(const GraphicsScreen& g, int value) {
  Pixels out;
  for (int y = 0; y < GraphicsScreen::kHeight; ++y) {
    for (int x = 0; x < GraphicsScreen::kWidth; ++x) {
      if (g.At(x, y) == value) out.insert({x, y});
    }
  }
  return out;
}

// Reset runs before any drawing, and the tests count on it leaving value 0 in the pixels. The
// screen is returned by value, so each caller draws on its own copy.
GraphicsScreen Fresh() {
  GraphicsScreen g;
  g.Reset();
  return g;
}

TEST(Line, IncludesBothEndPointsAndUsesTheForegroundByDefault) {
  struct Case {
    int x1, y1, x2, y2;
    std::size_t pixels;
  };
  // A line has as many pixels as the longer of its two extents, plus one: from 3,2 to 10,5 the
  // extents are 7 and 3, which gives 8. The second case draws the same line backwards, and equal
  // end points still leave one pixel.
  for (const Case& k : {Case{3, 2, 10, 5, 8}, Case{10, 5, 3, 2, 8}, Case{4, 1, 4, 7, 7}, Case{7, 4, 1, 4, 7},
                        Case{8, 8, 10, 10, 3}, Case{20, 20, 20, 20, 1}, Case{0, 199, 319, 0, 320}}) {
    GraphicsScreen g = Fresh();
    g.SetColours(7, 3);
    g.Line(k.x1, k.y1, k.x2, k.y2);
    const Pixels drawn = PixelsOf(g, 7);
    EXPECT_EQ(drawn.size(), k.pixels) << k.x1 << "," << k.y1 << "-" << k.x2 << "," << k.y2;
    EXPECT_TRUE(drawn.count({k.x1, k.y1}));
    EXPECT_TRUE(drawn.count({k.x2, k.y2}));
  }
  GraphicsScreen g = Fresh();
  g.SetColours(7, 3);
  // An explicit colour wins over the foreground 7, and at 45 degrees the exact pixels are known.
  g.Line(8, 8, 10, 10, 6);
  EXPECT_EQ(PixelsOf(g, 6), (Pixels{{8, 8}, {9, 9}, {10, 10}}));
}

TEST(Line, ClippedLeavesOnlyThePixelsInsideUnmoved) {
  GraphicsScreen whole = Fresh();
  // The line is wider than it is high, so it has one pixel per column: 209 for columns 56 to 264.
  // The clip starts at column 60 and ends at 262, which drops four on the left and two on the
  // right. Clipping by moving the end points and drawing a new line could round to other rows, so
  // the result is compared with the unclipped line pixel by pixel.
  whole.Line(56, 100, 264, 130, 6);
  GraphicsScreen clipped = Fresh();
  clipped.SetClip({60, 90, 262, 170}, std::nullopt, std::nullopt);
  clipped.Line(56, 100, 264, 130, 6);
  Pixels inside;
  for (const auto& [x, y] : PixelsOf(whole, 6)) {
    if (x >= 60 && x <= 262 && y >= 90 && y <= 170) inside.insert({x, y});
  }
  EXPECT_EQ(PixelsOf(clipped, 6), inside);
  // Guards the comparison above: if the clip cut nothing, equal sets would prove nothing about
  // clipping.
  EXPECT_LT(inside.size(), PixelsOf(whole, 6).size());

  // A line lying wholly outside leaves nothing; one running off the screen is cut there.
  clipped.Line(0, 59, 300, 59, 9);
  EXPECT_TRUE(PixelsOf(clipped, 9).empty());
  GraphicsScreen edge = Fresh();
  edge.Line(310, 10, 330, 10, 4);
  // Columns 310 to 319 remain. The rest is dropped and does not wrap round to another row.
  EXPECT_EQ(PixelsOf(edge, 4).size(), 10u);
}

TEST(Circle, AspectOneIsTheRoundRing) {
  GraphicsScreen g = Fresh();
  // The last argument is the aspect in 256ths, so 256 keeps the vertical offsets as they are.
  // Radius 4 about 10,10 spans 6 to 14 both ways, nine by nine.
  g.Circle(10, 10, 4, 6, 256);
  const Pixels ring = {{9, 6},   {10, 6}, {11, 6}, {7, 7},   {8, 7},   {12, 7}, {13, 7},  {7, 8},
                       {13, 8},  {6, 9},  {14, 9}, {6, 10},  {14, 10}, {6, 11}, {14, 11}, {7, 12},
                       {13, 12}, {7, 13}, {8, 13}, {12, 13}, {13, 13}, {9, 14}, {10, 14}, {11, 14}};
  EXPECT_EQ(PixelsOf(g, 6), ring);
}

TEST(Circle, DefaultAspectIsNineWideSevenHigh) {
  GraphicsScreen g = Fresh();
  // Scaled offsets go to the nearest whole number: 3 * 213 / 256 is 2.496 and becomes 2, the same
  // as offset 2 with 1.66. The ring's rows at offsets 2 and 3 therefore fall together, and the
  // height shrinks from nine to seven while the width stays.
  g.Circle(10, 10, 4, 6);
  // Vertical offsets scaled by 213/256: 0, 1, 2, 2, 3 for 0..4.
  const Pixels ellipse = {{9, 7},  {10, 7},  {11, 7},  {7, 8},   {8, 8},   {12, 8},  {13, 8},
                          {6, 9},  {14, 9},  {6, 10},  {14, 10}, {6, 11},  {14, 11}, {7, 12},
                          {8, 12}, {12, 12}, {13, 12}, {9, 13},  {10, 13}, {11, 13}};
  EXPECT_EQ(PixelsOf(g, 6), ellipse);
}

TEST(Circle, IsClipped) {
  GraphicsScreen g = Fresh();
  g.SetClip({10, 0, 319, 199}, std::nullopt, std::nullopt);
  g.Circle(10, 10, 4, 6, 256);
  for (const auto& [x, y] : PixelsOf(g, 6)) EXPECT_GE(x, 10);
  // The loop above would also pass on an empty screen, so the count is needed too.
  EXPECT_EQ(PixelsOf(g, 6).size(), 13u);  // the right half of the ring with its middle column
}

TEST(Fill, ReachesOnlyFourConnectedPixels) {
  // A diagonal line of single pixels closes the corner triangle: the fill cannot step
  // through the diagonal gaps.
  GraphicsScreen g = Fresh();
  g.Line(0, 10, 10, 0, 6);
  // The arguments after the start point are the paint colour and then the border colour, here both
  // 6.
  g.Fill(2, 2, 6, 6);
  // The rows of the triangle shrink from 10 pixels to 1, and 10 + 9 + ... + 1 is 55.
  EXPECT_EQ(PixelsOf(g, 6).size(), 11u + 55u);  // the line and the triangle x + y < 10
  // 9,0 is the tip of the triangle and 10,1 its diagonal neighbour beyond the line. A fill that
  // stepped diagonally would pass from one to the other and flood the rest of the screen.
  EXPECT_EQ(g.At(9, 0), 6);
  EXPECT_EQ(g.At(10, 1), 0);
  EXPECT_EQ(g.At(100, 100), 0);
}

TEST(Fill, ADiamondOfDiagonalLinesHoldsInEveryDirection) {
  GraphicsScreen g = Fresh();
  // Neighbouring sides share their corner pixel, so four lines of 11 pixels make an outline of 4 *
  // 11 - 4 = 40.
  g.Line(40, 50, 50, 40, 6), g.Line(50, 40, 60, 50, 6), g.Line(60, 50, 50, 60, 6), g.Line(50, 60, 40, 50, 6);
  g.Fill(50, 50, 6, 6);
  // |dx| + |dy| < 10 inside, 40 pixels of outline.
  EXPECT_EQ(PixelsOf(g, 6).size(), 181u + 40u);
  GraphicsScreen outside = Fresh();
  outside.Line(40, 50, 50, 40, 6), outside.Line(50, 40, 60, 50, 6), outside.Line(60, 50, 50, 60, 6),
      outside.Line(50, 60, 40, 50, 6);
  outside.Fill(0, 0, 6, 6);
  // Filled from the screen's corner, the same outline must hold from the other side: the 181 inner
  // pixels are what is left at 0.
  EXPECT_EQ(PixelsOf(outside, 0).size(), 181u);
}

TEST(Fill, StopsAtTheBorderColourAndPaintsOverOthers) {
  GraphicsScreen g = Fresh();
  // A box of 9 with a stroke of 4 inside and a pixel of 9 in the middle.
  g.Line(20, 20, 40, 20, 9), g.Line(40, 20, 40, 30, 9), g.Line(40, 30, 20, 30, 9), g.Line(20, 30, 20, 20, 9);
  // Colour 4 is not the border colour, so this stroke neither stops the fill nor survives it.
  g.Line(25, 22, 25, 28, 4);
  g.Line(30, 25, 30, 25, 9);
  g.Fill(22, 22, 11, 9);
  // Between the walls lie columns 21 to 39 and rows 21 to 29.
  EXPECT_EQ(PixelsOf(g, 11).size(), 19u * 9u - 1u);  // the inside but the middle pixel
  EXPECT_TRUE(PixelsOf(g, 4).empty());
  EXPECT_EQ(g.At(30, 25), 9);
  EXPECT_EQ(g.At(19, 25), 0);
  EXPECT_EQ(g.At(41, 25), 0);

  // Started on a pixel of the border colour nothing happens.
  g.Fill(20, 20, 2, 9);
  EXPECT_TRUE(PixelsOf(g, 2).empty());
}

TEST(Fill, StaysInsideTheClip) {
  GraphicsScreen g = Fresh();
  g.SetClip({56, 60, 262, 170}, std::nullopt, std::nullopt);
  // Nothing is drawn as a border here, so the clip's edges alone stop the fill. Both edges belong
  // to the clip: 262 - 56 + 1 = 207 columns and 170 - 60 + 1 = 111 rows.
  g.Fill(100, 100, 11, 11);
  const Pixels filled = PixelsOf(g, 11);
  EXPECT_EQ(filled.size(), 207u * 111u);
  EXPECT_TRUE(filled.count({56, 60}));
  EXPECT_TRUE(filled.count({262, 170}));
  // From outside the clip it does nothing.
  g.Fill(10, 10, 4, 4);
  EXPECT_TRUE(PixelsOf(g, 4).empty());
}

// Pixels are made row by row. As 7 and 16 share no factor, any 16 pixels in a row hold all 16
// values, so a block of this kind tries every colour; the seed shifts where the sequence starts.
Image Pattern(int w, int h, int seed) {
  Image image{w, h, {}};
  for (int i = 0; i < w * h; ++i) image.pixels.push_back(static_cast<std::uint8_t>((i * 7 + seed) % 16));
  return image;
}

TEST(Images, XorTwiceRestoresAndAndCombines) {
  GraphicsScreen g = Fresh();
  g.SetClip({0, 0, 319, 199}, 0, std::nullopt);
  // Bands of different values lie under the sprites, because XOR and AND over a blank screen would
  // hide a wrong operation: AND with 0 gives 0 whatever the mask.
  for (int y = 0; y < 40; ++y) g.Line(0, y, 60, y, y % 16);
  const Image before = g.Capture(0, 0, 319, 199);
  const Image sprite = Pattern(9, 9, 3);
  g.PlaceXor(5, 6, sprite);
  for (int j = 0; j < 9; ++j) {
    for (int i = 0; i < 9; ++i) EXPECT_EQ(g.At(5 + i, 6 + j), before.At(5 + i, 6 + j) ^ sprite.At(i, j));
  }
  g.PlaceXor(5, 6, sprite);
  // A value XORed twice with the same sprite is itself again. The AND part below relies on this,
  // since it still uses `before` as the picture under the mask.
  EXPECT_EQ(g.Capture(0, 0, 319, 199), before);

  const Image mask = Pattern(8, 8, 11);
  g.PlaceAnd(20, 21, mask);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool inBlock = x >= 20 && x < 28 && y >= 21 && y < 29;
      // Pixels outside the 8 by 8 block are compared as well, so a stray write anywhere on the
      // screen fails.
      const int want = inBlock ? (before.At(x, y) & mask.At(x - 20, y - 21)) : before.At(x, y);
      ASSERT_EQ(g.At(x, y), want) << x << "," << y;
    }
  }
}

TEST(Images, CaptureTakesBothCorners) {
  GraphicsScreen g = Fresh();
  g.Line(6, 6, 14, 14, 5);
  // Both corners are inside the image, so 6 to 14 gives 14 - 6 + 1 = 9 pixels each way.
  const Image image = g.Capture(6, 6, 14, 14);
  EXPECT_EQ(image.width, 9);
  EXPECT_EQ(image.height, 9);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(image.At(k, k), 5);
}

TEST(Images, PlacedOnlyWhereTheWholeBlockFits) {
  GraphicsScreen g = Fresh();
  g.SetClip({56, 60, 262, 170}, std::nullopt, std::nullopt);
  const Image sprite = Pattern(9, 9, 1);
  // A block that does not fit is dropped whole, not cropped. With nine columns, x 50 starts before
  // 56, x 255 ends at 263 past 262, and x 315 would end at 323.
  g.PlaceXor(50, 100, sprite);   // reaches left of the clip
  g.PlaceXor(255, 100, sprite);  // reaches right of it
  g.PlaceXor(315, 195, sprite);  // off the screen
  g.RemoveClip();
  // Without a clip the screen's own edges still apply.
  g.PlaceXor(315, 195, sprite);
  EXPECT_EQ(g.Capture(0, 0, 319, 199), Fresh().Capture(0, 0, 319, 199));
  g.PlaceXor(311, 191, sprite);  // just fits
  // The sprite's last pixel is (80 * 7 + 1) % 16 = 1. It is not 0, so finding it over the blank
  // screen shows that the block was placed.
  EXPECT_EQ(g.At(319, 199), sprite.At(8, 8));
}

TEST(Clip, FillInsideAndOutlineOnePixelOutsideUnclipped) {
  GraphicsScreen g = Fresh();
  g.SetClip({20, 5, 100, 20}, 11, 9);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      int want = 0;
      if (x >= 20 && x <= 100 && y >= 5 && y <= 20) {
        want = 11;
      } else if (x >= 19 && x <= 101 && y >= 4 && y <= 21) {
        want = 9;
      }
      ASSERT_EQ(g.At(x, y), want) << x << "," << y;
    }
  }
  // A fatal check, because the next line dereferences the optional.
  ASSERT_TRUE(g.Clip());
  EXPECT_EQ(*g.Clip(), (Rect{20, 5, 100, 20}));
  // A later one replaces it; drawing reaches only its inside.
  g.SetClip({56, 60, 262, 170}, std::nullopt, 5);
  // The line crosses the whole screen, but only columns 56 to 262 take it. The outline at 55 and
  // 263 lies outside the clip and keeps its 5.
  g.Line(0, 100, 319, 100, 6);
  EXPECT_EQ(PixelsOf(g, 6).size(), 207u);
  EXPECT_EQ(g.At(55, 100), 5);
  EXPECT_EQ(g.At(263, 100), 5);
  // Without a fill the inside is left as it was.
  EXPECT_EQ(g.At(100, 99), 0);
}

TEST(Clear, WithAndWithoutClip) {
  GraphicsScreen g = Fresh();
  g.SetColours(6, 3);
  // The screen is painted 4 first, so that cleared pixels can be told from untouched ones.
  g.SetClip({0, 0, 319, 199}, 4, std::nullopt);
  g.SetClip({56, 60, 262, 170}, std::nullopt, std::nullopt);
  g.Locate(23, 10);
  g.Clear();
  EXPECT_EQ(PixelsOf(g, 0).size(), 207u * 111u);
  EXPECT_EQ(g.At(55, 60), 4);
  EXPECT_EQ(g.At(56, 60), 0);
  // Clearing within a clip leaves the cursor where it was; clearing without one, below, sends it
  // to 1,1.
  EXPECT_EQ(g.CursorRow(), 23);
  EXPECT_EQ(g.CursorColumn(), 10);
  EXPECT_EQ(g.Foreground(), 6);

  g.RemoveClip();
  g.Clear();
  EXPECT_EQ(PixelsOf(g, 0).size(), 320u * 200u);
  EXPECT_EQ(g.CursorRow(), 1);
  EXPECT_EQ(g.CursorColumn(), 1);
}

TEST(Colours, BackgroundChangesNoPixelValue) {
  GraphicsScreen g = Fresh();
  g.SetColours(7, 3);
  g.Line(0, 0, 10, 0);
  const Image before = g.Capture(0, 0, 319, 199);
  // Neither new colour reaches pixels already drawn: the background is kept as a setting beside
  // them, and the foreground serves later drawing.
  g.SetColours(12, 7);
  EXPECT_EQ(g.Background(), 7);
  EXPECT_EQ(g.Capture(0, 0, 319, 199), before);
  g.SetColours(7, 3);
  EXPECT_EQ(g.Background(), 3);
}

}  // namespace
}  // namespace ragy
