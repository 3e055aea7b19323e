#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/shared/script.h"
#include "support/bot_run.h"
#include "support/screen_text.h"

namespace ragy::test {
namespace {

// The bot plays a whole game under a fixed clock; the observer checks the game's counters and
// screen at every poll of the keyboard.
TEST(WholeGame, SixBoardsTargetsCountersAndTheHandicapOfTheSecondHalf) {
  BotRun run;
  run.bot.clock = *ParseClock("12:34:56.78");
  run.bot.offBoard = {" ", " ", " ", "\r", "n"};

  std::vector<std::pair<float, float>> boards;  // (BoardNumber, TargetLit) as they come
  float lastMoves = 0;
  float sinceFlipAtLastPoll = 0;
  bool firstPollOfBoard = false;
  int pollsInSecondHalf = 0;

  run.bot.observer = [&](const Video& v) {
    if (v.mode != Video::Mode::kGraphics) return;
    const State& s = run.program->s;
    const GraphicsScreen& g = v.graphics;
    EXPECT_GE(s.MoveCount, lastMoves);
    EXPECT_LE(s.MoveCount, lastMoves + 1);  // one switching at most between two polls
    lastMoves = s.MoveCount;
    if (s.BoardInHalf >= 3) return;  // the congratulation at the end of a half

    firstPollOfBoard = boards.empty() || boards.back().first != s.BoardNumber();
    if (firstPollOfBoard) {
      boards.emplace_back(s.BoardNumber(), s.TargetLit());
      if (s.BoardNumber() == 1) {
        EXPECT_EQ(TextAt(g, 18, 2, 4), "    ") << "the counter fields start empty";
        EXPECT_EQ(TextAt(g, 21, 2, 4), "    ");
      } else if (s.BoardNumber() == 2 || s.BoardNumber() == 3) {
        EXPECT_EQ(TextAt(g, 21, 2, 3), " 0 ") << "the last board's fixed 0 stays";
      }
      if (s.BoardNumber() == 4) {
        // The first flip comes before the first switching and lights the predicted lamp.
        EXPECT_EQ(s.LitCount, 1);
        EXPECT_EQ(s.LampGrid[6][3], 1);
        EXPECT_EQ(s.SwitchesSinceFlip, 0);
        EXPECT_EQ(TextAt(g, 18, 2, 3), " 1 ");
        EXPECT_EQ(TextAt(g, 21, 2, 4), " 80 ");
      }
      if (s.BoardNumber() >= 5) {
        // Not reset at a board start: a count of 3 brought a flip before the first switching.
        EXPECT_EQ(s.SwitchesSinceFlip, sinceFlipAtLastPoll >= 3 ? 0 : sinceFlipAtLastPoll);
      }
    }
    if (s.HandicapOn == 1) {
      ++pollsInSecondHalf;
      EXPECT_EQ(TextAt(g, 24, 1, 12), "Gratulálok !");
      if (s.LitCount < s.TargetLit()) {
        EXPECT_LE(s.SwitchesSinceFlip, 2) << "a flip comes before the turn after every third switching";
      }
    }
    sinceFlipAtLastPoll = s.SwitchesSinceFlip;
  };

  EXPECT_EQ(run.Run(), 0) << run.bot.keysTyped << " keys, off-board keys left " << run.bot.offBoard.size();
  const std::vector<std::pair<float, float>> expected = {{1, 81}, {2, 82}, {3, 83},
                                                         {4, 81}, {5, 82}, {6, 83}};
  EXPECT_EQ(boards, expected);
  EXPECT_GT(pollsInSecondHalf, 30);
  EXPECT_GE(lastMoves, 6 * 9);  // every board takes at least nine switchings
  EXPECT_EQ(run.starts, 1);
}

}  // namespace
}  // namespace ragy::test
