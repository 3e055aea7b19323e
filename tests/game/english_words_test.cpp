// The English of what the screens show: every text that a whole game, its name entry and the
// error reports bring to the screen is in the table, and the table holds nothing else.
#include "platform/shared/english_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/host/file_rewrite.h"
#include "platform/machine/code_page.h"
#include "platform/machine/screen_text.h"
#include "scores/score_file.h"
#include "support/bot_run.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

// Reads every poll's screen in English while the bot plays.
class EnglishReader : public FrontEnd {
 public:
  explicit EnglishReader(BotFrontEnd& bot) : bot_(bot) {}
  void ShowStatus(const GameStatus& status) override { status_ = status; }
  std::int32_t TimeOfDay() override { return bot_.TimeOfDay(); }
  // The screen is read before the bot gets its turn, so each poll records the screen that the bot
  // then answers. Passing the call on is what keeps the game going, since the keys come from the
  // bot.
  void Pump(Keyboard& keyboard, const Video& video) override {
    Read(ScreenTextOf(video), status_.boardScreen);
    bot_.Pump(keyboard, video);
  }
  // Results add up over all calls, from the polls of a game and from direct calls alike. The found
  // set keeps views, so the table's texts must outlive this reader. The unknown pieces are copied,
  // because the reading that holds them ends with this call.
  void Read(const ScreenText& screen, bool boardScreen) {
    const EnglishReading reading = ReadInEnglish(screen, boardScreen);
    for (const FoundWords& words : reading.found) found.insert(words.words->shown);
    unknown.insert(reading.unknown.begin(), reading.unknown.end());
  }

  std::set<std::string_view> found;
  std::set<std::string> unknown;

 private:
  BotFrontEnd& bot_;
  GameStatus status_;
};

// Converting to the code page first gives one key per letter: "Ákos" is five bytes in UTF-8 but
// makes four keys.
std::vector<std::string> Keys(std::string_view typed) {
  std::vector<std::string> keys;
  for (char ch : CodePage(typed)) keys.push_back(std::string(1, ch));
  return keys;
}

TEST(EnglishWords, EveryTextTheGameShowsHasItsEnglishAndNoOtherIsInTheTable) {
  BotRun run;
  run.bot.clock = 3 * 360000 + 1234;
  // The order of this list matters. It ends up as seven blanks, the first name and a return, the
  // second name and a return, and last "n".
  run.bot.offBoard = {" ", " ", " ", " ", " ", " ", " "};
  // A name with a comma and no quotes is refused once.
  for (const char* typed : {"Kiss, Ákos", "Ákos"}) {
    for (std::string& key : Keys(typed)) run.bot.offBoard.push_back(key);
    run.bot.offBoard.push_back("\r");
  }
  run.bot.offBoard.push_back("n");
  EnglishReader reader(run.bot);
  Platform io(reader, run.drive);
  // The program pointer is looked up at each call, because it is null until the callback given to
  // RunProgram sets it. Until then the bot is told that there is no state.
  run.bot.state = [&run]() -> const State* { return run.program ? &run.program->s : nullptr; };
  run.drive.CreateIfMissing(ScoreDriveSeed());
  ASSERT_EQ(RunProgram(io, [&run](Program& p) { run.program = &p; }), 0);

  // What is not the game's own words is the player's: the table's rows and the name as typed.
  for (const std::string& piece : reader.unknown) {
    // A row such as "1 . Ákos" passes by its leading digit and its " . ". The length test comes
    // first and guards the access to the first character, and the cast keeps isdigit defined for
    // bytes above 127.
    const bool tableRow = piece.size() > 3 && std::isdigit(static_cast<unsigned char>(piece[0])) &&
                          piece.find(" . ") != std::string::npos;
    // The name is on screen at polls while it is still being typed, so any beginning such as
    // "Kiss, Á" is accepted, but a piece from its middle is not.
    const bool typed =
        std::string_view("Kiss, Ákos").starts_with(piece) || std::string_view("Ákos").starts_with(piece);
    EXPECT_TRUE(tableRow || typed) << "no English for \"" << piece << "\"";
  }

  for (const char* error :
       {kPathNotFound, kAccessError, kFileNotFound, kInputPastEnd, kDiskFull, "Illegal function call"}) {
    // A fresh machine for each error keeps one report's text from being found on the next one's
    // screen. The key x ends the report's wait, and the report is read after the call has
    // returned.
    Scripted sc("key x\n");
    sc.io().EnterGraphicsMode();
    sc.io().ShowErrorReport(error);
    reader.Read(ScreenTextOf(sc.video()), false);
    EXPECT_TRUE(reader.found.contains(error)) << error;
  }
  EXPECT_TRUE(reader.found.contains("Hit any key to return to system"));

  // This is the opposite direction: a row of the table that no screen has shown fails. It has to
  // follow the game and all the reports, as it counts what both have added to the reader.
  for (const EnglishWords& words : EnglishTable()) {
    EXPECT_TRUE(reader.found.contains(words.shown)) << "never shown: \"" << words.shown << "\"";
  }
}

