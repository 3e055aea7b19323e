#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "state/score_table.h"

namespace ragy {
inline void PrintTo(const ScoreEntry& e, std::ostream* os) {
  *os << "{\"" << e.name << "\", " << e.count << "}";
}
}  // namespace ragy

namespace ragy::test {

// The bytes of a file of tests/scores/fixtures.
std::string Fixture(const std::string& name);
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// The nine rows of the fixtures' usual table: Anna 10, Bela 20, ... Ica 90.
ScoreRows UsualTable();
// Rows 1..9 from {name, count} pairs.
ScoreRows Rows(std::initializer_list<ScoreEntry> entries);

}  // namespace ragy::test
