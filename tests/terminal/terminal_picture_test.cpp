// The screen as the terminal draws it in characters: the lamps, the cursor, the words beside
// the board, the notice.
#include "platform/terminal/terminal_picture.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless_front_end.h"
#include "platform/host/drive.h"
#include "platform/machine/board_layout.h"
#include "platform/machine/code_page.h"
#include "platform/machine/platform.h"
#include "platform/shared/script.h"
#include "scores/first_table.h"
#include "shell/start_program.h"
#include "support/scripted.h"

namespace ragy {
namespace {

// The board's row as the terminal shows it: the run of 13 characters where the field lies.
std::string BoardRow(const TerminalPicture& picture, int row) {
  const LampGrid grid = LampGridPlace();
  std::string text;
  for (int column = 0; column < kBoardColumns; ++column) {
    text += EncodeUtf8(picture.rows[grid.top + row - 1][grid.left + column]);
  }
  return text;
}

GameStatus BoardTurn() {
  GameStatus status;
  status.board = 4;
  status.moves = 57;
  status.awaiting = Awaiting::kBoardKeys;
  status.cursorColumn = kBoardColumns;
  status.cursorRow = kBoardRows;
  status.keyBoxes = true;
  status.boardScreen = true;
  status.lampsShown = true;
  status.screen.graphics = true;
  status.target = 81;
  return status;
}

TEST(TerminalPicture, DrawsEachLampAsOneCharacterRowByRow) {
  GameStatus status = BoardTurn();
  // A pattern that tells rows and columns apart: the corners, the first row's second lamp and
  // the middle.
  for (const auto& [column, row] : {std::pair{1, 1}, {2, 1}, {13, 1}, {1, 7}, {13, 7}, {7, 4}}) {
    status.lamps[(row - 1) * kBoardColumns + column - 1] = true;
    ++status.lit;
  }
  const TerminalPicture picture = ComposeTerminal(status, 1, 1, "", "", 80, 25);
  const char* rows[kBoardRows] = {"OO..........O", ".............", ".............", "......O......",
                                  ".............", ".............", "O...........O"};
  for (int row = 1; row <= kBoardRows; ++row) EXPECT_EQ(BoardRow(picture, row), rows[row - 1]) << row;
  const LampGrid grid = LampGridPlace();
  EXPECT_EQ(picture.inks[grid.top][grid.left], TerminalPicture::Ink::kLit);
  EXPECT_EQ(picture.inks[grid.top][grid.left + 2], TerminalPicture::Ink::kUnlit);
  // The terminal's cursor on the game's cursor, the last lamp.
  EXPECT_EQ(picture.cursorRow, grid.top + kBoardRows - 1);
  EXPECT_EQ(picture.cursorColumn, grid.left + kBoardColumns - 1);
  // The grid stands inside the field of the graphics screen's cells.
  EXPECT_GE(grid.left * 8, kBoardField.x1);
  EXPECT_LE((grid.left + kBoardColumns) * 8, kBoardField.x2 + 1);
  EXPECT_GE(grid.top * 8, kBoardField.y1 - 7);
  EXPECT_LE((grid.top + kBoardRows) * 8, kBoardField.y2 + 1);
}

TEST(TerminalPicture, SaysTheFiguresAndTheKeysInWords) {
  GameStatus status = BoardTurn();
  status.lit = 40;
  const TerminalPicture picture =
      ComposeTerminal(status, 1, 1, "Switched row 2, column 3: lit 40.\nKapcsolva.", "", 80, 25);
  std::string all;
  for (int row = 0; row < 25; ++row) all += picture.Line(row) + "\n";
  for (const char* words :
       {"Board 4/6, switchings 57", "T\u00e1bla 4/6, kapcsol\u00e1s 57", "Lit 40, to light 81", "Felad:F10",
        "Kil\u00e9p:F12", "Switched row 2, column 3: lit 40.", "Kapcsolva."}) {
    EXPECT_NE(all.find(words), std::string::npos) << words << " in\n" << all;
  }
  // Off the board's turn the cursor is the screen's text cursor.
  status.awaiting = Awaiting::kAnyKey;
  const TerminalPicture waiting = ComposeTerminal(status, 22, 5, "", "", 80, 25);
  EXPECT_EQ(waiting.cursorRow, 21);
  EXPECT_EQ(waiting.cursorColumn, 4);
}

TEST(TerminalPicture, TextScreenAsTextAndTheNoticeOnItsOwnLines) {
  GameStatus status;
  const std::string hello = CodePage("Szia, ő!");
  std::copy(hello.begin(), hello.end(), status.screen.text.begin() + 80 * 2 + 10);
  status.screen.text[80 * 24 + 79] = 'x';
  const TerminalPicture tall = ComposeTerminal(status, 3, 18, "", "Saved.\nMentve.", 80, 27);
  EXPECT_EQ(tall.Line(2), "          Szia, \u0151!");
  EXPECT_EQ(tall.Line(24), std::string(79, ' ') + "x");  // the screen's last row whole
  EXPECT_EQ(tall.Line(25), "Saved.");
  EXPECT_EQ(tall.Line(26), "Mentve.");
  EXPECT_EQ(tall.inks[25][0], TerminalPicture::Ink::kNotice);
  EXPECT_EQ(tall.cursorRow, 2);
  EXPECT_EQ(tall.cursorColumn, 17);
  // A terminal of 25 rows shows the notice over the screen's last two.
  const TerminalPicture low = ComposeTerminal(status, 3, 18, "", "Saved.\nMentve.", 80, 25);
  EXPECT_EQ(low.Line(23), "Saved.");
  EXPECT_EQ(low.Line(24), "Mentve.");
  EXPECT_EQ(TooSmallTerminal(60, 20).Line(0), "The terminal is 60x20; the game needs 80x25.");
  // A long notice broken at blanks: all its words shown.
  const std::string english =
      "/home/player/recordings/a-long-name.txt: the recording is lost (No such file "
      "or directory); the game goes on";
  const TerminalPicture wrapped = ComposeTerminal(status, 3, 18, "", english + "\nR\u00f6vid.", 80, 28);
  EXPECT_EQ(wrapped.Line(25),
            "/home/player/recordings/a-long-name.txt: the recording is lost (No such file or");
  EXPECT_EQ(wrapped.Line(26), "directory); the game goes on");
  EXPECT_EQ(wrapped.Line(27), "R\u00f6vid.");
}

TEST(PlainCharacter, TheNearestAsciiWhereTheTerminalLacksACharacter) {
  const std::pair<char32_t, char32_t> cases[] = {
      {U'a', U'a'},      {U'~', U'~'},      {U'\u00e1', U'a'}, {U'\u0151', U'o'}, {U'\u0170', U'U'},
      {U'\u00c9', U'E'}, {U'\u2191', U'^'}, {U'\u2193', U'v'}, {U'\u2500', U'-'}, {U'\u2551', U'|'},
      {U'\u250c', U'+'}, {U'\u2592', U'#'}, {U'\u263a', U'?'}, {U'\u00a0', U'?'},
  };
  for (const auto& [ch, plain] : cases) EXPECT_EQ(PlainCharacter(ch), plain) << static_cast<int>(ch);
}

// What a front end hears: the last status given before a poll.
class Watching : public FrontEnd {
 public:
  Watching(Script script, std::filesystem::path snapshots)
      : inner_(std::move(script), std::move(snapshots)) {}
  void Pump(Keyboard& keyboard, const Video& video) override { inner_.Pump(keyboard, video); }
  std::int32_t TimeOfDay() override { return inner_.TimeOfDay(); }
  void ShowStatus(const GameStatus& status) override { last = status; }
  GameStatus last;

 private:
  HeadlessFrontEnd inner_;
};

// The game itself, played to its first switching: the block it lit is drawn lit.
TEST(TerminalPicture, DrawsTheGamesOwnBoard) {
  test::TempDir dir;
  std::string error;
  auto script = ParseScript("key space\nkey right\nkey space\n", "switch", error);
  ASSERT_TRUE(script) << error;
  Watching watching(std::move(*script), dir.Path());
  Drive drive(dir.Path() / "drive", {"basic"});
  drive.CreateIfMissing(ScoreDriveSeed(), [] { return false; });
  Platform platform(watching, drive);
  EXPECT_EQ(RunProgram(platform), 3);  // out of keys on the board
  const TerminalPicture picture = ComposeTerminal(watching.last, 1, 1, "", "", 80, 25);
  EXPECT_EQ(BoardRow(picture, 1), "OOO..........");
  EXPECT_EQ(BoardRow(picture, 2), "OOO..........");
  EXPECT_EQ(BoardRow(picture, 3), ".............");
  const LampGrid grid = LampGridPlace();
  EXPECT_EQ(picture.cursorRow, grid.top);
  EXPECT_EQ(picture.cursorColumn, grid.left + 1);
}

}  // namespace
}  // namespace ragy