// The texts are written out of order on purpose. The expected lines go by starting column and then
// by row, so row 24 at column 1 comes before row 23 at column 10, and that before row 20 at column
// 34.
TEST(EnglishWords, TextsFoundAreToldInTheOrderOfTheScreenWithTheirOwnWords) {
  Video video;
  video.mode = Video::Mode::kGraphics;
  video.graphics.Reset();
  for (const auto& [row, column, text] :
       std::vector<std::tuple<int, int, std::string>>{{12, 1, "Vilá-"},
                                                      {13, 1, "gítson!"},
                                                      {9, 1, "Lámpák"},
                                                      {10, 1, "------"},
                                                      {23, 10, "Ez sikerült !"},
                                                      {14, 1, "min: 81"},
                                                      {16, 1, "Most"},
                                                      {17, 1, "világít"},
                                                      {18, 2, " 12 "},
                                                      {20, 1, "Kell"},
                                                      {24, 1, " 925  átkapcsolásra volt szükséged !"},
                                                      {21, 2, " 0"},
                                                      {20, 34, "Váltó :"},
                                                      {21, 34, " Space "}}) {
    // Each text needs its own Locate: "Váltó :" fills columns 34 to 40, which moves the cursor to
    // the next row.
    video.graphics.Locate(row, column);
    video.graphics.Write(CodePage(text));
  }
  // The true argument marks a board screen. It accounts for the two expected lines on F10 and F12,
  // whose words are not among the texts written above.
  const EnglishReading reading = ReadInEnglish(ScreenTextOf(video), true);
  EXPECT_TRUE(reading.unknown.empty()) << reading.unknown.front();
  EXPECT_EQ(EnglishLines(reading),
            "Give up: F10 (Felad:F10)\n"
            "Quit: F12 (Kilép:F12)\n"
            "Lamps (Lámpák)\n"
            "Light: (Világítson!)\n"
            "at least 81 (min: 81)\n"
            "Lit now: 12 (Most világít 12)\n"
            "Still needed: 0 (Kell 0)\n"
            "You needed 925 switchings! (925 átkapcsolásra volt szükséged !)\n"
            "You did it! Press a key for the next board. (Ez sikerült !)\n"
            "Switch: Space (Váltó : Space)");
  // Here the English comes first, then a tab and the shown text without brackets, one pair to a
  // line.
  EXPECT_EQ(EnglishPairs(reading),
            "Give up: F10\tFelad:F10\nQuit: F12\tKilép:F12\nLamps\tLámpák\nLight:\tVilágítson!\n"
            "at least 81\tmin: 81\nLit now: 12\tMost világít 12\nStill needed: 0\tKell 0\n"
            "You needed 925 switchings!\t925 átkapcsolásra volt szükséged !\n"
            "You did it! Press a key for the next board.\tEz sikerült !\n"
            "Switch: Space\tVáltó : Space");
  // Half a text over two rows is no text of the table.
  video.graphics.Locate(13, 1);
  // Seven blanks cover exactly the seven characters of "gítson!", which leaves the first half
  // standing alone.
  video.graphics.Write("       ");
  EXPECT_EQ(ReadInEnglish(ScreenTextOf(video), false).unknown, std::vector<std::string>{"Vilá-"});
}

}  // namespace
}  // namespace ragy::test
