/*
 * Keeps the cells row after row in one array for TextSurface's cursor to fill.
 */
#include "platform/machine/text_screen.h"

#include <algorithm>

namespace ragy {

void TextScreen::Clear() {
  cells_.fill(' ');
  HomeCursor();
}

void TextScreen::PutCell(int row, int column, std::uint8_t byte) {
  cells_[(row - 1) * kColumns + (column - 1)] = byte;
}

void TextScreen::ScrollUp() {
  // Copying forwards suits this overlap, as the target lies before the source.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), ' ');
}

}  // namespace ragy
