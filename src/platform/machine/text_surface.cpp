/*
 * Moves the cursor and leaves storing and scrolling cells to the derived screen.
 */
#include "platform/machine/text_surface.h"

#include <algorithm>

namespace ragy {

void TextSurface::Locate(int row, int column) {
  row_ = std::clamp(row, 1, rows_);
  column_ = std::clamp(column, 1, columns_);
}

void TextSurface::Write(std::string_view item) {
  const int length = static_cast<int>(item.size());
  // With 40 columns, six characters at column 35 still fit (35 + 6 - 1 = 40), seven do not. From
  // column 1 a longer item just wraps.
  if (column_ != 1 && column_ + length - 1 > columns_) EndLine();
  for (char ch : item) {
    PutCell(row_, column_, static_cast<std::uint8_t>(ch));
    if (++column_ > columns_) {
      column_ = 1;
      NextRow();
    }
  }
}

void TextSurface::EndLine() {
  column_ = 1;
  NextRow();
}

void TextSurface::NextRow() {
  if (++row_ > rows_) {
    ScrollUp();
    row_ = rows_;
  }
}

}  // namespace ragy
