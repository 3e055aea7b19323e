/*
 * Keeps the picture twice over: one colour byte per pixel, and one character per text cell so that
 * the screen can also be read as words. Lines, circles and fills ask Drawable about each pixel, so
 * they stop at the clip rectangle, while an image is placed whole or not at all. Text cells,
 * scrolling and a clip rectangle's outline write past the clip. Whatever blanks pixels here
 * without a drawing call must blank the matching cells too, or the two records drift apart.
 */
#include "platform/machine/graphics_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/machine/font.h"

namespace ragy {
namespace {
constexpr Rect kWholeScreen{0, 0, GraphicsScreen::kWidth - 1, GraphicsScreen::kHeight - 1};
}

void GraphicsScreen::Reset() {
  pixels_.fill(0);
  cells_.fill(' ');
  foreground_ = 15;
  background_ = 0;
  clip_.reset();
  HomeCursor();
}

void GraphicsScreen::SetColours(int foreground, int background) {
  foreground_ = foreground & 15;
  background_ = background & 15;
}

// With a clip rectangle only its inside is emptied and the text cursor stays where it was; without
// one the cursor goes home as well.
void GraphicsScreen::Clear() {
  if (!clip_) {
    pixels_.fill(0);
    cells_.fill(' ');
    HomeCursor();
    return;
  }
  for (int y = clip_->y1; y <= clip_->y2; ++y) {
    std::fill_n(pixels_.begin() + y * kWidth + clip_->x1, clip_->x2 - clip_->x1 + 1, 0);
  }
  BlankCellsIn(*clip_);
}

void GraphicsScreen::BlankCellsIn(const Rect& area) {
  // The cells whose 8x8 pixels all lie inside the area, both corners included.
  const int firstColumn = (area.x1 + 7) / 8, lastColumn = (area.x2 + 1) / 8 - 1;
  // Near edges round up and far edges round down to whole cells: an area of x 4..27 gives 11 / 8 =
  // 1 and 28 / 8 - 1 = 2, so columns 1 and 2 (pixels 8..23) are blanked. An area narrower than a
  // cell can give a last index below the first, and the loops do nothing.
  const int firstRow = (area.y1 + 7) / 8, lastRow = (area.y2 + 1) / 8 - 1;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = firstColumn; column <= lastColumn; ++column) cells_[row * kColumns + column] = ' ';
  }
}

bool GraphicsScreen::Drawable(int x, int y) const {
  return kWholeScreen.Contains(x, y) && (!clip_ || clip_->Contains(x, y));
}

void GraphicsScreen::Plot(int x, int y, int colour) {
  if (Drawable(x, y)) pixels_[y * kWidth + x] = static_cast<std::uint8_t>(colour & 15);
}

void GraphicsScreen::Line(int x1, int y1, int x2, int y2, std::optional<int> colour) {
  const int c = colour.value_or(foreground_);
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  // The error term decides at each pixel whether to step in x, in y or in both. From (0,0) to
  // (4,2) it starts at 4 - 2 = 2 and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
  int err = dx + dy;
  for (int x = x1, y = y1;;) {
    Plot(x, y, c);
    if (x == x2 && y == y2) break;
    // Taken once, because the first step changes err and the second test must still see the old
    // value.
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}

void GraphicsScreen::Circle(int cx, int cy, int radius, int colour, int aspect) {
  // Vertical offsets are scaled by the aspect, horizontal ones are used as they are.
  const auto scaled = [aspect](int v) {
    // Adding 128 before dividing by 256 rounds to the nearest pixel: an offset of 10 at aspect 213
    // gives 2258 / 256, so 8.
    return static_cast<int>(std::floor((static_cast<double>(v) * aspect + 128) / 256));
  };
  const auto plotGroup = [&](int x, int y) {
    const int sy = scaled(y);
    const int sx = scaled(x);
    Plot(cx + x, cy + sy, colour), Plot(cx - x, cy + sy, colour);
    Plot(cx + x, cy - sy, colour), Plot(cx - x, cy - sy, colour);
    Plot(cx + y, cy + sx, colour), Plot(cx - y, cy + sx, colour);
    Plot(cx + y, cy - sx, colour), Plot(cx - y, cy - sx, colour);
  };
  // Walks one eighth of the circle and mirrors each point eight ways, with d telling when y must
  // shrink. Radius 3 plots the groups (0,3), (1,3) and (2,2), then stops as x has reached y.
  int x = 0;
  int y = radius;
  int d = 1 - radius;
  plotGroup(x, y);
  while (x < y) {
    if (d >= 0) {
      d += 2 - 2 * y;
      --y;
    }
    d += 2 * x + 3;
    ++x;
    plotGroup(x, y);
  }
}

void GraphicsScreen::Fill(int x, int y, int fillColour, int borderColour) {
  if (!Drawable(x, y)) return;
  std::vector<bool> seen(pixels_.size());
  std::vector<int> todo{y * kWidth + x};
  while (!todo.empty()) {
    const int at = todo.back();
    todo.pop_back();
    // A pixel can be pushed by several neighbours; without this mark, filled pixels would push
    // each other for ever.
    if (seen[at]) continue;
    seen[at] = true;
    const int px = at % kWidth;
    const int py = at / kWidth;
    if (!Drawable(px, py) || pixels_[at] == borderColour) continue;
    pixels_[at] = static_cast<std::uint8_t>(fillColour & 15);
    // The edge tests keep a step from wrapping into another row: index 320 is the left end of row
    // 1, and 319 is the right end of row 0.
    if (px > 0) todo.push_back(at - 1);
    if (px < kWidth - 1) todo.push_back(at + 1);
    if (py > 0) todo.push_back(at - kWidth);
    if (py < kHeight - 1) todo.push_back(at + kWidth);
  }
}

Image GraphicsScreen::Capture(int x1, int y1, int x2, int y2) const {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Image image{x2 - x1 + 1, y2 - y1 + 1, {}};
  image.pixels.reserve(static_cast<std::size_t>(image.width * image.height));
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      // Pixels off the screen read as 0, and the clip rectangle plays no part in a capture.
      image.pixels.push_back(kWholeScreen.Contains(x, y) ? pixels_[y * kWidth + x] : 0);
    }
  }
  return image;
}

