#pragma once

#include <cstdint>
#include <vector>

namespace ragy {

// A rectangle of pixels: left, top, width, height.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Box&) const = default;
};

// Where the screen's picture goes in a drawable of the given size (in pixels, not window
// units), centred with black around it. The picture is 4:3, as the old monitor showed the
// 320x200 screen (pixels 1:1.2), or 16:10 with square pixels. When a whole multiple of the
// picture that is exact in both directions (1600x1200 for 4:3, 320x200 for square pixels)
// fills nearly the same height, that multiple is used, so every pixel is a sharp block.
Box PictureBox(int drawableWidth, int drawableHeight, bool squarePixels);

// The window's areas. While the game asks for I or N, a strip at the bottom holds two buttons
// for them, so that a finger or a mouse can answer. Under the picture, above the buttons, at
// least `noticeRoom` pixels (at most half the height) are kept for a notice whether one is
// shown or not, so that the picture never moves when one comes or goes: `notice` is all the
// room between the picture and the buttons (or the bottom). The picture is never covered.
// The buttons are empty boxes when not shown.
struct WindowLayout {
  Box picture;
  Box yes;
  Box no;
  Box notice;
};
WindowLayout LayOut(int drawableWidth, int drawableHeight, bool squarePixels, bool answers,
                    int noticeRoom = 0);

// The whole number by which a picture of `source` pixels is first enlarged (nearest pixel)
// before it is filtered linearly to `dest` pixels: the smallest that reaches `dest`. The
// filter then only shrinks, by less than half, so of the destination pixels at most one per
// border of two source pixels is a blend, and none elsewhere.
int PreScale(int source, int dest);

// For one destination column (or row): the two source pixels that its linear filter reads
// over the enlarged picture, and the weight (0..256) of the second. The weight is 0 except
// where the filter straddles the border of two source pixels, so edges stay crisp.
struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;
  bool operator==(const Tap&) const = default;
};
std::vector<Tap> AxisTaps(int source, int dest);

// A picture of packed 32-bit pixels with 8 bits a channel, in any channel order.
struct PackedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // row by row
};

// Draws the area `region` of `source` scaled by the taps (xs: one a destination column,
// ys: one a row) into `target`, whose pixel (0, 0) is the scaled picture's top-left pixel;
// `pitch` counts pixels from one target row to the next.
void DrawScaled(const PackedPicture& source, const std::vector<Tap>& xs, const std::vector<Tap>& ys,
                Box region, std::uint32_t* target, int pitch);

// The destination columns (or rows) whose taps read any of the source pixels first..last,
// as [begin, end); empty when none does.
struct Span {
  int begin = 0;
  int end = 0;
  bool operator==(const Span&) const = default;
};
Span SpanReading(const std::vector<Tap>& taps, int first, int last);

// The source boxes in which two pictures of the same size differ: one box for each run of
// bands of `bandRows` rows that hold a change, as wide as the changes in that run.
std::vector<Box> ChangedBoxes(const PackedPicture& before, const PackedPicture& after, int bandRows);

}  // namespace ragy
