#include "platform/pointer_keys.h"

#include <algorithm>

#include "platform/keyboard.h"

namespace ragy {
namespace {

// The boxes of the function keys with their one-pixel outlines, and the board with its frame,
// in pixels of the graphics screen.
struct Area {
  int x1, y1, x2, y2;
  bool Holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};
constexpr Area kGiveUpBox{19, 4, 101, 21};
constexpr Area kQuitBox{229, 4, 311, 21};

// The board: the field with its one-pixel frame. A press anywhere on it goes to the nearest
// lamp, so that a finger that lands on a grid line or on the frame is not lost.
constexpr Area kBoard{55, 59, 263, 171};

// The lamp nearest to (x, y) on the board. Column 1..13 is drawn in x = 16c + 40 .. 16c + 54,
// row 1..7 in y = 16r + 44 .. 16r + 58, each with the grid line after it; a grid line lies as
// near to the lamp after it as to the one before it, and goes to the one before (left, above).
bool LampAt(int x, int y, int& column, int& row) {
  if (!kBoard.Holds(x, y)) return false;
  column = (std::clamp(x, 56, 262) - 56) / 16 + 1;
  row = (std::clamp(y, 60, 170) - 60) / 16 + 1;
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
                 LampAt(x, y, column, row) && status.cursorColumn >= 1 && status.cursorRow >= 1) {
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
  return kGiveUpBox.Holds(x, y) || kQuitBox.Holds(x, y) || LampAt(x, y, column, row);
}

}  // namespace ragy
