#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/machine/code_page.h"
#include "platform/shared/script.h"
#include "scores/first_table.h"
#include "scores/score_format.h"
#include "screen/board_screen.h"
#include "shell/start_program.h"
#include "support/bot.h"
#include "support/screen_text.h"
#include "support/scripted.h"
#include "support/won_game.h"

namespace ragy::test {
namespace {

namespace fs = std::filesystem;

// Six boards won by the bot; its keys as a script.
const WonGame& SixBoardsWon() {
  static const WonGame game = PlayWonGame();
  EXPECT_EQ(game.status, 3);
  return game;
}

TEST(WholeGame, AScriptThatWinsSixBoardsEntersTheNameAndLeavesTheFileInTheGamesLayout) {
  const WonGame& game = SixBoardsWon();
  ASSERT_GT(game.moves, 54);
  ASSERT_LT(game.moves, 100000);
  Scripted run(game.script + "type Kis Pál\nkey enter\nsnapshot table\nkey n\n");
  const std::string before =
      "\"Egy\",\" 10\"\r\n\"Kett\x93\",\" 20\"\r\n\"H\xA0rom\",\" 30\"\r\n\"N\x82gy\",\" 100000\"\r\n"
      "\"\x99t\",\" 100001\"\r\n\"Hat\",\" 100002\"\r\n\"H\x82t\",\" 100003\"\r\n\"Nyolc\",\" 100004\"\r\n"
      "\"Kilenc\",\" 100005\"\r\n";
  WriteBytes(run.DriveRoot() / "basic" / "ragy", before);
  EXPECT_EQ(run.Run(), 0);
  EXPECT_EQ(ReadBytes(run.DriveRoot() / "basic" / "ragy"),
            "\"Egy\",\" 10\"\r\n\"Kett\x93\",\" 20\"\r\n\"H\xA0rom\",\" 30\"\r\n"
            "\"Kis P\xA0l\",\"" +
                CountText(game.moves) +
                "\"\r\n"
                "\"N\x82gy\",\" 100000\"\r\n\"\x99t\",\" 100001\"\r\n\"Hat\",\" 100002\"\r\n\"H\x82t\",\" "
                "100003\"\r\n"
                "\"Nyolc\",\" 100004\"\r\n");
  // The snapshot shows the second table, the new row 4 with the game's count.
  const std::string snapshot = ReadBytes(run.SnapshotDir() / "table.txt");
  EXPECT_EQ(snapshot.substr(0, snapshot.find("pixels")),
            "mode graphics\nforeground 1\nbackground 3\ncursor 16 15\nclip none\n");
}

// Without \basic the end of game fails before it clears the screen, so the report shows what
// the second half left: "Gratulálok !" and a board field cleared to the background. The
// report's two lines scroll the screen up one row of 8 pixels.
TEST(WholeGame, AMissingScoreDirectoryShowsTheReportOverTheHalfsClearedField) {
  Scripted run(SixBoardsWon().script + "key space\n", {});
  fs::create_directories(run.DriveRoot());
  testing::internal::CaptureStderr();
  EXPECT_EQ(run.Run(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ragyinta: Path not found\n");
  const GraphicsScreen& g = run.video().graphics;
  EXPECT_EQ(TextAt(g, 23, 1, 12), "Gratulálok !");
  EXPECT_EQ(TextAt(g, 24, 1, 15), "Path not found ");
  int lit = 0;
  for (int y = kBoardField.y1 - 8; y <= kBoardField.y2 - 8; ++y) {
    for (int x = kBoardField.x1; x <= kBoardField.x2; ++x) lit += g.At(x, y) != 0;
  }
  EXPECT_EQ(lit, 0) << "pixels of the last board left in the field";
}

// The error report ends the run: the texts on the light grey screen, status 1 after a key.
TEST(WholeGame, AMissingScoreFileEndsTheRunWithTheErrorReport) {
  Scripted run(SixBoardsWon().script + "key space\n");
  // Something of the player's own in \basic, so the folder is not taken for a set-up that failed.
  WriteBytes(run.DriveRoot() / "basic" / "notes", "x");
  testing::internal::CaptureStderr();
  EXPECT_EQ(run.Run(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ragyinta: File not found\n");
  const GraphicsScreen& g = run.video().graphics;
  EXPECT_EQ(g.Background(), 7);
  EXPECT_EQ(TextAt(g, 1, 1, 40), std::string(40, ' '));
  EXPECT_EQ(TextAt(g, 2, 1, 15), "File not found ");
  EXPECT_EQ(TextAt(g, 3, 1, 32), "Hit any key to return to system ");
  EXPECT_FALSE(fs::exists(run.DriveRoot() / "basic" / "ragy"));
}

}  // namespace
}  // namespace ragy::test
