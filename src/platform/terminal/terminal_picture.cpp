/*
 * Turns the game's status into a grid of characters, with an ink for each cell and a place for the
 * cursor. ComposeTerminal starts from a blank grid and lays the screen's cells on it, then the
 * lamps and words, and the notice last, so a later layer covers an earlier one. Single characters
 * go through Put, which drops what falls outside the grid, so the layers need no size checks of
 * their own. No state is kept between calls.
 */
#include "platform/terminal/terminal_picture.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/machine/board_layout.h"
#include "platform/machine/code_page.h"
#include "platform/machine/graphics_screen.h"
#include "platform/machine/status_words.h"
#include "platform/machine/text_screen.h"

namespace ragy {
namespace {

using Ink = TerminalPicture::Ink;

// The graphics screen's 40 columns take the left half; the figures in words stand right of it.
constexpr int kCellPixels = 8;
// Two blank columns part the screen from the words: cells 40 and 41, counted from 0, so the words
// start at 42.
constexpr int kPanelColumn = GraphicsScreen::kColumns + 2;
constexpr int kPanelRow = 1;

// `rows` and `inks` get the same shape here, and Put checks its bounds against that shape alone.
// Neither size may be negative.
TerminalPicture Blank(int columns, int rows) {
  TerminalPicture picture;
  picture.columns = columns;
  picture.rows.assign(rows, std::u32string(columns, U' '));
  picture.inks.assign(rows, std::vector<Ink>(columns, Ink::kPlain));
  return picture;
}

void Put(TerminalPicture& picture, int row, int column, char32_t ch, Ink ink) {
  if (row < 0 || row >= static_cast<int>(picture.rows.size()) || column < 0 || column >= picture.columns)
    return;
  picture.rows[row][column] = ch;
  picture.inks[row][column] = ink;
}

// Each code point takes one cell, and what passes the right edge is dropped, not wrapped. Text
// that is not valid UTF-8 writes nothing.
void Write(TerminalPicture& picture, int row, int column, std::string_view utf8, Ink ink) {
  const auto chars = DecodeUtf8(utf8);
  if (!chars) return;
  for (char32_t ch : *chars) Put(picture, row, column++, ch, ink);
}

// The code page's bytes of a screen, `columns` to a row.
void WriteCells(TerminalPicture& picture, const std::uint8_t* cells, int columns, int rows) {
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const std::uint8_t byte = cells[row * columns + column];
      // A zero byte is an empty cell and becomes a blank without a look in the code page.
      Put(picture, row, column, byte == 0 ? U' ' : CodePageToUnicode(byte), Ink::kPlain);
    }
  }
}

// A text of one or two lines (split at '\n') on rows `row` and `row + 1`.
void WriteLines(TerminalPicture& picture, int row, int column, const std::string& text, Ink ink) {
  const std::size_t end = text.find('\n');
  // Without a '\n', `end` is npos and substr takes the whole text.
  Write(picture, row, column, text.substr(0, end), ink);
  if (end != std::string::npos) Write(picture, row + 1, column, text.substr(end + 1), ink);
}

// The lines of `text` (split at '\n'), each broken at blanks into rows of `width` at most.
std::vector<std::u32string> Wrapped(const std::string& text, int width) {
  // A width of 0 would make the cut below 0 for good, and the inner loop would not end.
  width = std::max(width, 1);
  std::vector<std::u32string> rows;
  const std::u32string all = DecodeUtf8(text).value_or(U"");
  std::size_t start = 0;
  // With `<=`, an empty text still gives one empty row, and so does the end of a text after its
  // last '\n'.
  while (start <= all.size()) {
    const std::size_t end = std::min(all.find(U'\n', start), all.size());
    std::u32string_view line(all.data() + start, end - start);
    // The body runs once even for an empty line, so blank lines between others are kept.
    do {
      std::size_t cut = line.size();
      if (cut > static_cast<std::size_t>(width)) {
        // The search includes the cell just past the width, so a word that ends right at the edge
        // stays whole: "hello world" at width 5 gives "hello" and "world".
        cut = line.rfind(U' ', width);
        // A word longer than the row is cut at the width: "abcdefg" at width 3 gives "abc", "def",
        // "g". A cut at 0 would only add an empty row.
        if (cut == std::u32string_view::npos || cut == 0) cut = width;
      }
      rows.emplace_back(line.substr(0, cut));
      line.remove_prefix(cut);
      while (!line.empty() && line.front() == U' ') line.remove_prefix(1);
    } while (!line.empty());
    start = end + 1;
  }
  return rows;
}

