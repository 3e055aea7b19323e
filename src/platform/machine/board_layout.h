#pragma once

// Where the board lies on the 320x200 graphics screen. Everything that draws the board, keeps
// its lamps, moves the cursor or reads a press on it takes its numbers from here, so that a
// board of another size is one change.

namespace ragy {

// Where the images of a cell are placed, and a cell by its column and row (both from 1).
struct Anchor {
  float x, y;
};
struct Cell {
  float c, r;
};

// A rectangle of pixels with both corners inside it.
struct PixelBox {
  int x1, y1, x2, y2;
  constexpr bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
  constexpr PixelBox Grown(int by) const { return {x1 - by, y1 - by, x2 + by, y2 + by}; }
};

inline constexpr int kBoardColumns = 13;
inline constexpr int kBoardRows = 7;

// The images of cell (1, 1) are placed at this pixel; a cell and the grid line after it take
// one pitch. The cell's own pixels start a few before its images, so that the lamp sits inside.
inline constexpr int kFirstCornerX = 59, kFirstCornerY = 63;
inline constexpr int kCellPitch = 16;
inline constexpr int kCellSize = kCellPitch - 1;
inline constexpr int kCellInset = 3;

// The arithmetic is the old game's, 16c + 43, so that every switching lands on the same pixel.
constexpr Anchor CellCorner(float c, float r) {
  return {kCellPitch * c + (kFirstCornerX - kCellPitch), kCellPitch * r + (kFirstCornerY - kCellPitch)};
}

// The field that holds the cells, from the first cell's first pixel to the last cell's last;
// it is the clip rectangle while a board is played, and the grid lines lie inside it.
inline constexpr PixelBox kBoardField{
    kFirstCornerX - kCellInset, kFirstCornerY - kCellInset,
    kFirstCornerX - kCellInset + (kBoardColumns - 1) * kCellPitch + kCellSize - 1,
    kFirstCornerY - kCellInset + (kBoardRows - 1) * kCellPitch + kCellSize - 1};

// The boxes of the two function keys above the board, inside their one-pixel outlines, and
// where the label is placed in each.
inline constexpr PixelBox kGiveUpKeyBox{20, 5, 100, 20};
inline constexpr PixelBox kQuitKeyBox{230, 5, 310, 20};
inline constexpr int kKeyLabelInsetX = 5, kKeyLabelInsetY = 4;

}  // namespace ragy
