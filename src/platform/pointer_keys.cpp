#include "platform/pointer_keys.h"

#include "platform/keyboard.h"

namespace ragy {
namespace {

// The boxes of the function keys with their one-pixel outlines, and the cells of the lamps,
// in pixels of the graphics screen.
struct Area {
  int x1, y1, x2, y2;
  bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};
constexpr Area kGiveUpBox{19, 4, 101, 21};
constexpr Area kQuitBox{229, 4, 311, 21};

// The cell whose 15x15 pixels hold (x, y): column 1..13 covers x = 16c + 40 .. 16c + 54 and
// row 1..7 y = 16r + 44 .. 16r + 58. The grid lines between them and the frame around them
// belong to no cell: a press there is between two lamps, and which one was meant is unknown.
bool CellAt(int x, int y, int& column, int& row) {
  const int dx = x - 56, dy = y - 60;
  if (dx < 0 || dy < 0 || dx >= 13 * 16 || dy >= 7 * 16) return false;
  if (dx % 16 == 15 || dy % 16 == 15) return false;
  column = dx / 16 + 1;
  row = dy / 16 + 1;
  return true;
}

const std::string kEnter(1, '\r');

}  // namespace

PointerKeys::Result PointerKeys::Press(const GameStatus& status, int x, int y) {
  const bool quitAsked = quitAsked_;
  quitAsked_ = false;
  Result result;
  switch (status.awaiting) {
    case Awaiting::kAnyKey:
      // Exactly one key: a lamp's keys would end the wait and run on into the next board.
      result.keys = {kEnter};
      break;
    case Awaiting::kBoardKeys: {
      if (kGiveUpBox.Holds(x, y)) {
        result.keys = {keys::kF10};
      } else if (kQuitBox.Holds(x, y)) {
        // A stray tap must not end a game: the first press only asks.
        if (quitAsked) {
          result.keys = {keys::kF12};
        } else {
          quitAsked_ = true;
          result.confirmQuit = true;
        }
      } else if (int column = 0, row = 0;
                 CellAt(x, y, column, row) && status.cursorColumn >= 1 && status.cursorRow >= 1) {
        for (int c = status.cursorColumn; c < column; ++c) result.keys.push_back(keys::kRight);
        for (int c = status.cursorColumn; c > column; --c) result.keys.push_back(keys::kLeft);
        for (int r = status.cursorRow; r < row; ++r) result.keys.push_back(keys::kDown);
        for (int r = status.cursorRow; r > row; --r) result.keys.push_back(keys::kUp);
        result.keys.push_back(" ");
      }
      break;
    }
    case Awaiting::kNothing:
    case Awaiting::kLine:
    case Awaiting::kNewGame:
      break;
  }
  return result;
}

PointerKeys::Result PointerKeys::Press(const GameStatus& status, Answer answer) {
  quitAsked_ = false;
  Result result;
  if (status.awaiting == Awaiting::kNewGame) result.keys = {answer == Answer::kYes ? "I" : "N"};
  return result;
}

bool PointerKeys::Pressable(const GameStatus& status, int x, int y) {
  if (status.awaiting != Awaiting::kBoardKeys) return false;
  int column = 0, row = 0;
  return kGiveUpBox.Holds(x, y) || kQuitBox.Holds(x, y) || CellAt(x, y, column, row);
}

}  // namespace ragy
