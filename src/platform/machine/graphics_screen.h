#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/machine/image.h"
#include "platform/machine/text_surface.h"

namespace ragy {

struct Rect {
  int x1, y1, x2, y2;  // both corners included
  bool Contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
  bool operator==(const Rect&) const = default;
};

// The 320x200 sixteen-colour screen with its 40x25 grid of 8x8 text cells. Pixels hold colour
// values 0..15; value 0 is shown in the background colour.
class GraphicsScreen : public TextSurface {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 200;
  static constexpr int kDefaultAspect = 213;  // the mode's circle aspect, in 256ths
  static constexpr int kColumns = kWidth / 8;
  static constexpr int kRows = kHeight / 8;

  GraphicsScreen() : TextSurface(kColumns, kRows) { cells_.fill(' '); }

  std::uint8_t At(int x, int y) const { return pixels_[y * kWidth + x]; }
  // All the pixels, row after row, as At() reads them.
  const std::uint8_t* Pixels() const { return pixels_.data(); }
  // The character last written on a text cell (row and column from 1), a blank where none
  // was: what the screen says, for a front end that tells it in words. A clear or a fill of
  // a clip rectangle blanks the cells that lie wholly inside it; lines, fills and images drawn
  // over a cell leave its character as it was.
  std::uint8_t CellAt(int row, int column) const { return cells_[(row - 1) * kColumns + (column - 1)]; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  const std::optional<Rect>& Clip() const { return clip_; }

  // The whole screen 0, no clip rectangle, the text cursor home, the mode's default colours.
  void Reset();
  void SetColours(int foreground, int background);
  void Clear();
  void Line(int x1, int y1, int x2, int y2, std::optional<int> colour = std::nullopt);
  // `aspect` in 256ths; the mode's default when none is named.
  void Circle(int cx, int cy, int radius, int colour, int aspect = kDefaultAspect);
  void Fill(int x, int y, int fillColour, int borderColour);
  Image Capture(int x1, int y1, int x2, int y2) const;
  void PlaceXor(int x, int y, const Image& image);
  void PlaceAnd(int x, int y, const Image& image);
  void SetClip(Rect rect, std::optional<int> fillColour, std::optional<int> borderColour);
  void RemoveClip() { clip_.reset(); }

 protected:
  void PutCell(int row, int column, std::uint8_t byte) override;
  void ScrollUp() override;

 private:
  bool Drawable(int x, int y) const;
  void Plot(int x, int y, int colour);
  void BlankCellsIn(const Rect& area);
  bool BlockFits(int x, int y, const Image& image) const;

  std::array<std::uint8_t, kWidth * kHeight> pixels_{};
  std::array<std::uint8_t, kColumns * kRows> cells_{};
  int foreground_ = 15;
  int background_ = 0;
  std::optional<Rect> clip_;
};

}  // namespace ragy
