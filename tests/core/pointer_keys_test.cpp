// Presses of a mouse or a finger, as the keys they become.
#include "platform/shared/pointer_keys.h"

#include <gtest/gtest.h>

#include "platform/machine/keyboard.h"

namespace ragy {
namespace {

// Feeds presses, as picture coordinates together with a GameStatus, to PointerKeys and compares
// the keys or the question that come back. The helpers below build the statuses: a running board,
// a won board, and waits without key boxes. A PointerKeys remembers a pending question from one
// press to the next, so the order of presses within a test matters, and table rows each start with
// a new object.
const std::string L = keys::kLeft, R = keys::kRight, U = keys::kUp, D = keys::kDown, S = " ";
const std::string kEnter(1, '\r');

// Columns and rows count from 1, so Board(0, 0) stands for a cursor whose place is not known. The
// final true says that the key boxes are shown.
GameStatus Board(int column, int row) { return {1, 0, Awaiting::kBoardKeys, column, row, true}; }
// The wait after a won board (or a half): the board and its key boxes are still shown.
GameStatus Won() { return {2, 5, Awaiting::kAnyKey, 4, 4, true}; }
// A wait with no key boxes on the screen: the instructions, the name entry, the question.
GameStatus Waiting(Awaiting what) { return {2, 5, what, 4, 4, false}; }

struct Case {
  const char* what;
  GameStatus status;
  int x, y;
  // The keys in the order they are typed; an empty list means that the press types nothing.
  std::vector<std::string> keys;
};

TEST(PointerKeys, PressesBecomeKeys) {
  // The rows agree with column = (x - 40) / 16 and row = (y - 44) / 16 in whole numbers, held to
  // 1..13 and 1..7. For "up and right", x = 175 gives column 8 and y = 83 gives row 2, so from (5,
  // 7) the cursor goes three right and five up before the space. Sideways moves come first. The
  // frame, x 55 to 263 and y 59 to 171, still counts as board; one pixel farther does not.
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
      {"just outside the give-up box", Board(4, 2), 102, 12, {}},
      {"just below the quit box", Board(4, 2), 270, 22, {}},
      {"a lamp while a won board waits", Won(), 59, 63, {kEnter}},
      {"just outside the give-up box while a won board waits", Won(), 18, 12, {kEnter}},
      {"outside the picture while a won board waits", Won(), 900, 900, {kEnter}},
      {"the quit box's place on the instructions", Waiting(Awaiting::kAnyKey), 270, 12, {kEnter}},
      {"the give-up box's place on the instructions", Waiting(Awaiting::kAnyKey), 60, 12, {kEnter}},
      {"outside the picture while waiting", Waiting(Awaiting::kAnyKey), 900, 900, {kEnter}},
      {"the quit box's place during the name entry", Waiting(Awaiting::kLine), 270, 12, {}},
      {"the give-up box's place at the new-game question", Waiting(Awaiting::kNewGame), 60, 12, {}},
      {"a lamp during the name entry", Waiting(Awaiting::kLine), 59, 63, {}},
      {"a lamp at the new-game question", Waiting(Awaiting::kNewGame), 59, 63, {}},
      {"a lamp before the game runs", Waiting(Awaiting::kNothing), 59, 63, {}},
      {"a board whose cursor is unknown", Board(0, 0), 100, 100, {}},
  };
  for (const Case& c : cases) {
    // A new object for each row keeps a question from one row out of the next.
    PointerKeys pointer;
    const PointerKeys::Result result = pointer.Press(c.status, c.x, c.y);
    EXPECT_EQ(result.keys, c.keys) << c.what;
    EXPECT_EQ(result.question, nullptr) << c.what;
  }
}

// Felad and Kilép act as F10 and F12 do, during a board and in the waits after a won board,
// but a stray press must not end a game: the first press asks, a second on the same box types.
TEST(PointerKeys, KeyBoxesAskFirstAndASecondPressOnTheSameBoxTypesTheirKey) {
  // Hides the outer Case within this test, as these rows need two presses and a question.
  struct Case {
    const char* what;
    GameStatus status;
    int x, y, againX, againY;  // the first press and the second, anywhere in the box
    const char* question;
    std::string key;
  };
  // The presses take in corner pixels of the boxes, such as (19, 4) and (101, 21) for Felad; x =
  // 18 and x = 102 lie outside it in the table above.
  const Case cases[] = {
      {"Felad during a board", Board(2, 2), 60, 12, 19, 4, PointerKeys::kGiveUpQuestion, keys::kF10},
      {"Kilép during a board", Board(2, 2), 270, 12, 311, 21, PointerKeys::kQuitQuestion, keys::kF12},
      {"Felad after a won board", Won(), 101, 21, 60, 12, PointerKeys::kGiveUpQuestion, keys::kF10},
      {"Kilép after a won board", Won(), 229, 4, 270, 12, PointerKeys::kQuitQuestion, keys::kF12},
  };
  for (const Case& c : cases) {
    PointerKeys pointer;
    const PointerKeys::Result first = pointer.Press(c.status, c.x, c.y);
    EXPECT_TRUE(first.keys.empty()) << c.what;
    EXPECT_STREQ(first.question, c.question) << c.what;
    EXPECT_TRUE(pointer.Asking()) << c.what;
    // The second press lands on another pixel than the first: it is the box that must match, not
    // the exact spot.
    const PointerKeys::Result second = pointer.Press(c.status, c.againX, c.againY);
    EXPECT_EQ(second.keys, std::vector<std::string>{c.key}) << c.what;
    EXPECT_EQ(second.question, nullptr) << c.what;
    EXPECT_FALSE(pointer.Asking()) << c.what;
    // Once used, the confirmation is gone: the next press asks again.
    EXPECT_STREQ(pointer.Press(c.status, c.x, c.y).question, c.question) << c.what;
  }
}

TEST(PointerKeys, TheQuestionsAreInEnglishThenHungarian) {
  // The copy into a std::string gives the constants the find calls used below.
  for (const std::string question : {PointerKeys::kGiveUpQuestion, PointerKeys::kQuitQuestion}) {
    const std::size_t lineBreak = question.find('\n');
    ASSERT_NE(lineBreak, std::string::npos) << question;
    // A second line break would mean a third line; each question is exactly one line per language.
    EXPECT_EQ(question.find('\n', lineBreak + 1), std::string::npos) << question;
    EXPECT_NE(question.find("again"), std::string::npos) << question;
    // The search starts at the line break, so the Hungarian words must stand in the second line.
    EXPECT_NE(question.find("m\u00e9g egyszer", lineBreak), std::string::npos) << question;
  }
}

// Only one question is pending at a time. Felad asks, Kilép replaces that question with its own,
// Felad then has to ask anew, and only the fourth press, the second in a row on Felad, types F10.
TEST(PointerKeys, ThePressOnTheOtherBoxAsksItsOwnQuestion) {
  PointerKeys pointer;
  EXPECT_STREQ(pointer.Press(Board(2, 2), 60, 12).question, PointerKeys::kGiveUpQuestion);
  const PointerKeys::Result quit = pointer.Press(Board(2, 2), 270, 12);
  EXPECT_TRUE(quit.keys.empty());
  EXPECT_STREQ(quit.question, PointerKeys::kQuitQuestion);
  const PointerKeys::Result giveUp = pointer.Press(Board(2, 2), 60, 12);
  EXPECT_TRUE(giveUp.keys.empty()) << "Felad after Kilép asks again";
  EXPECT_EQ(pointer.Press(Board(2, 2), 60, 12).keys, std::vector<std::string>{keys::kF10});
}

TEST(PointerKeys, AnyOtherPressTakesBackTheQuestion) {
  struct Between {
    const char* what;
    GameStatus status;
    int x, y;
    bool asks;  // the press asks a question of its own
  };
  const Between others[] = {
      {"a lamp", Board(2, 2), 59, 63, false},
      {"beside the board", Board(2, 2), 264, 100, false},
      {"the give-up box", Board(2, 2), 60, 12, true},
      {"a press while a key is awaited", Won(), 59, 63, false},
      {"the quit box's place where no box is shown", Waiting(Awaiting::kAnyKey), 270, 12, false},
  };
  for (const Between& b : others) {
    PointerKeys pointer;
    // Without a pending question the rest of the row would prove nothing, hence ASSERT.
    ASSERT_NE(pointer.Press(Board(2, 2), 270, 12).question, nullptr);
    // With no question pending, some of these presses would type keys: the lamp at (59, 63) would
    // give left, up and space from (2, 2), and the won board Enter. Here the press is used up by
    // taking the question back.
    const PointerKeys::Result between = pointer.Press(b.status, b.x, b.y);
    // The give-up box is the one case that leaves a question pending, its own instead of the quit
    // box's.
    EXPECT_EQ(pointer.Asking(), b.asks) << b.what;
    // Taking the question back is all the press does.
    EXPECT_TRUE(between.keys.empty()) << b.what;
    // If the old question had survived, this press would type F12; asking again shows that it was
    // dropped.
    const PointerKeys::Result again = pointer.Press(Board(2, 2), 270, 12);
    EXPECT_TRUE(again.keys.empty()) << b.what;
    EXPECT_STREQ(again.question, PointerKeys::kQuitQuestion) << b.what;
  }
  PointerKeys pointer;
  ASSERT_NE(pointer.Press(Board(2, 2), 270, 12).question, nullptr);
  pointer.Press(Waiting(Awaiting::kNewGame), PointerKeys::Answer::kNo);
  EXPECT_FALSE(pointer.Asking()) << "an answer button";
  // This press asks again, and so sets up the question that ForgetQuestion has to drop. Without
  // that call the press after it would be the confirming one and type F12.
  EXPECT_TRUE(pointer.Press(Board(2, 2), 270, 12).keys.empty()) << "an answer button";
  pointer.ForgetQuestion();
  EXPECT_TRUE(pointer.Press(Board(2, 2), 270, 12).keys.empty()) << "a question no longer shown";
}

TEST(PointerKeys, AnswerButtonsTypeIOrNOnlyAtTheQuestion) {
  PointerKeys pointer;
  EXPECT_EQ(pointer.Press(Waiting(Awaiting::kNewGame), PointerKeys::Answer::kYes).keys,
            std::vector<std::string>{"I"});
  EXPECT_EQ(pointer.Press(Waiting(Awaiting::kNewGame), PointerKeys::Answer::kNo).keys,
            std::vector<std::string>{"N"});
  // The four remaining states. The buttons type nothing in them, and ShowsAnswers must agree, so
  // that the buttons are shown just where they work.
  for (Awaiting other : {Awaiting::kAnyKey, Awaiting::kBoardKeys, Awaiting::kLine, Awaiting::kNothing}) {
    EXPECT_TRUE(pointer.Press(Waiting(other), PointerKeys::Answer::kYes).keys.empty());
    EXPECT_FALSE(PointerKeys::ShowsAnswers(Waiting(other)));
  }
  EXPECT_TRUE(PointerKeys::ShowsAnswers(Waiting(Awaiting::kNewGame)));
}

TEST(PointerKeys, APressThatMovesFartherThanAFewPixelsIsASwipe) {
  struct Move {
    int dx, dy;
    bool swiped;
  };
  // The rows fit a straight-line distance of more than 8 pixels, 64 when squared: (5, 6) gives 61
  // and is still a press, (6, 6) gives 72 and is a swipe. Neither the sum of both moves nor the
  // larger one alone would divide the rows this way.
  for (const Move m : {Move{0, 0, false}, Move{8, 0, false}, Move{0, -8, false}, Move{5, 6, false},
                       Move{9, 0, true}, Move{-9, 0, true}, Move{0, 9, true}, Move{6, 6, true},
                       Move{-300, 400, true}}) {
    EXPECT_EQ(PointerKeys::Swiped(m.dx, m.dy), m.swiped) << m.dx << ", " << m.dy;
  }
}

// Pressable is asked without a PointerKeys object, so a pending question has no influence on it.
// Its edges are those of Press: (263, 171) is the last pixel of the frame, while x = 264 and y =
// 172 are outside.
TEST(PointerKeys, PressableWhereAPressActsOnTheBoard) {
  EXPECT_TRUE(PointerKeys::Pressable(Board(1, 1), 59, 63));
  EXPECT_TRUE(PointerKeys::Pressable(Board(1, 1), 270, 12));
  EXPECT_TRUE(PointerKeys::Pressable(Board(1, 1), 71, 63)) << "a grid line";
  EXPECT_TRUE(PointerKeys::Pressable(Board(1, 1), 263, 171)) << "the frame";
  EXPECT_FALSE(PointerKeys::Pressable(Board(1, 1), 264, 100));
  EXPECT_FALSE(PointerKeys::Pressable(Board(1, 1), 100, 172));
  EXPECT_FALSE(PointerKeys::Pressable(Board(1, 1), 10, 100));
  // A press here does type Enter, as the first table shows, so a false from Pressable does not
  // mean that the press has no effect.
  EXPECT_FALSE(PointerKeys::Pressable(Won(), 59, 63)) << "a lamp after a won board only ends the wait";
  EXPECT_TRUE(PointerKeys::Pressable(Won(), 60, 12)) << "the give-up box after a won board";
  EXPECT_FALSE(PointerKeys::Pressable(Waiting(Awaiting::kAnyKey), 60, 12)) << "no box on the instructions";
}

}  // namespace
}  // namespace ragy
