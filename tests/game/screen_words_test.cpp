// What a front end that tells the game in words reads from the status of every poll: the
// characters on the text cells of both screens and the board's lamps, checked against the
// pixels that a seeing player gets, through a whole game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/machine/board_layout.h"
#include "platform/machine/code_page.h"
#include "platform/machine/screen_text.h"
#include "shell/game_status_of.h"
#include "support/bot_run.h"
#include "support/screen_text.h"

namespace ragy::test {
namespace {

std::string Cells(const GraphicsScreen& g, int row, int column, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) out += EncodeUtf8(CodePageToUnicode(g.CellAt(row, c)));
  return out;
}

TEST(GraphicsScreenCells, KeepWhatWasWrittenUntilAClearOrAFillCoversTheCell) {
  GraphicsScreen g;
  g.Reset();
  g.Locate(3, 2);
  g.Write(CodePage("Lámpák"));
  g.Locate(25, 39);
  g.Write("xy");  // fills the last row: the cursor goes on below it, and the screen scrolls up
  g.Write("z");
  EXPECT_EQ(Cells(g, 2, 2, 6), "Lámpák") << "scrolled up one row";
  EXPECT_EQ(Cells(g, 24, 39, 2), "xy");
  EXPECT_EQ(Cells(g, 25, 1, 2), "z ");

  // The board's field covers the cells wholly inside it (x 56..262, y 60..170): columns 8 to
  // 32, rows 9 to 21. A cell that it covers only in part keeps its character.
  g.Reset();
  for (int row = 8; row <= 22; ++row) {
    g.Locate(row, 1);
    g.Write(std::string(40, '#'));
  }
  g.SetClip({56, 60, 262, 170}, std::nullopt, 5);
  g.Line(56, 100, 262, 100, 6);
  EXPECT_EQ(Cells(g, 12, 1, 40), std::string(40, '#')) << "lines and outlines leave the text";
  g.Clear();
  const std::string part = std::string(7, '#') + std::string(25, ' ') + std::string(8, '#');
  for (int row = 9; row <= 21; ++row) EXPECT_EQ(Cells(g, row, 1, 40), part) << row;
  EXPECT_EQ(Cells(g, 8, 1, 40), std::string(40, '#')) << "row 8 reaches y 63 only";
  EXPECT_EQ(Cells(g, 22, 1, 40), std::string(40, '#')) << "row 22 ends below the field";

  // A clip rectangle set with a fill colour blanks what it fills; without, nothing.
  g.SetClip({16, 0, 31, 15}, 11, std::nullopt);
  EXPECT_EQ(Cells(g, 8, 1, 5), "#####");
  g.Locate(1, 1);
  g.Write("abcde");
  g.SetClip({8, 0, 31, 7}, 11, 9);
  EXPECT_EQ(Cells(g, 1, 1, 5), "a   e");
  g.RemoveClip();
  g.Clear();
  EXPECT_EQ(Cells(g, 22, 1, 3), "   ") << "a clear without a clip blanks every cell";
}

TEST(ScreenText, ShownLinesAreTheScreenInForceRowByRow) {
  Video video;
  video.text.Locate(1, 1);
  video.text.Write(CodePage("Ragyinta  "));
  video.text.Locate(3, 78);
  video.text.Write("ab");
  video.graphics.Reset();
  video.graphics.Locate(9, 34);
  video.graphics.Write(CodePage("Fel:↑"));
  const std::string text = ShownLines(ScreenTextOf(video));
  EXPECT_EQ(text.substr(0, text.find("\n\n")), "Ragyinta") << "the blanks at the row's end are left out";
  EXPECT_NE(text.find("\n" + std::string(77, ' ') + "ab\n"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), TextScreen::kRows - 1);

  video.mode = Video::Mode::kGraphics;
  const std::string graphics = ShownLines(ScreenTextOf(video));
  EXPECT_EQ(std::count(graphics.begin(), graphics.end(), '\n'), GraphicsScreen::kRows - 1);
  EXPECT_NE(graphics.find("\n" + std::string(33, ' ') + "Fel:↑\n"), std::string::npos) << graphics;
}

TEST(GameStatusOf, TheLampsWhileTheFieldShowsThem) {
  State s;
  s.CursorX = 75;
  s.CursorY = 159;
  s.LampGrid[1][1] = 1;
  s.LampGrid[13][7] = 1;
  s.LampGrid[2][1] = 1;
  s.LitCount = 3;
  s.BoardInHalf = 1;
  GameStatus status = GameStatusOf(s, true);
  EXPECT_TRUE(status.boardScreen && status.lampsShown);
  EXPECT_TRUE(status.lamps[0] && status.lamps[1] && status.lamps[kBoardColumns * kBoardRows - 1]);
  EXPECT_EQ(std::count(status.lamps.begin(), status.lamps.end(), true), 3);
  EXPECT_EQ(status.lit, 3);
  EXPECT_EQ(status.target, 82);
  s.BoardInHalf = 3;  // the half's congratulation: the field has been cleared
  status = GameStatusOf(s, true);
  EXPECT_TRUE(status.boardScreen);
  EXPECT_FALSE(status.lampsShown);
  s.HandicapOn = 1;  // the table, after the last half
  status = GameStatusOf(s, false);
  EXPECT_FALSE(status.boardScreen || status.lampsShown);
  EXPECT_FALSE(GameStatusOf(State{}, false).boardScreen) << "no board drawn yet";
}

// Keeps the status of every poll and how the screen looked then, and plays as the bot does.
class Observer : public FrontEnd {
 public:
  explicit Observer(BotFrontEnd& bot) : bot_(bot) {}
  void ShowStatus(const GameStatus& status) override { status_ = status; }
  std::int32_t TimeOfDay() override { return bot_.TimeOfDay(); }
  void Pump(Keyboard& keyboard, const Video& video) override {
    Look(video);
    bot_.Pump(keyboard, video);
  }

