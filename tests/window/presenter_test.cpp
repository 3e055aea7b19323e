/*
 * Checks the arithmetic that brings a picture onto a window, from the window's size down to single
 * pixels. PictureBox chooses where the picture lies, and LayOut makes room below it for the answer
 * buttons. AxisTaps then says for one axis which one or two source pixels a destination pixel
 * reads, and DrawScaled combines the taps of both axes to fill a region. For a partial redraw,
 * ChangedBoxes finds the source boxes that differ between two pictures, and SpanReading turns a
 * source range into the destination pixels that read it. No window is opened: the functions get
 * plain numbers and buffers.
 */
#include "platform/window/presenter.h"

#include <gtest/gtest.h>

#include <set>

namespace ragy {
namespace {

struct BoxCase {
  int width, height;
  bool square;
  Box box;
};

TEST(PictureBox, FitsTheScreenAndPrefersExactMultiples) {
  // Without square pixels the shape is 4:3. In 1700x1250 the largest such box would be about
  // 1666x1250, but 1600x1200 is 320 * 5 by 200 * 6 and close enough, so it is taken and centred:
  // (1700 - 1600) / 2 = 50 and (1250 - 1200) / 2 = 25. With square pixels 900x560 gives 560 * 320
  // / 200 = 896 wide, which leaves 2 on each side.
  const BoxCase cases[] = {
      {1600, 1200, false, {0, 0, 1600, 1200}},    // 5 x 6 per pixel: exact
      {960, 720, false, {0, 0, 960, 720}},        // 4:3 filled
      {1920, 1080, false, {240, 0, 1440, 1080}},  // letterboxed left and right
      {1280, 1024, false, {0, 32, 1280, 960}},    // and above and below
      {1700, 1250, false, {50, 25, 1600, 1200}},  // the exact size, nearly as high as the fit
      {2560, 1440, false, {320, 0, 1920, 1440}},  // 1600x1200 would leave too much unused
      {320, 240, false, {0, 0, 320, 240}},
      {640, 400, true, {0, 0, 640, 400}},
      {1000, 640, true, {20, 20, 960, 600}},  // square pixels: 3 x 3 per pixel
      {900, 560, true, {2, 0, 896, 560}},     // 640x400 is too small: filtered
      {1, 1, false, {0, 0, 1, 1}},
  };
  for (const BoxCase& c : cases) {
    EXPECT_EQ(PictureBox(c.width, c.height, c.square), c.box)
        << c.width << "x" << c.height << (c.square ? " square" : "");
  }
}

TEST(PreScale, IsTheSmallestWholeMultipleThatReaches) {
  EXPECT_EQ(PreScale(320, 960), 3);
  EXPECT_EQ(PreScale(200, 720), 4);  // 3.6
  EXPECT_EQ(PreScale(200, 1200), 6);
  // 1600 / 640 is 2.5 and is rounded up. The result never falls below 1, even where the picture
  // shrinks, as from 320 to 100 below.
  EXPECT_EQ(PreScale(640, 1600), 3);
  EXPECT_EQ(PreScale(320, 400), 2);  // 1.25: never a plain linear blur
  EXPECT_EQ(PreScale(320, 100), 1);
}

TEST(AxisTaps, AtAnExactMultipleEveryPixelIsABlock) {
  const auto taps = AxisTaps(200, 1200);
  ASSERT_EQ(taps.size(), 1200u);
  // Weight 0 means that nothing is blended, and second then repeats first. Destination pixel 13
  // reads source pixel 13 / 6 = 2.
  for (int d = 0; d < 1200; ++d) EXPECT_EQ(taps[d], (Tap{d / 6, d / 6, 0})) << d;
}

TEST(AxisTaps, BetweenMultiplesOnlyBordersAreBlended) {
  // None of these pairs is a whole multiple: 200 to 720 is 3.6 and 320 to 400 is 1.25.
  for (const auto& [source, dest] : {std::pair{200, 720}, {320, 1440}, {200, 1080}, {640, 960}, {320, 400}}) {
    const auto taps = AxisTaps(source, dest);
    std::set<int> shown;
    int blended = 0;
    for (int d = 0; d < dest; ++d) {
      const Tap& t = taps[d];
      shown.insert(t.first);
      if (t.weight == 0) {
        EXPECT_EQ(t.second, t.first);
      } else {
        ++blended;
        EXPECT_EQ(t.second, t.first + 1) << source << "->" << dest << " at " << d;
        EXPECT_LT(t.weight, 256);
      }
      // The source position may stand still but not go back, or the picture would be shown out of
      // order.
      if (d > 0) {
        EXPECT_GE(t.first, taps[d - 1].first);
      }
    }
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(source)) << "every source pixel is seen";
    // A row of 200 source pixels has 199 borders between neighbours, and a destination pixel is
    // blended only where it lies across one.
    EXPECT_LE(blended, source - 1) << "at most one blended pixel per border, " << source << "->" << dest;
  }
}

TEST(DrawScaled, BlendsChannelsWhereAPixelStraddlesABorder) {
  const PackedPicture picture{2, 1, {0x00000000, 0x00FFFFFF}};
  const auto xs = AxisTaps(2, 3);
  const auto ys = AxisTaps(1, 2);
  // The filling is a value the picture cannot give, so a pixel left undrawn would show.
  std::vector<std::uint32_t> out(6, 0xDEADBEEF);
  DrawScaled(picture, xs, ys, {0, 0, 3, 2}, out.data(), 3);
  // Two pixels on three put the middle one half on each: 255 * 128 / 256 is 127.5, cut to 127, or
  // 0x7F, in each channel.
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 0x007F7F7F, 0x00FFFFFF, 0, 0x007F7F7F, 0x00FFFFFF}));
}