void WriteBoard(TerminalPicture& picture, const GameStatus& status) {
  // The key boxes' words where the boxes stand above the board.
  if (status.keyBoxes) {
    // Pixels become cells by whole division, and both labels stand on the row worked out from the
    // give-up box.
    const int row = (kGiveUpKeyBox.y1 + kKeyLabelInsetY) / kCellPixels;
    Write(picture, row, (kGiveUpKeyBox.x1 + kKeyLabelInsetX) / kCellPixels, kGiveUpBoxWords, Ink::kWords);
    Write(picture, row, (kQuitKeyBox.x1 + kKeyLabelInsetX) / kCellPixels, kQuitBoxWords, Ink::kWords);
  }
  if (status.lampsShown) {
    const LampGrid grid = LampGridPlace();
    for (int row = 1; row <= kBoardRows; ++row) {
      for (int column = 1; column <= kBoardColumns; ++column) {
        // Lamps are stored row by row from 0 while the loops count from 1, so column 1 of row 2 is
        // at index kBoardColumns.
        const bool lit = status.lamps[(row - 1) * kBoardColumns + column - 1];
        Put(picture, grid.top + row - 1, grid.left + column - 1,
            lit ? TerminalPicture::kLitLamp : TerminalPicture::kUnlitLamp, lit ? Ink::kLit : Ink::kUnlit);
      }
    }
  }
  // Without a board there are no figures to tell, but the key boxes and lamps above are drawn all
  // the same.
  if (status.board <= 0) return;
  const std::string board = BoardOfGame(status.board), moves = std::to_string(status.moves);
  // `row` moves down with each line written, so the key hint closes up when the lamp figures are
  // missing: it stands on row 6 with them, on row 4 without.
  int row = kPanelRow;
  Write(picture, row++, kPanelColumn, "Board " + board + ", switchings " + moves, Ink::kWords);
  Write(picture, row++, kPanelColumn, "T\u00e1bla " + board + ", kapcsol\u00e1s " + moves, Ink::kWords);
  if (status.lampsShown) {
    const std::string lit = std::to_string(status.lit), target = std::to_string(status.target);
    Write(picture, row++, kPanelColumn, "Lit " + lit + ", to light " + target, Ink::kWords);
    Write(picture, row++, kPanelColumn, "\u00c9g " + lit + ", kell " + target, Ink::kWords);
  }
  if (status.keyBoxes) {
    ++row;
    Write(picture, row++, kPanelColumn, "F10 gives up, F12 quits", Ink::kWords);
  }
}

// What the game waits for, in words, beside the screen.
const char* AwaitedWords(Awaiting awaiting) {
  switch (awaiting) {
    case Awaiting::kAnyKey:
      return "Any key goes on.\nTov\u00e1bb: b\u00e1rmely billenty\u0171.";
    case Awaiting::kBoardKeys:
      return "Arrows move, Space switches.\nNyilak: mozg\u00e1s, Space: kapcsol\u00e1s.";
    case Awaiting::kLine:
      return "Type your name, then Enter.\n\u00cdrd be a neved, azut\u00e1n Enter.";
    case Awaiting::kNewGame:
      return "I: a new game, N: the end.\nI: \u00faj j\u00e1t\u00e9k, N: v\u00e9ge.";
    case Awaiting::kNothing:
      break;
  }
  return "";
}

}  // namespace

std::string TerminalPicture::Line(int row) const {
  std::u32string_view text = rows[row];
  while (!text.empty() && text.back() == U' ') text.remove_suffix(1);
  std::string line;
  for (char32_t ch : text) line += EncodeUtf8(ch);
  return line;
}

// Centres the lamps in the cells that the field covers, both ends included. An odd spare cell goes
// to the right or the bottom: 10 lamps in 19 cells leave 4 before them and 5 after.
LampGrid LampGridPlace() {
  const int left = kBoardField.x1 / kCellPixels, right = kBoardField.x2 / kCellPixels;
  const int top = kBoardField.y1 / kCellPixels, bottom = kBoardField.y2 / kCellPixels;
  return {top + (bottom - top + 1 - kBoardRows) / 2, left + (right - left + 1 - kBoardColumns) / 2};
}

