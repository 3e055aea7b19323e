// Presses of a mouse or a finger, as the keys they become.
#include "platform/pointer_keys.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace ragy {
namespace {

const std::string L = keys::kLeft, R = keys::kRight, U = keys::kUp, D = keys::kDown, S = " ";
const std::string kEnter(1, '\r');

GameStatus Board(int column, int row) { return {1, 0, Awaiting::kBoardKeys, column, row}; }
GameStatus Waiting(Awaiting what) { return {2, 5, what, 4, 4}; }

struct Case {
  const char* what;
  GameStatus status;
  int x, y;
  std::vector<std::string> keys;
};

TEST(PointerKeys, PressesBecomeKeys) {
  const Case cases[] = {
      {"the cursor's own cell", Board(1, 1), 59, 63, {S}},
      {"a cell's top-left field pixel", Board(1, 1), 56, 60, {S}},
      {"a cell's bottom-right field pixel", Board(1, 1), 70, 74, {S}},
      {"the next cell right", Board(1, 1), 72, 60, {R, S}},
      {"the next cell down", Board(1, 1), 56, 76, {D, S}},
      {"the far corner", Board(1, 1), 255, 167, {R, R, R, R, R, R, R, R, R, R, R, R, D, D, D, D, D, D, S}},
      {"back to the first cell", Board(3, 4), 60, 62, {L, L, U, U, U, S}},
      {"up and right", Board(5, 7), 16 * 8 + 47, 16 * 2 + 51, {R, R, R, U, U, U, U, U, S}},
      {"the last column and row's last field pixel", Board(13, 7), 262, 170, {S}},
      // Anywhere on the board, the nearest lamp; a grid line is as near to the lamp after it as
      // to the one before it, and goes to the one before.
      {"a vertical grid line", Board(1, 1), 71, 66, {S}},
      {"the pixel after a vertical grid line", Board(1, 1), 72, 66, {R, S}},
      {"a horizontal grid line", Board(1, 1), 60, 75, {S}},
      {"the pixel after a horizontal grid line", Board(1, 1), 60, 76, {D, S}},
      {"a crossing of grid lines", Board(1, 1), 87, 91, {R, D, S}},
      {"the last grid line's crossing", Board(1, 1), 247, 155, {R, R, R, R, R, R, R, R, R, R, R, D, D, D, D, D, S}},
      {"the frame's left column", Board(3, 1), 55, 100, {L, L, D, D, S}},
      {"the frame's right column", Board(13, 3), 263, 100, {S}},
      {"the frame's top row", Board(1, 4), 100, 59, {R, R, U, U, U, S}},
      {"the frame's bottom row", Board(3, 7), 100, 171, {S}},
      {"the frame's top-left corner", Board(2, 2), 55, 59, {L, U, S}},
      {"the frame's bottom-right corner", Board(12, 6), 263, 171, {R, D, S}},
      // Beside the board, today's rules: nothing.
      {"one pixel left of the frame", Board(1, 1), 54, 100, {}},
      {"one pixel right of the frame", Board(13, 3), 264, 100, {}},
      {"one pixel above the frame", Board(1, 1), 100, 58, {}},
      {"one pixel below the frame", Board(3, 7), 100, 172, {}},
      {"one pixel beyond the bottom-right corner", Board(13, 7), 264, 172, {}},
      {"the side panel", Board(1, 1), 10, 100, {}},
      {"below the board", Board(1, 1), 160, 190, {}},
      {"outside the picture", Board(1, 1), -5, 300, {}},
      {"between the key boxes", Board(1, 1), 160, 12, {}},
      {"the give-up box", Board(4, 2), 60, 12, {keys::kF10}},
      {"the give-up box's outline", Board(4, 2), 19, 4, {keys::kF10}},
      {"just outside the give-up box", Board(4, 2), 102, 12, {}},
      {"a lamp while a won board waits", Waiting(Awaiting::kAnyKey), 59, 63, {kEnter}},
      {"the quit box while a won board waits", Waiting(Awaiting::kAnyKey), 270, 12, {kEnter}},
      {"outside the picture while waiting", Waiting(Awaiting::kAnyKey), 900, 900, {kEnter}},
      {"a lamp during the name entry", Waiting(Awaiting::kLine), 59, 63, {}},
      {"a lamp at the new-game question", Waiting(Awaiting::kNewGame), 59, 63, {}},
      {"a lamp before the game runs", Waiting(Awaiting::kNothing), 59, 63, {}},
      {"a board whose cursor is unknown", Board(0, 0), 100, 100, {}},
  };
  for (const Case& c : cases) {
    PointerKeys pointer;
    const PointerKeys::Result result = pointer.Press(c.status, c.x, c.y);
    EXPECT_EQ(result.keys, c.keys) << c.what;
    EXPECT_FALSE(result.confirmQuit) << c.what;
  }
}

TEST(PointerKeys, QuitAsksFirstAndASecondPressOnTheBoxQuits) {
  PointerKeys pointer;
  const PointerKeys::Result first = pointer.Press(Board(2, 2), 270, 12);
  EXPECT_TRUE(first.keys.empty());
  EXPECT_TRUE(first.confirmQuit);
  const PointerKeys::Result second = pointer.Press(Board(2, 2), 229, 21);
  EXPECT_EQ(second.keys, std::vector<std::string>{keys::kF12});
  EXPECT_FALSE(second.confirmQuit);
  // Once used, the confirmation is gone: the next press asks again.
  EXPECT_TRUE(pointer.Press(Board(2, 2), 270, 12).confirmQuit);
}

TEST(PointerKeys, AnyOtherPressTakesBackTheQuestion) {
  struct Between {
    const char* what;
    GameStatus status;
    int x, y;
  };
  const Between others[] = {
      {"a lamp", Board(2, 2), 59, 63},
      {"a grid line", Board(2, 2), 71, 63},
      {"the give-up box", Board(2, 2), 60, 12},
      {"a press while a key is awaited", Waiting(Awaiting::kAnyKey), 270, 12},
  };
  for (const Between& b : others) {
    PointerKeys pointer;
    ASSERT_TRUE(pointer.Press(Board(2, 2), 270, 12).confirmQuit);
    pointer.Press(b.status, b.x, b.y);
    const PointerKeys::Result again = pointer.Press(Board(2, 2), 270, 12);
    EXPECT_TRUE(again.keys.empty()) << b.what;
    EXPECT_TRUE(again.confirmQuit) << b.what;
  }
  PointerKeys pointer;
  ASSERT_TRUE(pointer.Press(Board(2, 2), 270, 12).confirmQuit);
  pointer.Press(Waiting(Awaiting::kNewGame), PointerKeys::Answer::kNo);
  EXPECT_TRUE(pointer.Press(Board(2, 2), 270, 12).confirmQuit) << "an answer button";
  pointer.ForgetQuit();
  EXPECT_TRUE(pointer.Press(Board(2, 2), 270, 12).confirmQuit) << "a question no longer shown";
}

TEST(PointerKeys, AnswerButtonsTypeIOrNOnlyAtTheQuestion) {
  PointerKeys pointer;
  EXPECT_EQ(pointer.Press(Waiting(Awaiting::kNewGame), PointerKeys::Answer::kYes).keys,
            std::vector<std::string>{"I"});
  EXPECT_EQ(pointer.Press(Waiting(Awaiting::kNewGame), PointerKeys::Answer::kNo).keys,
            std::vector<std::string>{"N"});
  for (Awaiting other : {Awaiting::kAnyKey, Awaiting::kBoardKeys, Awaiting::kLine, Awaiting::kNothing}) {
    EXPECT_TRUE(pointer.Press(Waiting(other), PointerKeys::Answer::kYes).keys.empty());
    EXPECT_FALSE(PointerKeys::ShowsAnswers(Waiting(other)));
  }
  EXPECT_TRUE(PointerKeys::ShowsAnswers(Waiting(Awaiting::kNewGame)));
}

TEST(PointerKeys, PressableWhereAPressActsOnTheBoard) {
  EXPECT_TRUE(PointerKeys::Pressable(Board(1, 1), 59, 63));
  EXPECT_TRUE(PointerKeys::Pressable(Board(1, 1), 270, 12));
  EXPECT_TRUE(PointerKeys::Pressable(Board(1, 1), 71, 63)) << "a grid line";
  EXPECT_TRUE(PointerKeys::Pressable(Board(1, 1), 263, 171)) << "the frame";
  EXPECT_FALSE(PointerKeys::Pressable(Board(1, 1), 264, 100));
  EXPECT_FALSE(PointerKeys::Pressable(Board(1, 1), 100, 172));
  EXPECT_FALSE(PointerKeys::Pressable(Board(1, 1), 10, 100));
  EXPECT_FALSE(PointerKeys::Pressable(Waiting(Awaiting::kAnyKey), 59, 63));
}

}  // namespace
}  // namespace ragy