TEST(DrawScaled, DrawsOnlyTheRegion) {
  const PackedPicture picture{2, 2, {1, 2, 3, 4}};
  const auto taps = AxisTaps(2, 4);
  std::vector<std::uint32_t> out(16, 0);
  // The region is x 2, y 1, 2 by 2, and the buffer starts at the window's corner with 4 pixels to
  // a row. Columns 2 and 3 read source column 1, so row 1 shows 2 and row 2 shows 4.
  DrawScaled(picture, taps, taps, {2, 1, 2, 2}, out.data(), 4);
  EXPECT_EQ(out, (std::vector<std::uint32_t>{0, 0, 0, 0,  //
                                             0, 0, 2, 2,  //
                                             0, 0, 4, 4,  //
                                             0, 0, 0, 0}));
}

TEST(SpanReading, FindsTheDestinationPixelsThatReadASourceRange) {
  const auto exact = AxisTaps(4, 8);
  // The source range includes its last pixel, the span does not: source pixels 1 and 2, doubled,
  // are destination pixels 2 to 5.
  EXPECT_EQ(SpanReading(exact, 1, 2), (Span{2, 6}));
  EXPECT_EQ(SpanReading(exact, 3, 3), (Span{6, 8}));
  const auto blended = AxisTaps(2, 3);  // pixel 1 of the destination reads both source pixels
  EXPECT_EQ(SpanReading(blended, 0, 0), (Span{0, 2}));
  EXPECT_EQ(SpanReading(blended, 1, 1), (Span{1, 3}));
}

TEST(ChangedBoxes, OneBoxPerRunOfChangedBands) {
  PackedPicture before{16, 32, std::vector<std::uint32_t>(16 * 32, 0)};
  EXPECT_TRUE(ChangedBoxes(before, before, 8).empty());
  PackedPicture after = before;
  after.pixels[3 * 16 + 5] = 1;    // band 0
  after.pixels[9 * 16 + 2] = 1;    // band 1, joined to band 0
  after.pixels[30 * 16 + 15] = 1;  // band 3, apart
  // A box is as narrow as its changes but as high as its whole bands. Columns 2 and 5 in bands 0
  // and 1 give x 2, width 4 and height 16; the single pixel in band 3 gives width 1 and height 8.
  EXPECT_EQ(ChangedBoxes(before, after, 8), (std::vector<Box>{{2, 0, 4, 16}, {15, 24, 1, 8}}));
}

}  // namespace
}  // namespace ragy

namespace ragy {
namespace {

TEST(LayOut, AnswerButtonsLieUnderThePictureAndNeverOverIt) {
  struct Size {
    int w, h;
    bool square;
  };
  for (const Size s : {Size{960, 720, false}, Size{640, 480, false}, Size{1920, 1080, false},
                       Size{640, 400, true}, Size{700, 2000, false}}) {
    const WindowLayout plain = LayOut(s.w, s.h, s.square, false);
    EXPECT_EQ(plain.picture, PictureBox(s.w, s.h, s.square));
    EXPECT_EQ(plain.yes, Box{});
    // At 640x480 the picture alone fills the window, so buttons at least 24 high can only fit
    // below it if the picture shrinks.
    const WindowLayout asked = LayOut(s.w, s.h, s.square, true);
    const Box& p = asked.picture;
    for (const Box& b : {asked.yes, asked.no}) {
      EXPECT_GE(b.h, 24) << s.w << "x" << s.h;
      EXPECT_GE(b.w, 24) << s.w << "x" << s.h;
      EXPECT_GE(b.y, p.y + p.h) << "below the picture, " << s.w << "x" << s.h;
      EXPECT_LE(b.y + b.h, s.h);
      EXPECT_GE(b.x, 0);
      EXPECT_LE(b.x + b.w, s.w);
    }
    EXPECT_LE(asked.yes.x + asked.yes.w, asked.no.x) << "I left of N, apart";
    EXPECT_GT(p.w, 0);
  }
}

}  // namespace
}  // namespace ragy
