#pragma once

#include <string>
#include <vector>

#include "platform/machine/game_status.h"

namespace ragy {

// What a terminal shows, cell by cell, before it is written to the terminal: the screen as
// text, the board's lamps as characters, the figures as words, a notice on its own lines.
// Nothing here knows the terminal; a test reads the picture as it stands.
struct TerminalPicture {
  // How a cell is inked, where the terminal has colours.
  enum class Ink : char { kPlain, kLit, kUnlit, kWords, kNotice };

  // The smallest terminal that holds the game's screen.
  static constexpr int kMinColumns = 80;
  static constexpr int kMinRows = 25;
  // A lamp lit and a lamp dark: told apart by the character, never by its colour alone.
  static constexpr char32_t kLitLamp = U'O';
  static constexpr char32_t kUnlitLamp = U'.';

  int columns = 0;
  std::vector<std::u32string> rows;
  std::vector<std::vector<Ink>> inks;
  // Where the terminal's cursor stands (from 0).
  int cursorRow = 0;
  int cursorColumn = 0;

  // The row as UTF-8, without its blanks at the end.
  std::string Line(int row) const;
};

// Where the board's lamps are drawn: lamp (column, row), both from 1, in the terminal's cell
// (top + row - 1, left + column - 1). Each row of the board is one unbroken run of characters,
// so that a screen reader or a braille line reads it lamp by lamp.
struct LampGrid {
  int top;
  int left;
};
LampGrid LampGridPlace();

// The game's screen as the terminal shows it, in a terminal of `columns` x `rows` (the least
// is 80x25). `textRow` and `textColumn` are the screen's text cursor (from 1): the terminal's
// cursor stands there, except on a board's turn, where it stands on the lamp under the
// game's cursor. `said` is the line that tells what the last key did ("Switched ..."), and
// `notice` a notice's two lines (English, then Hungarian), each broken at blanks to the
// terminal's width, shown under the screen where the terminal has the rows, else over its
// last rows.
TerminalPicture ComposeTerminal(const GameStatus& status, int textRow, int textColumn,
                                const std::string& said, const std::string& notice, int columns, int rows);

// The nearest ASCII character to `ch`, for a terminal whose character set (the locale's) lacks
// it: a letter without its accent, an arrow as ^ v < >, a line of a box as - | +, a shade as #,
// anything else as ?.
char32_t PlainCharacter(char32_t ch);

// What the terminal shows when it is smaller than the game's screen.
TerminalPicture TooSmallTerminal(int columns, int rows);

}  // namespace ragy
