#include "scores/score_format.h"

#include <cmath>
#include <limits>

#include "platform/number_chars.h"
#include "platform/number_format.h"

namespace ragy {
namespace {

constexpr char kEndOfData = 0x1A;

bool Digit(char ch) { return ch >= '0' && ch <= '9'; }

// Takes fields one after the other. Blanks before a field are skipped; a field in double
// quotes runs to the next quote (commas and line ends inside belong to it), any other runs to
// the next comma or CR and loses its trailing blanks; a comma, or CR with the LF after it,
// ends a field.
class FieldReader {
 public:
  explicit FieldReader(std::string_view data) : data_(data) {}

  std::optional<std::string> Next() {
    SkipBlanks();
    if (pos_ >= data_.size()) return std::nullopt;
    std::string text;
    if (data_[pos_] == '"') {
      const std::size_t start = pos_ + 1;
      const std::size_t end = std::min(data_.find('"', start), data_.size());
      text = data_.substr(start, end - start);
      pos_ = std::min(end + 1, data_.size());
      SkipBlanks();  // whatever else follows stays, as the start of the next field
    } else {
      const std::size_t end = std::min(data_.find_first_of(",\r", pos_), data_.size());
      text = data_.substr(pos_, end - pos_);
      pos_ = end;
      text.erase(text.find_last_not_of(' ') + 1);
    }
    SkipSeparator();
    return text;
  }

 private:
  void SkipBlanks() {
    while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
  }
  void SkipSeparator() {
    if (pos_ >= data_.size()) return;
    if (data_[pos_] == ',') {
      ++pos_;
    } else if (data_[pos_] == '\r') {
      ++pos_;
      if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    }
  }

  std::string_view data_;
  std::size_t pos_ = 0;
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
  FieldReader reader(bytes.substr(0, bytes.find(kEndOfData)));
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

std::string FormatScoreFile(const ScoreRows& rows) {
  std::string bytes;
  for (int row = 1; row <= 9; ++row) {
    bytes += NameField(rows[row].name) + ",\"" + CountText(rows[row].count) + "\"\r\n";
  }
  return bytes;
}

}  // namespace ragy
