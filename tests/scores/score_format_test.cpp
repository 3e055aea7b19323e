/*
 * Checks the score file's text in both directions: FormatScoreFile and CountText write,
 * ParseScoreFile and ReadCount read. Tests of tables parse bytes and compare rows, often after a
 * round trip through the writer; tests of counts work on single floats. The reader takes 18 fields
 * in turn, a name and a count for each row, so a stray field shifts those that follow, and several
 * tests look at a later row to rule that out. MadeUpFile supplies long or endless input without
 * storing it.
 */
#include "scores/score_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>

#include "fixtures.h"

namespace ragy::test {
namespace {

constexpr float kMax = std::numeric_limits<float>::max();

TEST(ScoreFormat, ARecordIsTheQuotedNameACommaTheQuotedCountTextAndCrLf) {
  ScoreRows rows = UsualTable();
  rows[1] = {"Jatekos", 57};
  const std::string bytes = FormatScoreFile(rows);
  const std::string first = "\x22\x4A\x61\x74\x65\x6B\x6F\x73\x22\x2C\x22\x20\x35\x37\x22\x0D\x0A";
  EXPECT_EQ(bytes.substr(0, 17), first);
  const std::string usual = FormatScoreFile(UsualTable());
  EXPECT_EQ(bytes, first + usual.substr(usual.find('\n') + 1));
}

TEST(ScoreFormat, WrittenTablesReadBackUnchanged) {
  const ScoreRows rows = Rows({{"", 0},
                               {"  leading", 1},
                               {"trailing  ", 2},
                               {"with, commas,", 3},
                               {" , ", 120},
                               {"two\r\nlines", -4},
                               {"\x8F\x93\xA0\xFF\x01", 0.5f},
                               {std::string(300, 'x'), 1234567.9f},  // needs eight digits
                               {"Ica", 16777216}});
  const auto read = ParseScoreFile(FormatScoreFile(rows));
  ASSERT_TRUE(read);
  for (int r = 1; r <= 9; ++r) EXPECT_EQ((*read)[r], rows[r]) << "row " << r;
}

struct FileCase {
  const char* file;
  ScoreRows expected;
};

// The fixture's file name stands for the case in test names and messages.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }

class ReadingFixtures : public ::testing::TestWithParam<FileCase> {};

TEST_P(ReadingFixtures, GiveTheirNineRowsAndRewriteThemInTheGamesLayout) {
  const auto read = ParseScoreFile(Fixture(GetParam().file));
  ASSERT_TRUE(read);
  for (int r = 1; r <= 9; ++r) EXPECT_EQ((*read)[r], GetParam().expected[r]) << "row " << r;
  // Written back: nine CR LF lines (more where a name holds a line end) that read to the same table.
  const std::string written = FormatScoreFile(*read);
  std::size_t lines = 0, endsInNames = 0;
  // Steps over both bytes of each match, so no line end is counted twice. In odd_names one name
  // holds a CR LF, which makes 9 + 1 = 10.
  for (std::size_t i = 0; (i = written.find("\r\n", i)) != std::string::npos; i += 2) ++lines;
  for (int r = 1; r <= 9; ++r) endsInNames += (*read)[r].name.find("\r\n") != std::string::npos;
  EXPECT_EQ(lines, 9 + endsInNames);
  const auto again = ParseScoreFile(written);
  ASSERT_TRUE(again);
  for (int r = 1; r <= 9; ++r) EXPECT_EQ((*again)[r], (*read)[r]) << "row " << r;
}

ScoreRows WithRow(ScoreRows rows, int row, ScoreEntry entry) {
  rows[row] = std::move(entry);
  return rows;
}

// In blanks_and_strays the stray text is read as Bela's count, which gives 0. The real count " 20"
// is then the name of row 3 with "Cili" as its count, again 0, and so on down to " 80" with "Ica".
INSTANTIATE_TEST_SUITE_P(
    Files, ReadingFixtures,
    ::testing::Values(FileCase{"eleven_records.ragy", UsualTable()}, FileCase{"unquoted.ragy", UsualTable()},
                      FileCase{"eof_after_ninth.ragy", UsualTable()},
                      FileCase{"no_numeral.ragy", WithRow(UsualTable(), 3, {"Cili", 0})},
                      FileCase{"two_line_record.ragy", UsualTable()},
                      FileCase{"quote_in_name.ragy", WithRow(UsualTable(), 3, {"Ci\"li", 30})},
                      FileCase{"odd_names.ragy", Rows({{"", 10},
                                                       {"  lead", 20},
                                                       {"trail  ", 30},
                                                       {"a,b,c", 40},
                                                       {" , ", 50},
                                                       {"two\r\nlines", 60},
                                                       {"K\xA0roly \x93z", 70},
                                                       {"\x01\x7F\xFF", 80},
                                                       {"Ica", 90}})},
                      FileCase{"odd_counts.ragy", Rows({{"N1", -5},
                                                        {"N2", 7},
                                                        {"N3", 0.5f},
                                                        {"N4", 0.1f},
                                                        {"N5", 1.0000001f},
                                                        {"N6", kMax},
                                                        {"N7", -kMax},
                                                        {"N8", 0},
                                                        {"N9", 12}})},
                      // A byte after a closing quote starts the next field, so the records after it shift.
                      FileCase{"blanks_and_strays.ragy", Rows({{"Anna", 10},
                                                               {"Bela", 0},
                                                               {" 20", 0},
                                                               {" 30", 0},
                                                               {" 40", 0},
                                                               {" 50", 0},
                                                               {" 60", 0},
                                                               {" 70", 0},
                                                               {" 80", 0}})}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so the name is cut before the
      // dot.
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

TEST(ScoreFormat, DataThatEndBeforeTheEighteenthFieldAreRefused) {
  for (const char* file : {"eof_before_ninth.ragy", "five_records.ragy"}) {
    EXPECT_FALSE(ParseScoreFile(Fixture(file))) << file;
  }
  const std::string usual = FormatScoreFile(UsualTable());
  EXPECT_FALSE(ParseScoreFile(usual.substr(0, usual.rfind(','))));      // the ninth count missing
  EXPECT_FALSE(ParseScoreFile(usual.substr(0, usual.rfind(',') + 1)));  // nothing after the comma
  // The line end makes the difference: after the comma it closes an empty eighteenth field, which
  // reads as 0, whereas data that stop at the comma have no such field.
  const auto empty = ParseScoreFile(usual.substr(0, usual.rfind(',') + 1) + "\r\n");  // an empty count
  ASSERT_TRUE(empty);
  EXPECT_EQ((*empty)[9], (ScoreEntry{"Ica", 0}));
  EXPECT_FALSE(ParseScoreFile(""));
  EXPECT_FALSE(ParseScoreFile(std::string(100, ' ')));
}

TEST(ScoreFormat, AnEmptyLineIsAnEmptyField) {
  // The empty line is the first field, so "Anna" is read as a count and gives 0, and " 10" becomes
  // the name of row 2.
  const auto read = ParseScoreFile("\r\n" + FormatScoreFile(UsualTable()));
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)[1], (ScoreEntry{"", ReadCount("Anna")}));
  EXPECT_EQ((*read)[2], (ScoreEntry{" 10", 0}));
}

TEST(ScoreFormat, AnUnquotedFieldLosesTheBlanksAtBothEndsAndKeepsThoseInside) {
  const std::string usual = FormatScoreFile(UsualTable());
  const std::string rest = usual.substr(usual.find('\n') + 1);
  for (const char* first : {"  Kis  Anna   ,  57  \r\n", "Kis  Anna ,57   \r\n"}) {
    const auto read = ParseScoreFile(first + rest);
    ASSERT_TRUE(read) << first;
    EXPECT_EQ((*read)[1], (ScoreEntry{"Kis  Anna", 57})) << first;
    EXPECT_EQ((*read)[2], UsualTable()[2]) << first;
  }
}

TEST(ScoreFormat, CountTextsGiveTheNumeralAtTheirStart) {
  struct Case {
    const char* text;
    float value;
  };
  // A numeral is read as far as it goes: -12.5e1 is -125 and the x is left, and an e without
  // digits is ignored. A sign must touch its digits. 16777217 is 2^24 + 1, which a float cannot
  // hold, and becomes 16777216. Values too large for a float stop at kMax with their sign instead
  // of turning infinite.
  const Case cases[] = {
      {" 57", 57},
      {"57", 57},
      {"  -12.5e1x", -125},
      {"+7", 7},
      {".5", 0.5f},
      {"5.", 5},
      {"1e", 1},
      {"1e+", 1},
      {"2E3", 2000},
      {"sok", 0},
      {"", 0},
      {"-", 0},
      {" - 5", 0},
      {"1 2", 1},
      {"1,5", 1},
      {"16777217", 16777216},
      {"1e39", kMax},
      {"-1e400", -kMax},
      {"1e-50", 0},
      {"0e99999999999999999999", 0},
      {"0.000000000000000000000000000000000000000000001", 1.4e-45f},
      {"3.4028235e38", kMax},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadCount(c.text), c.value) << '"' << c.text << '"';
  // -0 compares equal to 0, so the sign bit has to be looked at itself.
  EXPECT_FALSE(std::signbit(ReadCount("-0"))) << "no negative zero";
}

TEST(ScoreFormat, CountTextsAreTheNumberTextFormUnlessThatLosesTheValue) {
  struct Case {
    float value;
    const char* text;
  };
  // A value of 0 or more has a blank where a negative one has its minus. 1234567.9 needs all eight
  // digits to come back as the same float, and the largest float is written out in full, without
  // an exponent.
  const Case cases[] = {{57, " 57"},
                        {0, " 0"},
                        {120, " 120"},
                        {-3, "-3"},
                        {0.5f, " 0.5"},
                        {0.1f, " 0.1"},
                        {1.0000001f, " 1.0000001"},
                        {1234567.9f, " 1234567.9"},
                        {16777216, " 16777216"},
                        {kMax, " 340282346638528859811704183484516925440"}};
  for (const Case& c : cases) EXPECT_EQ(CountText(c.value), c.text) << c.value;
}

// Every value the reader can give is finite; each must be written as a text that reads back
// to the same value.
TEST(ScoreFormat, EveryFiniteCountReadsBackFromItsText) {
  std::mt19937 random(12345);
  int checked = 0;
  for (int i = 0; i < 300000; ++i) {
    const std::uint32_t bits = random();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    // Infinities and NaNs have all eight exponent bits set, which is 1 pattern in 256: about 1170
    // of the 300000. That leaves clearly more than the 290000 demanded at the end.
    if (!std::isfinite(v)) continue;
    ASSERT_EQ(ReadCount(CountText(v)), v) << CountText(v);
    ++checked;
  }
  // Whole numbers and short fractions, as the game and a hand-edited file bring them.
  for (int n = -2000; n <= 70000; ++n) {
    ASSERT_EQ(ReadCount(CountText(static_cast<float>(n))), static_cast<float>(n));
    // Covers hundredths from -20 to 700; 57 gives 0.57, which a float holds only nearly, so
    // writing and reading must round to the same value.
    ASSERT_EQ(ReadCount(CountText(n / 100.0f)), n / 100.0f);
  }
  EXPECT_GT(checked, 290000);
}

TEST(ScoreFormat, NamesThatAQuotedFieldCannotHoldStillReadBack) {
  // A quote inside a name read from an unquoted field: written unquoted.
  ScoreRows rows = UsualTable();
  rows[3].name = "Ci\"li";
  EXPECT_NE(FormatScoreFile(rows).find("\r\nCi\"li,\" 30\"\r\n"), std::string::npos);
  // One that neither form can hold (only code could make it) loses its quotes, not the file.
  rows[3].name = "\"Cili\", 7";
  // Unquoted, this name would end at its comma; quoted, it would end at its own first quote mark.
  // The marks are therefore replaced by apostrophes, and the check of row 4 shows that nothing
  // shifted.
  const auto read = ParseScoreFile(FormatScoreFile(rows));
  ASSERT_TRUE(read);
  EXPECT_EQ((*read)[3], (ScoreEntry{"'Cili', 7", 30}));
  EXPECT_EQ((*read)[4], rows[4]);
}

// Bytes made up as they are read: `head`, then `fill` for `length` more bytes (endless when
// length is 0), then `tail`; it counts what was read.
class MadeUpFile : public ByteSource {
 public:
  MadeUpFile(std::string head, char fill, std::uint64_t length, std::string tail = "")
      : head_(std::move(head)), fill_(fill), length_(length), tail_(std::move(tail)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t n = 0;
    // at_ runs through head, fill and tail as one line of bytes, and a call serves from one part
    // only. With a head of one byte the first call returns 1 however large the buffer is, so a
    // short read is not the end; for a buffer with room, 0 comes only after the tail.
    if (at_ < head_.size()) {
      n = head_.copy(buffer, size, at_);
    } else if (length_ == 0 || at_ - head_.size() < length_) {
      const std::uint64_t left = length_ == 0 ? size : length_ - (at_ - head_.size());
      n = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
      std::memset(buffer, fill_, n);
    } else {
      n = tail_.copy(buffer, size, static_cast<std::size_t>(at_ - head_.size() - length_));
    }
    at_ += n;
    return n;
  }
  std::uint64_t BytesRead() const { return at_; }

