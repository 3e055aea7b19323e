#include "platform/shared/pointer_keys.h"

#include <algorithm>

#include "platform/machine/board_layout.h"
#include "platform/machine/keyboard.h"

namespace ragy {
namespace {

// A key box is pressed on its one-pixel outline too.
constexpr PixelBox kGiveUpBox = kGiveUpKeyBox.Grown(1);
constexpr PixelBox kQuitBox = kQuitKeyBox.Grown(1);

// The board: the field with its one-pixel frame. A press anywhere on it goes to the nearest
// lamp, so that a finger that lands on a grid line or on the frame is not lost.
constexpr PixelBox kBoard = kBoardField.Grown(1);

// The lamp nearest to (x, y) on the board. Each cell is followed by its grid line (the last by
// the frame), and the frame before the first cell goes to the first. A grid line lies as near
// to the lamp after it as to the one before it, and goes to the one before (left, above).
bool LampAt(int x, int y, int& column, int& row) {
  if (!kBoard.Holds(x, y)) return false;
  column = (std::clamp(x, kBoardField.x1, kBoardField.x2) - kBoardField.x1) / kCellPitch + 1;
  row = (std::clamp(y, kBoardField.y1, kBoardField.y2) - kBoardField.y1) / kCellPitch + 1;
  return true;
}

const std::string kEnter(1, '\r');

}  // namespace

PointerKeys::Result PointerKeys::Press(const GameStatus& status, int x, int y) {
  Result result;
  if (const AskFirst::Act box = !status.keyBoxes         ? AskFirst::Act::kNone
                                : kGiveUpBox.Holds(x, y) ? AskFirst::Act::kGiveUp
                                : kQuitBox.Holds(x, y)   ? AskFirst::Act::kQuit
                                                         : AskFirst::Act::kNone;
      box != AskFirst::Act::kNone) {
    if (ask_.Confirm(box)) {
      result.keys = {box == AskFirst::Act::kGiveUp ? keys::kF10 : keys::kF12};
    } else {
      result.question = box == AskFirst::Act::kGiveUp ? kGiveUpQuestion : kQuitQuestion;
    }
    return result;
  }
  // The press that takes a question back does only that: a finger that lands beside the box
  // answering "no" would otherwise switch a lamp or end a wait as well.
  if (ask_.Asking()) {
    ask_.Forget();
    return result;
  }
  switch (status.awaiting) {
    case Awaiting::kAnyKey:
      // Exactly one key: a lamp's keys would end the wait and run on into the next board.
      result.keys = {kEnter};
      break;
    case Awaiting::kBoardKeys:
      if (int column = 0, row = 0;
          LampAt(x, y, column, row) && status.cursorColumn >= 1 && status.cursorRow >= 1) {
        for (int c = status.cursorColumn; c < column; ++c) result.keys.push_back(keys::kRight);
        for (int c = status.cursorColumn; c > column; --c) result.keys.push_back(keys::kLeft);
        for (int r = status.cursorRow; r < row; ++r) result.keys.push_back(keys::kDown);
        for (int r = status.cursorRow; r > row; --r) result.keys.push_back(keys::kUp);
        result.keys.push_back(" ");
      }
      break;
    case Awaiting::kNothing:
    case Awaiting::kLine:
    case Awaiting::kNewGame:
      break;
  }
  return result;
}

PointerKeys::Result PointerKeys::Press(const GameStatus& status, Answer answer) {
  ask_.Forget();
  Result result;
  if (status.awaiting == Awaiting::kNewGame) result.keys = {answer == Answer::kYes ? "I" : "N"};
  return result;
}

bool PointerKeys::Pressable(const GameStatus& status, int x, int y) {
  if (status.keyBoxes && (kGiveUpBox.Holds(x, y) || kQuitBox.Holds(x, y))) return true;
  int column = 0, row = 0;
  return status.awaiting == Awaiting::kBoardKeys && LampAt(x, y, column, row);
}

}  // namespace ragy
