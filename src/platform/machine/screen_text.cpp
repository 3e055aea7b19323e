/*
 * Copies both screens of a Video into plain arrays, then writes the one in force as UTF-8 lines.
 * ScreenTextOf takes both screens whatever the mode, and ShownLines picks one by the `graphics`
 * flag.
 */
#include "platform/machine/screen_text.h"

#include <span>

#include "platform/machine/code_page.h"

namespace ragy {

ScreenText ScreenTextOf(const Video& video) {
  ScreenText screen;
  screen.graphics = video.mode == Video::Mode::kGraphics;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      // Rows and columns count from 1 but the array from 0: row 2, column 1 goes to index 80.
      screen.text[(row - 1) * TextScreen::kColumns + column - 1] = video.text.At(row, column);
    }
  }
  for (int row = 1; row <= GraphicsScreen::kRows; ++row) {
    for (int column = 1; column <= GraphicsScreen::kColumns; ++column) {
      screen.cells[(row - 1) * GraphicsScreen::kColumns + column - 1] = video.graphics.CellAt(row, column);
    }
  }
  return screen;
}

std::string ShownLines(const ScreenText& screen) {
  const std::span<const std::uint8_t> cells =
      screen.graphics ? std::span<const std::uint8_t>(screen.cells) : std::span<const std::uint8_t>(screen.text);
  const std::size_t columns = screen.graphics ? GraphicsScreen::kColumns : TextScreen::kColumns;
  std::string lines;
  for (std::size_t start = 0; start < cells.size(); start += columns) {
    // Put before each row but the first, so blank rows keep their line and no newline ends the
    // text.
    if (start != 0) lines += '\n';
    std::size_t end = start + columns;
    // Byte 0 shows as a blank too.
    while (end > start && (cells[end - 1] == ' ' || cells[end - 1] == 0)) --end;
    for (std::size_t i = start; i < end; ++i) lines += EncodeUtf8(cells[i] == 0 ? U' ' : CodePageToUnicode(cells[i]));
  }
  return lines;
}

}  // namespace ragy