TerminalPicture ComposeTerminal(const GameStatus& status, int textRow, int textColumn,
                                const std::string& said, const std::string& notice, int columns, int rows) {
  TerminalPicture picture = Blank(columns, rows);
  const ScreenText& screen = status.screen;
  if (screen.graphics) {
    WriteCells(picture, screen.cells.data(), GraphicsScreen::kColumns, GraphicsScreen::kRows);
    if (status.boardScreen) WriteBoard(picture, status);
    if (status.boardScreen && !said.empty())
      WriteLines(picture, kPanelRow + 8, kPanelColumn, said, Ink::kWords);
    // These words start on row 12 and `said` on row 9, both clear of the figures, which end by row
    // 6.
    WriteLines(picture, kPanelRow + 11, kPanelColumn, AwaitedWords(status.awaiting), Ink::kWords);
  } else {
    WriteCells(picture, screen.text.data(), TextScreen::kColumns, TextScreen::kRows);
  }
  if (!notice.empty()) {
    const std::vector<std::u32string> lines = Wrapped(notice, columns);
    const int count = std::min(static_cast<int>(lines.size()), rows);
    // With 30 rows, a notice of two lines starts at row 25, under the screen. With 26 it starts at
    // row 24 and covers the screen's last row.
    const int row = rows >= TerminalPicture::kMinRows + count ? TerminalPicture::kMinRows : rows - count;
    for (int i = 0; i < count; ++i) {
      // The whole row is cleared and inked first, so nothing of the screen shows beside a short
      // line.
      std::fill(picture.rows[row + i].begin(), picture.rows[row + i].end(), U' ');
      std::fill(picture.inks[row + i].begin(), picture.inks[row + i].end(), Ink::kNotice);
      for (std::size_t c = 0; c < lines[i].size(); ++c)
        Put(picture, row + i, static_cast<int>(c), lines[i][c], Ink::kNotice);
    }
  }
  if (status.awaiting == Awaiting::kBoardKeys && status.lampsShown && status.cursorColumn > 0 &&
      status.cursorRow > 0) {
    const LampGrid grid = LampGridPlace();
    picture.cursorRow = grid.top + status.cursorRow - 1;
    picture.cursorColumn = grid.left + status.cursorColumn - 1;
  } else {
    const int width = screen.graphics ? GraphicsScreen::kColumns : TextScreen::kColumns;
    // The text cursor counts from 1 and may stand past the edge: column 41 of the 40-column screen
    // is held at cell 39.
    picture.cursorRow = std::clamp(textRow - 1, 0, rows - 1);
    picture.cursorColumn = std::clamp(textColumn - 1, 0, std::min(width, columns) - 1);
  }
  return picture;
}

char32_t PlainCharacter(char32_t ch) {
  if (ch < 0x7F) return ch;
  struct Fold {
    std::u32string_view from;
    char32_t to;
  };
  static constexpr Fold kFolds[] = {
      {U"\u00e1\u00e0\u00e2\u00e4\u00e5", U'a'},
      {U"\u00c1\u00c0\u00c2\u00c4\u00c5", U'A'},
      {U"\u00e9\u00e8\u00ea\u00eb", U'e'},
      {U"\u00c9\u00c8\u00ca\u00cb", U'E'},
      {U"\u00ed\u00ec\u00ee\u00ef", U'i'},
      {U"\u00cd\u00cc\u00ce\u00cf", U'I'},
      {U"\u00f3\u00f2\u00f4\u00f6\u0151", U'o'},
      {U"\u00d3\u00d2\u00d4\u00d6\u0150", U'O'},
      {U"\u00fa\u00f9\u00fb\u00fc\u0171", U'u'},
      {U"\u00da\u00d9\u00db\u00dc\u0170", U'U'},
      {U"\u00e7", U'c'},
      {U"\u00c7", U'C'},
      {U"\u00f1", U'n'},
      {U"\u00d1", U'N'},
      {U"\u2191\u25b2", U'^'},
      {U"\u2193\u25bc", U'v'},
      {U"\u2190\u25c4", U'<'},
      {U"\u2192\u25ba", U'>'},
      {U"\u2500\u2501\u2550", U'-'},
      {U"\u2502\u2503\u2551", U'|'},
      {U"\u2591\u2592\u2593\u2588", U'#'},
  };
  for (const Fold& fold : kFolds) {
    if (fold.from.find(ch) != std::u32string_view::npos) return fold.to;
  }
  // Asked after the table, because the straight lines there lie in this range too: U+2500 gives
  // '-', while the corner U+250C gives '+'.
  if (ch >= 0x2500 && ch <= 0x257F) return U'+';
  return U'?';
}

TerminalPicture TooSmallTerminal(int columns, int rows) {
  // At least one cell is made even for a size of 0, while the message tells the size as given. In
  // a single row, Put drops the Hungarian line.
  TerminalPicture picture = Blank(std::max(columns, 1), std::max(rows, 1));
  const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
  Write(picture, 0, 0, "The terminal is " + size + "; the game needs 80x25.", Ink::kNotice);
  Write(picture, 1, 0, "A termin\u00e1l " + size + "; a j\u00e1t\u00e9khoz 80x25 kell.", Ink::kNotice);
  return picture;
}

}  // namespace ragy
