// A whole game played by presses alone, through the translator of presses into keys, and the
// figures and waits that the platform reports to the front end at every poll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/control.h"
#include "platform/machine/board_layout.h"
#include "platform/machine/code_page.h"
#include "platform/machine/status_words.h"
#include "platform/shared/pointer_keys.h"
#include "platform/shared/script.h"
#include "scores/first_table.h"
#include "shell/game_status_of.h"
#include "support/bot_run.h"

namespace ragy::test {
namespace {

// Presses at the middle of the planned lamp, and on a lamp at every other wait; types the name
// on the keyboard, as a phone's keyboard would; answers the question with its N button.
class PressingPlayer : public FrontEnd {
 public:
  explicit PressingPlayer(const Program* const& program) : program_(program) {}

  void ShowStatus(const GameStatus& status) override { status_ = status; }
  std::int32_t TimeOfDay() override { return clock; }

  void Pump(Keyboard& keyboard, const Video&) override {
    if (++polls_ > 20000) throw EndRequest{3};
    if (waits.empty() || waits.back() != status_.awaiting) waits.push_back(status_.awaiting);
    if (named.empty() || named.back() != status_.wait) named.push_back(status_.wait);
    statuses.push_back(status_);
    PointerKeys::Result pressed;
    switch (status_.awaiting) {
      case Awaiting::kBoardKeys: {
        const State& s = program_->s;
        bool lit[kBoardColumns + 1][kBoardRows + 1] = {};
        for (int c = 1; c <= kBoardColumns; ++c) {
          for (int r = 1; r <= kBoardRows; ++r) lit[c][r] = s.LampGrid[c][r] == 1;
        }
        const auto [c, r] = planner_.NextSwitching(lit, status_.cursorColumn, status_.cursorRow);
        pressed = pointer_.Press(status_, 16 * c + 47, 16 * r + 51);
        ++lampPresses;
        break;
      }
      case Awaiting::kLine:
        EXPECT_TRUE(pointer_.Press(status_, 59, 63).keys.empty()) << "a press during the name entry";
        for (char ch : CodePage("Egér")) pressed.keys.push_back(std::string(1, ch));
        pressed.keys.push_back("\r");
        break;
      case Awaiting::kNewGame:
        EXPECT_TRUE(pointer_.Press(status_, 59, 63).keys.empty()) << "a press on the picture at the question";
        pressed = pointer_.Press(status_, PointerKeys::Answer::kNo);
        break;
      case Awaiting::kAnyKey:
        if (status_.keyBoxes && !boxPresses.empty()) {
          pressed = pointer_.Press(status_, boxPresses.front().first, boxPresses.front().second);
          boxPresses.erase(boxPresses.begin());
          break;
        }
        pressed = pointer_.Press(status_, 59, 63);
        break;
      case Awaiting::kNothing:
        pressed = pointer_.Press(status_, 59, 63);
        break;
    }
    // Stuck: a press that the game could not use.
    if (pressed.keys.empty() && !pressed.question) throw EndRequest{3};
    for (const std::string& key : pressed.keys) keyboard.Type(key);
  }

  std::int32_t clock = 0;
  // Presses made, one at a poll, in the waits that still show the key boxes (after a won board).
  std::vector<std::pair<int, int>> boxPresses;
  std::vector<Awaiting> waits;  // as they changed
  std::vector<Wait> named;      // the waits as the game names them, as they changed
  std::vector<GameStatus> statuses;
  int lampPresses = 0;