 private:
  std::string head_;
  char fill_;
  std::uint64_t length_;
  std::string tail_;
  std::uint64_t at_ = 0;
};

TEST(ScoreFormat, ReadingStopsAfterTheNinthRecordWhateverFollows) {
  const std::string table = FormatScoreFile(UsualTable());
  for (const char fill : {'\0', ' ', '"', 'x'}) {
    MadeUpFile file(table, fill, 0);  // endless
    EXPECT_EQ(ParseScoreFile(file), UsualTable()) << int(fill);
    // The reader may fetch ahead of what it parses, but by no more than 64 KiB; without a stop the
    // endless fill would keep it here for ever.
    EXPECT_LE(file.BytesRead(), table.size() + 64 * 1024) << int(fill);
  }
}

TEST(ScoreFormat, AFieldLongerThanTheLimitIsCutAndTheRestReadPast) {
  const std::string rest = FormatScoreFile(UsualTable()).substr(std::strlen("\"Anna\","));
  const std::uint64_t huge = 64ull * 1024 * 1024;
  struct Case {
    std::string head;
    char fill;
    std::string tail;
  };
  // Each tail first closes the long field. In the third case the blanks lie between b and c, so
  // they belong to the name, and the cut keeps b and the blanks after it.
  const Case cases[] = {
      {"\"", 'a', "\"," + rest},  // quoted: commas and line ends would belong to it too
      {"", 'a', "," + rest},      // unquoted
      {"b", ' ', "c," + rest},    // blanks past the limit before more text: not trailing blanks
  };
  for (const Case& c : cases) {
    MadeUpFile file(c.head, c.fill, huge, c.tail);
    const auto rows = ParseScoreFile(file);
    ASSERT_TRUE(rows) << c.head << c.fill;
    EXPECT_EQ((*rows)[1].name.size(), kFieldLimit);
    EXPECT_EQ((*rows)[1].name[0], c.head == "b" ? 'b' : 'a');
    // 10 here means that the reader went past the cut part to the comma and did not take leftover
    // bytes of the name as the count.
    EXPECT_EQ((*rows)[1].count, 10);
    EXPECT_EQ((*rows)[9], UsualTable()[9]);
  }
  // A file that is one field to its end holds no second field.
  MadeUpFile one("\"", 'a', huge);
  EXPECT_EQ(ParseScoreFile(one), std::nullopt);
  // The opening quote and the 64 MiB of fill: the refusal comes only once the data have ended.
  EXPECT_EQ(one.BytesRead(), huge + 1);
}

}  // namespace
}  // namespace ragy::test
