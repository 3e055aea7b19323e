#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/machine/board_layout.h"
#include "platform/machine/status_words.h"

// The page tells the board's size in its words and lays out its grid of lamps by it: the build
// reads it from the game's headers (cmake/BoardFacts.cmake) into the site. These tests hold
// that reading to the game's own numbers, the page's sources to no copy of their own, and the
// built site (when there is one) to the game's numbers.

namespace ragy {
namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

constexpr int kLamps = kBoardColumns * kBoardRows;

TEST(BoardFacts, TheBuildReadsTheGamesOwnNumbers) {
  EXPECT_EQ(RAGY_PARSED_COLUMNS, kBoardColumns);
  EXPECT_EQ(RAGY_PARSED_ROWS, kBoardRows);
  EXPECT_EQ(RAGY_PARSED_LAMPS, kLamps);
  EXPECT_EQ(RAGY_PARSED_BOARDS, kBoardsInGame);
}

// What would be a copy of the board's size in the page's sources, each with the file it may
// not be in.
TEST(BoardFacts, ThePageSourcesCarryNoCopyOfTheBoard) {
  const std::filesystem::path site = RAGY_SITE_SOURCE;
  const std::string lamps = std::to_string(kLamps);
  const struct {
    const char* file;
    std::string pattern;
  } copies[] = {
      {"a11y.js", R"(\bk(Columns|Rows)\s*=\s*[0-9])"},
      {"a11y.js", "\\b" + lamps + "\\b"},
      {"index.html.in", R"([0-9]+ rows of [0-9]+ lamps)"},
      {"index.html.in", "\\b" + lamps + "\\b"},
      {"index.html.in", R"(\b(one|two|three|four|five|six|seven|eight|nine|ten) boards\b)"},
  };
  for (const auto& copy : copies) {
    const std::string text = Read(site / copy.file);
    ASSERT_FALSE(text.empty()) << site / copy.file;
    std::smatch found;
    EXPECT_FALSE(std::regex_search(text, found, std::regex(copy.pattern)))
        << copy.file << " says \"" << found.str() << "\" itself: take it from board_facts";
  }
}

TEST(BoardFactsSite, TheBuiltPageTellsTheGamesBoard) {
  const std::filesystem::path site = RAGY_SITE_DIR;
  if (!std::filesystem::exists(site / "index.html") || !std::filesystem::exists(site / "page.js")) {
    GTEST_SKIP() << "no web build in " << site;
  }
  const std::string index = Read(site / "index.html");
  const std::string columns = std::to_string(kBoardColumns), rows = std::to_string(kBoardRows);
  EXPECT_NE(index.find("The board: " + rows + " rows of " + columns + " lamps"), std::string::npos);
  EXPECT_NE(index.find("of the " + std::to_string(kLamps) + " lamps, on " RAGY_PARSED_BOARDS_EN " boards"),
            std::string::npos);
  EXPECT_NE(index.find(RAGY_PARSED_BOARDS_HU " táblán gyújts ki a " + std::to_string(kLamps) + " lámpából"),
            std::string::npos);
  EXPECT_EQ(index.find("@RAGY_"), std::string::npos) << "a placeholder left in index.html";

  const std::string script = Read(site / "page.js");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(
      script, found, std::regex(R"(kRagyBoardColumns\s*=\s*([0-9]+)\s*,\s*kRagyBoardRows\s*=\s*([0-9]+))")))
      << "page.js defines no board size";
  EXPECT_EQ(found[1].str(), columns);
  EXPECT_EQ(found[2].str(), rows);
}

}  // namespace
}  // namespace ragy