 private:
  const Program* const& program_;
  GameStatus status_;
  BotFrontEnd planner_;
  PointerKeys pointer_;
  int polls_ = 0;
};

TEST(PointerGame, AWholeGameByPressesEntersTheTableAndEndsWithN) {
  TempDir dir;
  Drive drive{dir.Path() / "drive", {"basic"}};
  drive.CreateIfMissing(ScoreDriveSeed());
  const Program* program = nullptr;
  PressingPlayer player(program);
  player.clock = *ParseClock(getenv("CLK") ? getenv("CLK") : "09:08:07.06");
  Platform io(player, drive);
  const int status = RunProgram(io, [&](Program& p) { program = &p; });
  ASSERT_EQ(status, 0);

  using A = Awaiting;
  std::vector<A> expected{A::kAnyKey};
  for (int board = 1; board <= kBoardsInGame; ++board) {
    expected.push_back(A::kBoardKeys);
    expected.push_back(
        A::kAnyKey);  // the board-end message, and at the end of a half also the congratulation
  }
  expected.push_back(A::kLine);
  expected.push_back(A::kNewGame);
  EXPECT_EQ(player.waits, expected);
  std::vector<Wait> named{Wait::kInstructions};
  for (int board = 1; board <= kBoardsInGame; ++board) {
    named.insert(named.end(), {Wait::kBoardTurn, Wait::kBoardWon});
    if (board % 3 == 0) named.push_back(Wait::kHalfWon);
  }
  named.insert(named.end(), {Wait::kNameEntry, Wait::kNewGame});
  EXPECT_EQ(player.named, named);

  // Every press on a lamp was one switching, and the table holds it under the name typed.
  const GameStatus& last = player.statuses.back();
  EXPECT_EQ(last.moves, player.lampPresses);
  fprintf(stderr, "PRESSES %d\n", player.lampPresses);
  EXPECT_EQ(last.board, kBoardsInGame);
  const std::string table = drive.ReadFile("ragy");
  EXPECT_NE(table.find("\"" + CodePage("Egér") + "\",\" " + std::to_string(player.lampPresses) + "\""),
            std::string::npos)
      << table;

  // The board figure counts up one at a time and never passes the last; the switchings never go back.
  int board = 0, moves = 0;
  for (const GameStatus& s : player.statuses) {
    EXPECT_TRUE(s.board == board || s.board == board + 1) << s.board << " after " << board;
    EXPECT_LE(s.board, kBoardsInGame);
    EXPECT_GE(s.moves, moves);
    board = s.board, moves = s.moves;
    // The key boxes act during a board, and never on the table's screen.
    if (s.awaiting == Awaiting::kBoardKeys || s.awaiting == Awaiting::kLine ||
        s.awaiting == Awaiting::kNewGame) {
      EXPECT_EQ(s.keyBoxes, s.awaiting == Awaiting::kBoardKeys);
    }
  }
}

// After a won board F10 and F12 still act, and so do their boxes: Felad pressed twice gives up
// (the instructions again), Kilép pressed twice quits. Neither ends the wait as Enter would.
TEST(PointerGame, TheKeyBoxesActAfterAWonBoardAsTheirKeysDo) {
  TempDir dir;
  Drive drive{dir.Path() / "drive", {"basic"}};
  drive.CreateIfMissing(ScoreDriveSeed());
  const std::string table = drive.ReadFile("ragy");
  const Program* program = nullptr;
  PressingPlayer player(program);
  const std::pair<int, int> giveUp{60, 12}, quit{270, 12};
  player.boxPresses = {giveUp, giveUp, quit, quit};
  Platform io(player, drive);
  ASSERT_EQ(RunProgram(io, [&](Program& p) { program = &p; }), 0);

  // The instructions, board 1 to its won wait, the instructions again, board 1 again.
  std::vector<std::pair<int, Awaiting>> seen;
  for (const GameStatus& s : player.statuses) {
    if (seen.empty() || seen.back() != std::pair{s.board, s.awaiting}) seen.emplace_back(s.board, s.awaiting);
  }
  using A = Awaiting;
  const std::vector<std::pair<int, Awaiting>> expected{{0, A::kAnyKey}, {1, A::kBoardKeys}, {1, A::kAnyKey},
                                                       {0, A::kAnyKey}, {1, A::kBoardKeys}, {1, A::kAnyKey}};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(player.boxPresses.empty());
  for (const GameStatus& s : player.statuses) {
    EXPECT_EQ(s.keyBoxes, s.board > 0) << "the boxes are shown with the board, never on the instructions";
  }
  EXPECT_EQ(drive.ReadFile("ragy"), table) << "no game reached the table";
}

// The figures of the graphics screen as the program's state tells them; what a poll waits for
// is the wait's own to say, never the state's.
TEST(GameStatusOf, FiguresByTheState) {
  struct Case {
    const char* what;
    float boardInHalf, handicapOn, litCount, sinceFlip;
    bool clipped;
    Awaiting awaiting;  // kBoardKeys: a board with its cursor
    int board;
  };
  const Case cases[] = {
      {"a turn of board 1", 0, 0, 0, 0, true, Awaiting::kBoardKeys, 1},
      {"board 2 with lamps lit", 1, 0, 81, 40, true, Awaiting::kBoardKeys, 2},
      {"board 1 won", 0, 0, 81, 12, true, Awaiting::kAnyKey, 1},
      {"board 3 won: 83 lit", 2, 0, 83, 12, true, Awaiting::kAnyKey, 3},
      {"the first half's congratulation", 3, 0, 85, 12, true, Awaiting::kAnyKey, 3},
      {"a turn of board 5", 1, 1, 30, 1, true, Awaiting::kBoardKeys, 5},
      {"board 5 won", 1, 1, 82, 2, true, Awaiting::kAnyKey, 5},
      {"a flip reached the target before the turn", 1, 1, 82, 0, true, Awaiting::kBoardKeys, 5},
      {"the second half's congratulation", 3, 1, 83, 1, true, Awaiting::kAnyKey, 6},
      {"the new-game question", 3, 1, 83, 1, false, Awaiting::kNewGame, 6},
  };
  for (const Case& c : cases) {
    State s;
    s.CursorX = 75;
    s.CursorY = 159;
    s.MoveCount = 57;
    s.BoardInHalf = c.boardInHalf;
    s.HandicapOn = c.handicapOn;
    s.LitCount = c.litCount;
    s.SwitchesSinceFlip = c.sinceFlip;
    const GameStatus status = GameStatusOf(s, c.clipped);
    EXPECT_EQ(status.awaiting, Awaiting::kNothing) << c.what;
    EXPECT_EQ(status.board, c.board) << c.what;
    EXPECT_EQ(status.keyBoxes, c.clipped) << c.what << ": the key boxes stay with the board's clip";
    EXPECT_EQ(status.moves, 57) << c.what;
    if (c.awaiting == Awaiting::kBoardKeys) {
      EXPECT_EQ(status.cursorColumn, 2) << c.what;
      EXPECT_EQ(status.cursorRow, 7) << c.what;
    }
  }
  const GameStatus fresh = GameStatusOf(State{}, false);
  EXPECT_EQ(fresh.board, 0) << "no board drawn yet";
  EXPECT_EQ(fresh.awaiting, Awaiting::kNothing);
}

}  // namespace
}  // namespace ragy::test