bool GraphicsScreen::BlockFits(int x, int y, const Image& image) const {
  const Rect& area = clip_ ? *clip_ : kWholeScreen;
  // Two opposite corners are enough for a rectangle. A block 16 wide fits the whole screen at x
  // 304 (last column 319) but not at 305.
  return image.width > 0 && image.height > 0 && area.Contains(x, y) &&
         area.Contains(x + image.width - 1, y + image.height - 1);
}

void GraphicsScreen::PlaceXor(int x, int y, const Image& image) {
  if (!BlockFits(x, y, image)) return;
  for (int j = 0; j < image.height; ++j) {
    // Placing the same image twice on the same spot brings the old pixels back.
    for (int i = 0; i < image.width; ++i) pixels_[(y + j) * kWidth + x + i] ^= image.At(i, j);
  }
}

void GraphicsScreen::PlaceAnd(int x, int y, const Image& image) {
  if (!BlockFits(x, y, image)) return;
  for (int j = 0; j < image.height; ++j) {
    for (int i = 0; i < image.width; ++i) pixels_[(y + j) * kWidth + x + i] &= image.At(i, j);
  }
}

void GraphicsScreen::SetClip(Rect rect, std::optional<int> fillColour, std::optional<int> borderColour) {
  if (rect.x1 > rect.x2) std::swap(rect.x1, rect.x2);
  if (rect.y1 > rect.y2) std::swap(rect.y1, rect.y2);
  // Clamping after the swap keeps the corners in order and the later pixel indexes in range; a
  // rectangle wholly off to the right shrinks to column 319.
  rect.x1 = std::clamp(rect.x1, 0, kWidth - 1), rect.x2 = std::clamp(rect.x2, 0, kWidth - 1);
  rect.y1 = std::clamp(rect.y1, 0, kHeight - 1), rect.y2 = std::clamp(rect.y2, 0, kHeight - 1);
  clip_ = rect;
  if (fillColour) {
    for (int y = rect.y1; y <= rect.y2; ++y) {
      std::fill_n(pixels_.begin() + y * kWidth + rect.x1, rect.x2 - rect.x1 + 1, *fillColour & 15);
    }
    BlankCellsIn(rect);
  }
  if (borderColour) {
    // The outline lies one pixel outside the rectangle and is not clipped.
    const auto put = [&](int x, int y) {
      if (kWholeScreen.Contains(x, y))
        pixels_[y * kWidth + x] = static_cast<std::uint8_t>(*borderColour & 15);
    };
    for (int x = rect.x1 - 1; x <= rect.x2 + 1; ++x) put(x, rect.y1 - 1), put(x, rect.y2 + 1);
    for (int y = rect.y1 - 1; y <= rect.y2 + 1; ++y) put(rect.x1 - 1, y), put(rect.x2 + 1, y);
  }
}

void GraphicsScreen::PutCell(int row, int column, std::uint8_t byte) {
  // Byte 0 is drawn as a blank, but the cell below still records the 0.
  const Glyph& glyph = GlyphOf(byte == 0 ? ' ' : byte);
  cells_[(row - 1) * kColumns + (column - 1)] = byte;
  const int left = 8 * (column - 1);
  const int top = 8 * (row - 1);
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      const bool ink = glyph[j] & (0x80 >> i);
      // The whole cell is overwritten: pixels without ink become 0, the background, and do not
      // keep what was drawn there.
      pixels_[(top + j) * kWidth + left + i] = ink ? static_cast<std::uint8_t>(foreground_) : 0;
    }
  }
}

void GraphicsScreen::ScrollUp() {
  // One text row is 8 pixel rows. The forward copy may overlap itself because it moves data
  // towards the start.
  std::copy(pixels_.begin() + 8 * kWidth, pixels_.end(), pixels_.begin());
  std::fill(pixels_.end() - 8 * kWidth, pixels_.end(), 0);
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), ' ');
}

}  // namespace ragy
