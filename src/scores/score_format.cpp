#include "scores/score_format.h"

#include <cmath>
#include <limits>
#include <vector>

#include "platform/host/number_chars.h"
#include "platform/machine/number_format.h"

namespace ragy {
namespace {

constexpr char kEndOfData = 0x1A;

bool Digit(char ch) { return ch >= '0' && ch <= '9'; }

// Takes fields one after the other from the file's bytes, read in pieces. Blanks before a field
// are skipped; a field in double quotes runs to the next quote (commas and line ends inside
// belong to it), any other runs to the next comma or CR and loses its trailing blanks; a comma,
// or CR with the LF after it, ends a field. The data end at the first byte 0x1A. A field's text
// is held up to kFieldLimit bytes; the rest of a longer field is read past and dropped.
class FieldReader {
 public:
  explicit FieldReader(ByteSource& source) : source_(source), buffer_(kPiece) {}

  std::optional<std::string> Next() {
    SkipBlanks();
    if (Peek() < 0) return std::nullopt;
    std::string text;
    if (Peek() == '"') {
      Advance();
      Take(text, [](int ch) { return ch != '"'; });
      if (Peek() == '"') Advance();
      SkipBlanks();  // whatever else follows stays, as the start of the next field
    } else {
      const bool cut = Take(text, [](int ch) { return ch != ',' && ch != '\r'; });
      // A text cut short keeps its blanks when more than blanks followed them.
      if (!cut) text.erase(text.find_last_not_of(' ') + 1);
    }
    SkipSeparator();
    return text;
  }

 private:
  static constexpr std::size_t kPiece = 64 * 1024;

  // The next byte, or -1 at the end of the data.
  int Peek() {
    if (pos_ == end_ && !Fill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  void Advance() { ++pos_; }
  bool Fill() {
    if (ended_) return false;
    pos_ = 0;
    end_ = source_.Read(buffer_.data(), buffer_.size());
    const std::size_t stop = std::string_view(buffer_.data(), end_).find(kEndOfData);
    if (stop != std::string_view::npos) end_ = stop, ended_ = true;
    if (end_ == 0) ended_ = true;
    return end_ > 0;
  }

  // Appends the bytes for which `belongs` holds, up to kFieldLimit of them, and reads past the
  // rest; true when bytes other than blanks were dropped.
  template <typename Belongs>
  bool Take(std::string& text, Belongs belongs) {
    bool cut = false;
    while (Peek() >= 0) {
      std::size_t n = pos_;
      while (n < end_ && belongs(static_cast<unsigned char>(buffer_[n]))) ++n;
      const std::size_t room = kFieldLimit - std::min(kFieldLimit, text.size());
      const std::size_t kept = std::min(room, n - pos_);
      text.append(buffer_.data() + pos_, kept);
      if (!cut) {
        const std::string_view dropped(buffer_.data() + pos_ + kept, n - pos_ - kept);
        cut = dropped.find_first_not_of(' ') != std::string_view::npos;
      }
      pos_ = n;
      if (pos_ < end_) break;
    }
    return cut;
  }

  void SkipBlanks() {
    while (Peek() == ' ') Advance();
  }
  void SkipSeparator() {
    if (Peek() == ',') {
      Advance();
    } else if (Peek() == '\r') {
      Advance();
      if (Peek() == '\n') Advance();
    }
  }

  ByteSource& source_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
};

// A name holding a double quote cannot stand between quotes. The reader gives such names only
// from unquoted fields, and those have no comma, no CR and no blank at either end, so they
// are written unquoted and read back as they were. Any other name with a quote (none comes
// from the reader or the name entry) has its quotes turned into apostrophes.
std::string NameField(const std::string& name) {
  if (name.find('"') == std::string::npos) return "\"" + name + "\"";
  const bool unquotedReadsBack = name.find_first_of(",\r") == std::string::npos && name.front() != ' ' &&
                                 name.front() != '"' && name.back() != ' ';
  if (unquotedReadsBack) return name;
  std::string safe = name;
  for (char& ch : safe) {
    if (ch == '"') ch = '\'';
  }
  return "\"" + safe + "\"";
}

// The numeral's order of size (its decimal exponent plus one); 0 for a mantissa of zeros.
// Used only for a value beyond single precision, to tell overflow from underflow.
long long Magnitude(std::string_view mantissa, long long exponent) {
  const std::size_t point = mantissa.find('.');
  const std::size_t integerDigits = point == std::string_view::npos ? mantissa.size() : point;
  for (std::size_t i = 0; i < mantissa.size(); ++i) {
    if (mantissa[i] == '.') continue;
    if (mantissa[i] != '0') {
      const long long place = i < integerDigits ? static_cast<long long>(integerDigits - i)
                                                : -static_cast<long long>(i - integerDigits - 1);
      return place + exponent;
    }
  }
  return 0;
}

}  // namespace

float ReadCount(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t start = i;
  std::size_t digits = 0;
  while (i < text.size() && Digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && Digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  const std::string_view mantissa = text.substr(start, i - start);
  long long exponent = 0;
  if (i + 1 < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (text[j] == '+' || text[j] == '-') negativeExponent = text[j++] == '-';
    if (j < text.size() && Digit(text[j])) {
      while (j < text.size() && Digit(text[j])) {
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[j] - '0');
        ++j;
      }
      if (negativeExponent) exponent = -exponent;
      i = j;
    }
  }
  const std::string_view numeral = text.substr(start, i - start);
  float value = 0;
  const auto result = FloatFromChars(numeral.data(), numeral.data() + numeral.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    value = Magnitude(mantissa, exponent) > 0 ? std::numeric_limits<float>::max() : 0.0f;
  } else if (result.ec != std::errc{}) {
    value = 0;
  }
  if (value == 0) return 0;  // never a negative zero
  return negative ? -value : value;
}

std::string CountText(float value) {
  if (std::isnan(value)) return " 0";
  if (std::isinf(value)) value = std::copysign(std::numeric_limits<float>::max(), value);
  std::string text = NumberText(value);
  if (ReadCount(text) == value) return text;
  char buf[128];
  const auto result = FixedToChars(buf, buf + sizeof buf, std::fabs(value));
  return std::string(value < 0 ? "-" : " ") + std::string(buf, result.ptr);
}

std::optional<ScoreRows> ParseScoreFile(std::string_view bytes) {
  ViewSource source(bytes);
  return ParseScoreFile(source);
}

std::optional<ScoreRows> ParseScoreFile(ByteSource& source) {
  FieldReader reader(source);
  ScoreRows rows;
  for (int row = 1; row <= 9; ++row) {
    auto name = reader.Next();
    if (!name) return std::nullopt;
    auto count = reader.Next();
    if (!count) return std::nullopt;
    rows[row] = ScoreEntry{std::move(*name), ReadCount(*count)};
  }
  return rows;
}

int ScoreFieldsFound(std::string_view bytes) {
  ViewSource source(bytes);
  FieldReader reader(source);
  int found = 0;
  while (found < 18 && reader.Next()) ++found;
  return found;
}

std::string FormatScoreFile(const ScoreRows& rows) {
  std::string bytes;
  for (int row = 1; row <= 9; ++row) {
    bytes += NameField(rows[row].name) + ",\"" + CountText(rows[row].count) + "\"\r\n";
  }
  return bytes;
}

}  // namespace ragy
