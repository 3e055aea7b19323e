/*
 * Reads and writes whole files byte for byte and builds the tables that the score tests compare
 * with, their rows numbered from 1.
 */
#include "fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace ragy::test {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A fatal assertion cannot be used in a function that returns a value, so a missing file is
  // reported and the test runs on with an empty string.
  EXPECT_TRUE(in) << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out) << path;
}

std::string Fixture(const std::string& name) {
  return ReadBytes(std::filesystem::path(RAGY_SCORE_FIXTURES) / name);
}

ScoreRows Rows(std::initializer_list<ScoreEntry> entries) {
  ScoreRows rows;
  int row = 1;
  for (const ScoreEntry& e : entries) rows[row++] = e;
  return rows;
}

ScoreRows UsualTable() {
  return Rows({{"Anna", 10},
               {"Bela", 20},
               {"Cili", 30},
               {"Dani", 40},
               {"Erzsi", 50},
               {"Feri", 60},
               {"Gizi", 70},
               {"Hugo", 80},
               {"Ica", 90}});
}

}  // namespace ragy::test
