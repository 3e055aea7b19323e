/*
 * Checks what happens once a game is over: where a result falls in the table of nine, how the rows
 * shift, what the screen shows, which keys are taken and what reaches the score file. The two
 * ranking tests call the table functions directly. Most of the others build a run from a move
 * count, put a score file on its temporary drive, queue keys and call Run, which gives back the
 * way the step ended as a short string such as "restart", "end 0" or "error File not found".
 * Assertions then read the screen, the program state and the bytes on the drive.
 */
#include "scores/end_of_game.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/host/control.h"
#include "platform/machine/code_page.h"
#include "scores/ranking.h"
#include "scores/score_format.h"
#include "support/bot.h"
#include "support/screen_text.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

namespace fs = std::filesystem;

// Rows count from 1, so the names come out as "row1", "row2" and so on, and a test can tell which
// row moved even where counts are equal. Nine counts leave row 10 as ScoreRows creates it.
ScoreRows WithCounts(std::initializer_list<float> counts) {
  ScoreRows rows;
  int r = 1;
  for (float c : counts) rows[r] = {"row" + std::to_string(r), c}, ++r;
  return rows;
}

TEST(Ranking, TheFirstRowWithAGreaterCountTakesTheResult) {
  struct Case {
    ScoreRows table;
    float moves;
    int row;
  };
  const ScoreRows usual = WithCounts({40, 45, 45, 50, 60, 60, 70, 80, 90});
  // A row of 0 means the result is not entered. With 45, rows 1 to 3 hold 40, 45 and 45, none of
  // them greater, so row 4 with its 50 is taken.
  const Case cases[] = {
      {usual, 45, 4},  // below the two earlier 45s
      {usual, 90, 0},  // equal to row 9: not entered
      {WithCounts({40, 45, 45, 50, 60, 60, 70, 80, 91}), 90, 9},
      {usual, 39, 1},
      {usual, 1e9f, 0},
      {WithCounts({50, 30, 20, 10, 60, 70, 80, 90, 99}), 40, 1},  // out of order: row 1 decides
      {WithCounts({0, 0, 0, 0, 0, 0, 0, 0, 0}), 0, 0},            // a count of 0 is never beaten
      {WithCounts({0, 100, 0, 0, 0, 0, 0, 0, 0}), 0, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(InsertionRow(c.table, c.moves), c.row) << "moves " << c.moves;
}

TEST(Ranking, EnteringMovesTheRowsBelowDownAndDropsTheOldNinthIntoRowTen) {
  ScoreRows rows = WithCounts({40, 45, 45, 50, 60, 60, 70, 80, 90});
  EnterResult(rows, 4, 45);
  // Row 5 on takes the name of the row above it before the shift, so "row4" stands twice: in row
  // 5, where it moved with its 50, and in row 4, where only the count has been replaced by 45.
  const ScoreRows expected = [] {
    ScoreRows e = WithCounts({40, 45, 45, 45, 50, 60, 60, 70, 80});
    for (int r = 5; r <= 9; ++r) e[r].name = "row" + std::to_string(r - 1);
    e[4].name = "row4";  // the name is set by the name entry
    e[10] = {"row9", 90};
    return e;
  }();
  EXPECT_EQ(rows, expected);
}

// The end of a game on a drive in a temporary folder, keys from a list; `observe` sees the
// screen at every poll of the keyboard. The run ends with status 3 when the keys run out.
struct EndOfGameRun {
  // The observer captures this, so a run must stay where it was built. It looks up observe at each
  // poll, which lets a test set that after construction; the check is needed because calling an
  // empty std::function throws.
  explicit EndOfGameRun(float moves, std::vector<std::string> startDir = {"basic"})
      : drive(dir.Path() / "drive", std::move(startDir)) {
    bot.playBoards = false;
    bot.offBoard.clear();
    bot.observer = [this](const Video& v) {
      if (observe) observe(v.graphics);
    };
    p.s.MoveCount = moves;
    // Both handlers leave by throwing, so a key press unwinds out of EndOfGame to RunStep, which
    // reports the outcome.
    FunctionKeyWatch& watch = io.Watch();
    watch.Register(WatchedKey::kF10, [] { throw RestartRequest{}; });
    watch.Register(WatchedKey::kF12, [] { throw EndRequest{0}; });
    watch.SetWatching(WatchedKey::kF10, true);
    watch.SetWatching(WatchedKey::kF12, true);
  }
  fs::path File() const { return dir.Path() / "drive" / "basic" / "ragy"; }
  void Keys(std::initializer_list<std::string> keys) { bot.offBoard.insert(bot.offBoard.end(), keys); }
  // Queues one key per byte. Accented text must go through CodePage first, or a letter of two
  // bytes in UTF-8 would arrive as two keys.
  void Type(const std::string& text) {
    for (char ch : text) bot.offBoard.push_back(std::string(1, ch));
  }
  // As PlayGame leaves the screen: graphics, 12 on 7, the board field clipping.
  std::string Run() {
    // The clip and colours are set on purpose: the tests expect EndOfGame to remove the clip and
    // choose its own background.
    io.EnterGraphicsMode();
    io.SetColours(12, 7);
    io.SetClip(56, 60, 262, 170, std::nullopt, std::nullopt);
    return RunStep(p, [](Program& q) { EndOfGame(q); });
  }

  // The order of these members matters: drive is built from the path of dir, io from bot and
  // drive, and p from io.
  TempDir dir;
  Drive drive;
  BotFrontEnd bot;
  Platform io{bot, drive};
  Program p{io, State{}};
  std::function<void(const GraphicsScreen&)> observe;
};

// Columns 8 to 31 of a row of the table: rank, ". ", name from column 13, count from column 25.
std::string TableRow(const GraphicsScreen& g, int row) { return TextAt(g, row, 8, 24); }

TEST(EndOfGame, AResultThatEntersTheTableIsNamedSavedAndShownAgain) {
  // The usual table holds 10, 20 and so on to 90, so 45 enters at row 5, where 50 is the first
  // greater count. Ica's 90 drops out and the saved file still has nine records.
  EndOfGameRun run(45);
  WriteBytes(run.File(), FormatScoreFile(UsualTable()));
  run.Type(CodePage("Kis Pál"));
  run.Keys({"\r"});
  std::vector<std::string> seen;
  run.observe = [&](const GraphicsScreen& g) {
    // Later polls would see a partly typed name or the next screen, so the checks run only once.
    if (!seen.empty()) return;  // the first poll: the name entry
    seen.push_back("first");
    EXPECT_EQ(g.Foreground(), 1);
    EXPECT_EQ(g.Background(), 3);
    EXPECT_FALSE(g.Clip());
    EXPECT_EQ(TextAt(g, 1, 1, 40), "         E r e d m é n y e k !          ");
    EXPECT_EQ(TextAt(g, 3, 1, 40), "       Nevek          Kapcsolások száma ");
    EXPECT_EQ(TableRow(g, 6), " 1 . Anna         10    ");
    EXPECT_EQ(TableRow(g, 14), " 9 . Ica          90    ");
    EXPECT_EQ(TextAt(g, 15, 1, 40), std::string(40, ' '));
    EXPECT_EQ(TextAt(g, 20, 1, 36), " 45  átkapcsolásra volt szükséged ! ");
    EXPECT_EQ(TextAt(g, 21, 1, 40), std::string(40, ' '));
    EXPECT_EQ(TextAt(g, 22, 1, 35), "Feliratkozhatsz a legjobbak közé ! ");
    EXPECT_EQ(TextAt(g, 23, 1, 11), " A neved?  ");
    EXPECT_EQ(g.CursorRow(), 23);
    EXPECT_EQ(g.CursorColumn(), 11);
  };
  EXPECT_EQ(run.Run(), "end 3");  // the keys ran out at the new-game question
  EXPECT_EQ(run.p.s.ScoreTable[5], (ScoreEntry{CodePage("Kis Pál"), 45}));
  EXPECT_EQ(ReadBytes(run.File()),
            "\"Anna\",\" 10\"\r\n\"Bela\",\" 20\"\r\n\"Cili\",\" 30\"\r\n\"Dani\",\" 40\"\r\n"
            "\"Kis P\xA0l\",\" 45\"\r\n"
            "\"Erzsi\",\" 50\"\r\n\"Feri\",\" 60\"\r\n\"Gizi\",\" 70\"\r\n\"Hugo\",\" 80\"\r\n");
  // The second table, and the question on row 16 without its line ended.
  const GraphicsScreen& g = run.io.Screen().graphics;
  EXPECT_EQ(TableRow(g, 10), " 5 . Kis Pál      45    ");
  EXPECT_EQ(TableRow(g, 14), " 9 . Hugo         80    ");
  EXPECT_EQ(TextAt(g, 20, 1, 40), std::string(40, ' '));
  EXPECT_EQ(TextAt(g, 16, 1, 15), "UJ JÁTÉK (I/N) ");
  EXPECT_EQ(g.CursorRow(), 16);
  EXPECT_EQ(g.CursorColumn(), 15);
}

TEST(EndOfGame, TheTableShowsEmptyLongAndOverlongNamesWhereTheCursorRulesPutThem) {
  EndOfGameRun run(0);
  // Run is not used here, so the test has to enter graphics mode itself before drawing.
  run.io.EnterGraphicsMode();
  run.p.s.ScoreTable = UsualTable();
  run.p.s.ScoreTable[1].name = "";
  run.p.s.ScoreTable[2].name = "ABCDEFGHIJKLMNOPQR";              // reaches column 25
  run.p.s.ScoreTable[3].name = "abcdefghijklmnopqrstuvwxyz0123";  // 30: does not fit after column 12
  ShowScoreTable(run.p);
  const GraphicsScreen& g = run.io.Screen().graphics;
  EXPECT_EQ(TableRow(g, 6), " 1 .              10    ");
  // The name fills columns 13 to 30, then " 20 " is written over columns 25 to 28. M to P are
  // lost, and Q and R remain after the count.
  EXPECT_EQ(TableRow(g, 7), " 2 . ABCDEFGHIJKL 20 QR ");
  // The count still lands on row 8 although the name went to the next row. On row 9, " 4 . Dani"
  // then covers columns 8 to 16 and " 40 " columns 25 to 28, leaving "23" from the end of the long
  // name.
  EXPECT_EQ(TableRow(g, 8), " 3 .              30    ");
  // The long name went to row 9 from column 1; table row 4 is written over it from column 8.
  EXPECT_EQ(TextAt(g, 9, 1, 40), "abcdefg 4 . Daniqrstuvwx 40 23          ");
  EXPECT_EQ(g.CursorRow(), 15);
  EXPECT_EQ(g.CursorColumn(), 1);
}

TEST(EndOfGame, AResultThatDoesNotEnterStillRewritesTheFileAndAsksNoName) {
  // 90 only equals the ninth row, so it is not entered. The unquoted file must come back in the
  // quoted form with the same entries.
  EndOfGameRun run(90);
  WriteBytes(run.File(), Fixture("unquoted.ragy"));
  int polls = 0;
  // No keys are queued, so the first poll ends the run. A name prompt would therefore be caught
  // here, as its screen lacks the question.
  run.observe = [&](const GraphicsScreen& g) {
    ++polls;
    EXPECT_EQ(TextAt(g, 16, 1, 14), "UJ JÁTÉK (I/N)");
    EXPECT_EQ(TableRow(g, 14), " 9 . Ica          90    ");
  };
  EXPECT_EQ(run.Run(), "end 3");
  EXPECT_EQ(polls, 1) << "the first wait is the question";
  EXPECT_EQ(ReadBytes(run.File()), FormatScoreFile(UsualTable()));
}

TEST(EndOfGame, TheQuestionTakesIOrNInEitherCaseAndIgnoresEveryOtherKey) {
  struct Case {
    std::vector<std::string> keys;
    const char* result;
  };
  // A count of 100 stays out of the table, so every key goes to the question. The key with a
  // leading zero byte is built from characters because a string literal would end at that byte.
  const Case cases[] = {
      {{"\r", " ", std::string{'\0', 0x48}, "x", "j", "n"}, "end 0"},
      {{"N"}, "end 0"},
      {{"y", "i"}, "restart"},
      {{"I"}, "restart"},
      {{"\x1b", "a"}, "end 3"},
  };
  for (const Case& c : cases) {
    EndOfGameRun run(100);
    WriteBytes(run.File(), FormatScoreFile(UsualTable()));
    run.bot.offBoard.assign(c.keys.begin(), c.keys.end());
    EXPECT_EQ(run.Run(), c.result) << c.keys.back();
    if (std::string(c.result) != "end 3") {
      EXPECT_EQ(run.io.Screen().mode, Video::Mode::kText) << "back to the mode of the start";
    }
  }
}

TEST(EndOfGame, F10DuringTheNameEntryRestartsAfterTheLineWithTheFileUntouched) {
  // 15 would enter at row 2, so the name is asked for. F10 arrives after "Ki", yet the "s" and
  // Enter are still taken before the restart, as the "Kis" left on the screen shows.
  EndOfGameRun run(15);
  const std::string before = Fixture("unquoted.ragy");
  WriteBytes(run.File(), before);
  run.Type("Ki");
  run.Keys({keys::kF10});
  run.Type("s");
  run.Keys({"\r"});
  EXPECT_EQ(run.Run(), "restart");
  EXPECT_EQ(TextAt(run.io.Screen().graphics, 23, 1, 14), " A neved? Kis ");
  EXPECT_EQ(ReadBytes(run.File()), before);
}

TEST(EndOfGame, FailuresOfTheFileSystemComeBeforeTheTableAndWriteNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> startDir;
    std::function<void(const fs::path& drive)> prepare;
    const char* result;
  };
  // In the second case the file exists, but the run starts at the root instead of in basic and
  // still fails. No case queues keys, so waiting for one would give "end 3" instead of the error.
  const Case cases[] = {
      {"no basic",
       {"basic"},
       [](const fs::path& d) { fs::create_directories(d / "other"); },
       "error Path not found"},
      {"start at the root",
       {},
       [](const fs::path& d) { WriteBytes(d / "basic" / "ragy", Fixture("unquoted.ragy")); },
       "error Path not found"},
      {"no ragy",
       {"basic"},
       [](const fs::path& d) { fs::create_directories(d / "basic"); },
       "error File not found"},
      {"ragy is a folder",
       {"basic"},
       [](const fs::path& d) { fs::create_directories(d / "basic" / "ragy"); },
       "error Path/File access error"},
      {"eight records",
       {"basic"},
       [](const fs::path& d) { WriteBytes(d / "basic" / "ragy", Fixture("eof_before_ninth.ragy")); },
       "error Input past end of file"},
  };
  for (const Case& c : cases) {
    EndOfGameRun run(15, c.startDir);
    const fs::path drive = run.dir.Path() / "drive";
    c.prepare(drive);
    // Records the path of each entry and the bytes of each file, with folders as empty text, so a
    // created, removed or altered file shows up as a difference.
    std::vector<std::pair<std::string, std::string>> before;
    for (const auto& e : fs::recursive_directory_iterator(drive)) {
      before.emplace_back(e.path().string(), e.is_regular_file() ? ReadBytes(e.path()) : "");
    }
    EXPECT_EQ(run.Run(), c.result) << c.name;
    std::vector<std::pair<std::string, std::string>> after;
    for (const auto& e : fs::recursive_directory_iterator(drive)) {
      after.emplace_back(e.path().string(), e.is_regular_file() ? ReadBytes(e.path()) : "");
    }
    EXPECT_EQ(after, before) << c.name;
    const GraphicsScreen& g = run.io.Screen().graphics;
    EXPECT_FALSE(g.Clip()) << c.name;
    EXPECT_EQ(g.Background(), 7) << c.name << ": the light grey screen, no table";
    EXPECT_EQ(TextAt(g, 1, 1, 40), std::string(40, ' ')) << c.name;
  }
}

}  // namespace
}  // namespace ragy::test
