#pragma once

#include <array>
#include <cstdint>

#include "platform/machine/text_surface.h"

namespace ragy {

// The 80x25 text screen: code page bytes in light grey on black.
class TextScreen : public TextSurface {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  TextScreen() : TextSurface(kColumns, kRows) { Clear(); }

  void Clear();
  // Row and column counted from 1.
  std::uint8_t At(int row, int column) const { return cells_[(row - 1) * kColumns + (column - 1)]; }

 protected:
  void PutCell(int row, int column, std::uint8_t byte) override;
  void ScrollUp() override;

 private:
  std::array<std::uint8_t, kColumns * kRows> cells_{};
};

}  // namespace ragy
