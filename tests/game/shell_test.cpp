/*
 * Runs the program from start to end on typed keys and checks that F10 begins it afresh, that F12
 * ends it with status 0, and what the status line shows meanwhile. A Session types a list of keys
 * through the bot and keeps a Poll for each look at the keyboard, taken before that poll's key
 * acts; the tests then compare the polls in order. The tests of pending keys and of the status
 * line replay a script instead, where one line can hold several keys.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless_front_end.h"
#include "platform/host/drive.h"
#include "platform/machine/keyboard.h"
#include "platform/shared/script.h"
#include "scores/first_table.h"
#include "shell/start_program.h"
#include "support/bot_run.h"
#include "support/screen_text.h"
#include "switch_sequences.h"

namespace ragy::test {
namespace {

// What one poll of the keyboard saw.
struct Poll {
  bool text = false;          // the text screen was in force
  bool instructions = false;  // the instructions were on it
  float moves = 0, lit = 0, board = 0;
  int start = 0;  // which start of the program
  bool allOff = true;
  float cursorX = 0, cursorY = 0;
  std::uint32_t random = 0;
};

// All the work is done in the constructor: when it returns, the run is over and only the record is
// left to check. The observer holds this, so a Session must stay where it was made while the bot
// can call it.
struct Session {
  BotRun run;
  std::vector<Poll> polls;
  int status = -1;

  explicit Session(std::vector<std::string> keys) {
    run.bot.playBoards = false;
    run.bot.offBoard.assign(keys.begin(), keys.end());
    run.bot.observer = [this](const Video& v) {
      // Looked up at each poll and not kept, because F10 puts a new program in the place of the
      // old one.
      const State& s = run.program->s;
      Poll p;
      p.text = v.mode == Video::Mode::kText;
      // The title has 25 blanks before its R, so an R in column 26 of row 2 stands for the
      // instructions.
      p.instructions = p.text && v.text.At(2, 26) == 'R';
      p.moves = s.MoveCount, p.lit = s.LitCount, p.board = s.BoardNumber();
      p.start = run.starts;
      for (const auto& column : s.LampGrid) {
        for (float lamp : column) p.allOff = p.allOff && lamp == 0;
      }
      p.cursorX = s.CursorX, p.cursorY = s.CursorY;
      p.random = s.Random.state;
      polls.push_back(p);
    };
    status = run.Run();
  }
};

// Makes the switchings in order on a fresh board, whose cursor starts on (1, 1). Each walk begins
// where the last one ended: for kTo80 from (1, 1) to (8, 5), then from (8, 5) to (8, 4). A cursor
// moved beforehand would shift them all.
std::vector<std::string> Keys(const Cells& cells) {
  std::vector<std::string> keys;
  std::pair<int, int> from{1, 1};
  for (const auto& [c, r] : cells) {
    for (const std::string& name : KeysToSwitch(from.first, from.second, c, r))
      keys.push_back(*KeyOfName(name));
    from = {c, r};
  }
  return keys;
}

// Two keys give two polls. Had F10 counted as the key that leaves the instructions, the second
// poll would show a board, still in start 1.
TEST(Shell, F10OnTheInstructionsShowsThemAgainAndIsNotTheirKey) {
  Session r({keys::kF10, keys::kF12});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.polls.size(), 2u);
  EXPECT_TRUE(r.polls[0].instructions);
  EXPECT_TRUE(r.polls[1].instructions);
  EXPECT_EQ(r.polls[1].start, 2);
}

TEST(Shell, F10DuringABoardStartsAFreshProgram) {
  // Poll i sees the effect of keys 0 to i - 1: poll 6 follows both switchings, poll 7 the restart,
  // and poll 8 the space that leaves the new instructions.
  std::vector<std::string> keys = {" ", keys::kRight, keys::kDown, " ",       keys::kRight,
                                   " ", keys::kF10,   " ",         keys::kF12};
  Session r(keys);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.polls.size(), 9u);
  const Poll& before = r.polls[6];  // after two switchings
  EXPECT_EQ(before.moves, 2);
  EXPECT_FALSE(before.allOff);
  const Poll& restarted = r.polls[7];
  EXPECT_TRUE(restarted.instructions);
  EXPECT_EQ(restarted.start, 2);
  const Poll& board = r.polls[8];
  EXPECT_FALSE(board.text);
  EXPECT_EQ(board.moves, 0);
  EXPECT_EQ(board.lit, 0);
  EXPECT_EQ(board.board, 1);
  EXPECT_TRUE(board.allOff);
  // The position of (1, 1). The old board's cursor had gone two columns right and one row down, so
  // a cursor carried over would show here.
  EXPECT_EQ(board.cursorX, 59);
  EXPECT_EQ(board.cursorY, 63);
  EXPECT_EQ(r.polls[7].random, RandomGenerator::kStart);
  // The counter fields of the fresh board are empty again.
  EXPECT_EQ(TextAt(r.run.io.Screen().graphics, 18, 2, 4), "    ");
  EXPECT_EQ(TextAt(r.run.io.Screen().graphics, 21, 2, 4), "    ");
}

TEST(Shell, F10InTheWaitAfterAWonBoardRestartsInsteadOfEndingTheWait) {
  Cells cells = kTo80;
  cells.push_back(kTo81);
  std::vector<std::string> keys = {" "};
  for (const std::string& k : Keys(cells)) keys.push_back(k);
  keys.push_back(keys::kF10);
  keys.push_back(keys::kF12);
  Session r(keys);
  EXPECT_EQ(r.status, 0);
  ASSERT_GE(r.polls.size(), 2u);
  // The poll that hands over F10. If F10 only ended the wait, the poll after it would still belong
  // to start 1.
  const Poll& wait = r.polls[r.polls.size() - 2];
  EXPECT_EQ(wait.lit, 81);
  EXPECT_EQ(wait.start, 1);
  EXPECT_TRUE(r.polls.back().instructions);
  EXPECT_EQ(r.polls.back().start, 2);
}

TEST(Shell, F12EndsWithStatusZeroAtEveryMoment) {
  Cells cells = kTo80;
  cells.push_back(kTo81);
  std::vector<std::string> wonBoard = {" "};
  for (const std::string& k : Keys(cells)) wonBoard.push_back(k);
  const std::vector<std::vector<std::string>> moments = {
      {},                   // the instructions
      {" "},                // a board
      {" ", keys::kRight},  // a board, after a move
      wonBoard,             // the wait after a won board
  };
  for (const auto& prefix : moments) {
    std::vector<std::string> keys = prefix;
    keys.push_back(keys::kF12);
    Session r(keys);
    EXPECT_EQ(r.status, 0) << prefix.size();
    EXPECT_TRUE(r.run.io.Screen().mode == Video::Mode::kText) << "the display is back in its start mode";
  }
}

TEST(Shell, WhenF10AndF12ArePendingTogetherF12Wins) {
  Scripted sc("key space\nkey f10 f12\n");
  EXPECT_EQ(sc.Run(), 0);  // a restart would wait on the instructions with the script run out
}

TEST(Shell, KeysTypedAheadSurviveARestart) {
  // The restart comes first, then the space ends the new instructions at once.
  Scripted sc("key f10 space\nsnapshot after\n");
  // Status 3 means that the script ran out while the program still waited for a key, here on the
  // board that the kept space opened.
  EXPECT_EQ(sc.Run(), 3);
  EXPECT_TRUE(sc.video().mode == Video::Mode::kGraphics);
  EXPECT_EQ(TextAt(sc.video().graphics, 14, 1, 4), "min:");
  std::ifstream snapshot(sc.SnapshotDir() / "after.txt");
  std::string first;
  std::getline(snapshot, first);
  EXPECT_EQ(first, "mode graphics");
}

// Plays a script and writes down each status line the platform gives, once per change.
class StatusWatcher : public FrontEnd {
 public:
  explicit StatusWatcher(Script script) : script_(std::move(script), {}) {}
  void Pump(Keyboard& keyboard, const Video& video) override { script_.Pump(keyboard, video); }
  std::int32_t TimeOfDay() override { return script_.TimeOfDay(); }
  void ShowStatus(const GameStatus& status) override {
    // Compared with the last entry only, so a pair can come again later, as (0, 0) and (1, 0) do
    // after the restart.
    if (shown.empty() || shown.back().first != status.board || shown.back().second != status.moves)
      shown.emplace_back(status.board, status.moves);
  }
  std::vector<std::pair<int, int>> shown;  // (board, moves)

 private:
  HeadlessFrontEnd script_;
};

TEST(Shell, TheStatusLineShowsTheBoardFromItsDrawingOnAndTheSwitchingsOfTheRun) {
  std::string error;
  auto script =
      ParseScript("key space\nkey right space\nkey down space\nkey f10\nkey space\nkey f12\n", "s", error);
  ASSERT_TRUE(script) << error;
  TempDir dir;
  // The drive lies inside dir, which is declared first and so outlives it.
  Drive drive(dir.Path() / "drive", {"basic"});
  drive.CreateIfMissing(ScoreDriveSeed());
  StatusWatcher watcher(std::move(*script));
  Platform io(watcher, drive);
  EXPECT_EQ(RunProgram(io), 0);
  // The instructions show no board; F10 starts a fresh program, its instructions again none.
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {0, 0}, {1, 0}};
  EXPECT_EQ(watcher.shown, expected);
}

}  // namespace
}  // namespace ragy::test
