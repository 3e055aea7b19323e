#include <gtest/gtest.h>

#include <random>

#include "fixtures.h"
#include "platform/host/control.h"
#include "platform/machine/code_page.h"
#include "platform/machine/line_input.h"
#include "scores/score_format.h"
#include "support/screen_text.h"
#include "support/scripted.h"

namespace ragy::test {
namespace {

TEST(NameEntry, TheFieldOfALineOrItsRefusal) {
  struct Case {
    const char* line;
    std::optional<std::string> field;
  };
  const Case cases[] = {
      {"Anna", "Anna"},
      {"   Kis Anna   ", "Kis Anna"},
      {"", ""},
      {"     ", ""},
      {"\"Kis, Anna\"", "Kis, Anna"},
      {"  \"  spaced  \"   ", "  spaced  "},
      {"\"no closing quote, ok", "no closing quote, ok"},
      {"\"\"", ""},
      {"Kis, Anna", std::nullopt},
      {",", std::nullopt},
      {"\"Anna\"x", std::nullopt},
      {"\"Anna\" \"", std::nullopt},
      {"\"Anna\" ,", std::nullopt},
      // A quote inside an unquoted name could not be held by the score file.
      {"Kis \"Anna\"", std::nullopt},
      {"Anna\"", std::nullopt},
      {"\xA0\x93\xFF", "\xA0\x93\xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(AcceptedField(c.line), c.field) << '"' << c.line << '"';
}

// Whatever the name entry accepts, the score file holds: a table with such names reads back.
TEST(NameEntry, EveryAcceptedNameSurvivesTheScoreFile) {
  std::mt19937 random(7);
  const char alphabet[] = {' ', ' ', '"', ',', 'a', 'b', '\xA0', '\xFF', '\x7F'};
  std::uniform_int_distribution<int> pick(0, sizeof alphabet - 1), length(0, 12);
  int accepted = 0;
  for (int i = 0; i < 20000; ++i) {
    ScoreRows rows = UsualTable();
    for (int r = 1; r <= 9; ++r) {
      std::string line;
      for (int n = length(random); n > 0; --n) line += alphabet[pick(random)];
      if (auto name = AcceptedField(line)) rows[r].name = *name, ++accepted;
    }
    const auto read = ParseScoreFile(FormatScoreFile(rows));
    ASSERT_TRUE(read);
    for (int r = 1; r <= 9; ++r) ASSERT_EQ((*read)[r], rows[r]);
  }
  EXPECT_GT(accepted, 20000);
}

std::string TextRow(const TextScreen& screen, int row, int column, int length) {
  std::string s;
  for (int c = column; c < column + length; ++c) s += static_cast<char>(screen.At(row, c));
  return s;
}

// The line editor on the graphics screen, prompt at row 23 as at the end of a game.
struct GraphicsEntry {
  explicit GraphicsEntry(const std::string& script) : run(script) {
    run.io().EnterGraphicsMode();
    run.io().SetColours(1, 3);
    run.io().Locate(23, 1);
  }
  std::string Input() { return run.io().InputLine(" A neved"); }
  const GraphicsScreen& screen() { return run.video().graphics; }
  Scripted run;
};

TEST(NameEntry, TypedCharactersEchoAfterThePromptAndEnterEndsTheLine) {
  GraphicsEntry entry("type Kis Pál\nkey enter\n");
  EXPECT_EQ(entry.Input(), CodePage("Kis Pál"));
  EXPECT_EQ(TextAt(entry.screen(), 23, 1, 18), " A neved? Kis Pál ");
  EXPECT_EQ(entry.screen().At(8 * 10 + 1, 8 * 22 + 3), 1) << "in the colour in force";
  EXPECT_EQ(entry.screen().CursorRow(), 24);
  EXPECT_EQ(entry.screen().CursorColumn(), 1);
}

TEST(NameEntry, BackspaceGoesBackAcrossTheStartOfARowAndBlanksTheCell) {
  // 30 characters fill row 23 from column 11 to 40; "y" goes to row 24, column 1.
  GraphicsEntry entry("type " + std::string(30, 'x') + "y\nkey backspace backspace\nkey enter\n");
  EXPECT_EQ(entry.Input(), std::string(29, 'x'));
  EXPECT_EQ(TextAt(entry.screen(), 23, 11, 30), std::string(29, 'x') + " ");
  EXPECT_EQ(TextAt(entry.screen(), 24, 1, 2), "  ");
  for (int y = 8 * 22; y < 8 * 23; ++y) {
    for (int x = 8 * 39; x < 8 * 40; ++x) ASSERT_EQ(entry.screen().At(x, y), 0) << "the blanked cell";
  }
  // Enter from column 40 of row 23 moves to column 1 of the next row.
  EXPECT_EQ(entry.screen().CursorRow(), 24);
  EXPECT_EQ(entry.screen().CursorColumn(), 1);
}

TEST(NameEntry, ALineHoldsAtMost255CharactersAndFurtherOnesAreNotEchoed) {
  // On the 80-column text screen: the prompt and 255 characters end at row 4, column 25.
  Scripted run("type " + std::string(258, 'a') + "\nkey backspace\ntype b\nkey enter\n");
  EXPECT_EQ(run.io().InputLine(" A neved"), std::string(254, 'a') + "b");
  const TextScreen& screen = run.video().text;
  EXPECT_EQ(TextRow(screen, 1, 1, 12), " A neved? aa");
  EXPECT_EQ(TextRow(screen, 4, 23, 5), "aab  ");
  EXPECT_EQ(run.video().text.CursorRow(), 5);
}

TEST(NameEntry, OtherControlKeysAndExtendedKeysAreIgnored) {
  Scripted run("key backspace tab esc left up f1 del home f11\ntype A\nkey f9 pgdn\ntype b\nkey enter\n");
  EXPECT_EQ(run.io().InputLine(" A neved"), "Ab");
  EXPECT_EQ(TextRow(run.video().text, 1, 1, 14), " A neved? Ab  ");
}

TEST(NameEntry, ARefusedLineIsAnsweredWithRedoFromStartAndANewPrompt) {
  GraphicsEntry entry("type Kis, Anna\nkey enter\ntype Anna\nkey enter\n");
  EXPECT_EQ(entry.Input(), "Anna");
  // The last Enter scrolled the screen up one row.
  EXPECT_EQ(TextAt(entry.screen(), 22, 1, 20), " A neved? Kis, Anna ");
  EXPECT_EQ(TextAt(entry.screen(), 23, 1, 16), "Redo from start ");
  EXPECT_EQ(TextAt(entry.screen(), 24, 1, 15), " A neved? Anna ");
  EXPECT_EQ(entry.screen().CursorRow(), 25);
}

// F10 does not enter the line, outlasts a refused line, and acts once a line is accepted.
TEST(NameEntry, AFunctionKeyActsOnlyAfterTheAcceptedLine) {
  GraphicsEntry entry("type An\nkey f10\ntype n,a\nkey enter\ntype Anna\nkey enter\n");
  FunctionKeyWatch& watch = entry.run.io().Watch();
  watch.Register(WatchedKey::kF10, [] { throw RestartRequest{}; });
  watch.SetWatching(WatchedKey::kF10, true);
  EXPECT_THROW(entry.Input(), RestartRequest);
  EXPECT_EQ(TextAt(entry.screen(), 22, 1, 15), " A neved? Ann,a");
  EXPECT_EQ(TextAt(entry.screen(), 23, 1, 15), "Redo from start");
  EXPECT_EQ(TextAt(entry.screen(), 24, 1, 15), " A neved? Anna ");
}

}  // namespace
}  // namespace ragy::test