  std::vector<std::string> lines;  // every line the status showed, once
  int boardPolls = 0;
  int wrongLamps = 0;
  int wrongCells = 0;

 private:
  void Look(const Video& video) {
    std::string all = ShownLines(status_.screen);
    for (std::size_t at = 0; at <= all.size();) {
      const std::size_t end = std::min(all.find('\n', at), all.size());
      const std::string line = all.substr(at, end - at);
      if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
      at = end + 1;
    }
    EXPECT_EQ(status_.screen.graphics, video.mode == Video::Mode::kGraphics);
    if (!status_.screen.graphics) return;
    // Every cell that no part of the board covers says what its pixels show.
    for (int row = 1; row <= GraphicsScreen::kRows; ++row) {
      for (int column = 1; column <= GraphicsScreen::kColumns; ++column) {
        if (status_.boardScreen && (row <= 3 || (row >= 7 && row <= 22 && column >= 7 && column <= 33))) continue;
        const std::uint8_t byte = status_.screen.cells[(row - 1) * GraphicsScreen::kColumns + column - 1];
        if (TextAt(video.graphics, row, column, 1) != EncodeUtf8(CodePageToUnicode(byte))) ++wrongCells;
      }
    }
    bool lit[kBoardColumns + 1][kBoardRows + 1] = {};
    int column = 0, row = 0;
    if (!status_.lampsShown) return;
    ++boardPolls;
    EXPECT_TRUE(BotFrontEnd::ReadBoard(video, lit, column, row));
    EXPECT_EQ(column, status_.cursorColumn);
    EXPECT_EQ(row, status_.cursorRow);
    int count = 0;
    for (int c = 1; c <= kBoardColumns; ++c) {
      for (int r = 1; r <= kBoardRows; ++r) {
        const bool shown = status_.lamps[(r - 1) * kBoardColumns + c - 1];
        // The cell under the cursor shows the cursor. In the second half a flip under the
        // cursor leaves a smudge that can fool the look (NOT-BUGS.md), so only the first is seen.
        if (status_.board <= 3 && shown != lit[c][r] && !(c == column && r == row)) ++wrongLamps;
        count += shown;
      }
    }
    EXPECT_EQ(count, status_.lit);
  }

  BotFrontEnd& bot_;
  GameStatus status_;
};

TEST(ScreenWords, AWholeGameReadsAsTheScreenShowsIt) {
  BotRun run;
  run.bot.clock = 3 * 360000 + 1234;
  run.bot.offBoard = {" ", " ", " ", " ", " ", " ", " "};
  for (char ch : CodePage("Ákos")) run.bot.offBoard.push_back(std::string(1, ch));
  run.bot.offBoard.push_back("\r");
  run.bot.offBoard.push_back("n");
  Observer observer(run.bot);
  Platform io(observer, run.drive);
  run.bot.state = [&run]() -> const State* { return run.program ? &run.program->s : nullptr; };
  run.drive.CreateIfMissing(ScoreDriveSeed());
  ASSERT_EQ(RunProgram(io, [&run](Program& p) { run.program = &p; }), 0);

  EXPECT_GT(observer.boardPolls, 100);
  EXPECT_EQ(observer.wrongLamps, 0);
  EXPECT_EQ(observer.wrongCells, 0);
  const auto has = [&](const std::string& line) {
    return std::find(observer.lines.begin(), observer.lines.end(), line) != observer.lines.end();
  };
  const auto starts = [&](const std::string& text) {
    return std::any_of(observer.lines.begin(), observer.lines.end(),
                       [&](const std::string& line) { return line.starts_with(text); });
  };
  EXPECT_TRUE(starts("                         R a g y i n t a")) << "the instructions";
  EXPECT_TRUE(starts("min: 81 ") && starts("min: 82 ") && starts("min: 83 ")) << "the target on the panel";
  EXPECT_TRUE(has("Lámpák                           Fel:↑")) << "the panel and the keys beside the field";
  EXPECT_TRUE(has("         Ez sikerült !")) << "a board won";
  EXPECT_TRUE(has("Gratulálok !")) << "a half won";
  EXPECT_TRUE(has("         E r e d m é n y e k !")) << "the table";
  EXPECT_TRUE(has(" A neved?")) << "the name entry";
  EXPECT_TRUE(starts("        6 . Ákos         ")) << "the player's row in the table";
  EXPECT_TRUE(has("UJ JÁTÉK (I/N)")) << "the new-game question";
}

}  // namespace
}  // namespace ragy::test
