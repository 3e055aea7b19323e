#include "platform/number_chars.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ragy::portable {
namespace {

bool Digit(char ch) { return ch >= '0' && ch <= '9'; }

// Whether [p, last) starts with `word`, in either case.
bool StartsWithWord(const char* p, const char* last, const char* word) {
  for (; *word; ++p, ++word) {
    if (p == last || (*p | 0x20) != *word) return false;
  }
  return true;
}

std::to_chars_result Put(char* first, char* last, const std::string& text) {
  if (static_cast<std::size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc{}};
}

// A non-negative decimal text one unit of its last digit up or down (never below zero).
std::string StepLastDigit(std::string text, bool up) {
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == '.') continue;
    if (up ? text[i] != '9' : text[i] != '0') {
      text[i] = static_cast<char>(text[i] + (up ? 1 : -1));
      return text;
    }
    text[i] = up ? '0' : '9';
  }
  return up ? "1" + text : text;
}

}  // namespace

std::to_chars_result FixedToChars(char* first, char* last, float value) {
  std::string text = std::signbit(value) ? "-" : "";
  const double v = std::fabs(static_cast<double>(value));
  if (std::isnan(v)) return Put(first, last, text + "nan");
  if (std::isinf(v)) return Put(first, last, text + "inf");
  // Every float is exact in a double and printf's digits are exact, so a whole number prints
  // all its digits, and the fewest decimals that read back give the shortest text.
  char buf[64];
  if (v == std::floor(v)) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return Put(first, last, text + buf);
  }
  // The fewest decimals at which a text reads back as the value: printf's nearest text, or the
  // one a last digit above or below it, on the value's other side.
  const float f = static_cast<float>(v);
  const auto readsBack = [&](const std::string& t) { return std::strtof(t.c_str(), nullptr) == f; };
  std::string digits;
  for (int decimals = 1; decimals <= 160; ++decimals) {
    digits.resize(static_cast<std::size_t>(decimals) + 64);
    const int n = std::snprintf(digits.data(), digits.size(), "%.*f", decimals, v);
    digits.resize(static_cast<std::size_t>(n));
    if (readsBack(digits)) break;
    std::string other = StepLastDigit(digits, std::strtod(digits.c_str(), nullptr) < v);
    if (readsBack(other)) {
      digits = other;
      break;
    }
  }
  return Put(first, last, text + digits);
}

FloatCharsResult FloatFromChars(const char* first, const char* last, float& value) {
  const char* p = first;
  const bool negative = p != last && *p == '-';
  if (negative) ++p;
  if (StartsWithWord(p, last, "inf")) {
    p += StartsWithWord(p, last, "infinity") ? 8 : 3;
    value = negative ? -INFINITY : INFINITY;
    return {p, std::errc{}};
  }
  if (StartsWithWord(p, last, "nan")) {
    p += 3;
    if (p != last && *p == '(') {
      const char* q = p + 1;
      while (q != last && (Digit(*q) || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'z') || *q == '_')) ++q;
      if (q != last && *q == ')') p = q + 1;
    }
    value = negative ? -NAN : NAN;
    return {p, std::errc{}};
  }
  const char* start = p;
  bool nonZero = false;
  std::size_t digits = 0;
  for (; p != last && Digit(*p); ++p, ++digits) nonZero |= *p != '0';
  if (p != last && *p == '.') {
    ++p;
    for (; p != last && Digit(*p); ++p, ++digits) nonZero |= *p != '0';
  }
  if (digits == 0) return {first, std::errc::invalid_argument};
  if (p != last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q != last && (*q == '+' || *q == '-')) ++q;
    if (q != last && Digit(*q)) {
      while (q != last && Digit(*q)) ++q;
      p = q;
    }
  }
  // strtof reads the text exactly, correctly rounded; only its range report needs care: a
  // subnormal result is a result, an overflow or a nonzero value lost to zero is not.
  const std::string text = (negative ? "-" : "") + std::string(start, p);
  errno = 0;
  const float read = std::strtof(text.c_str(), nullptr);
  if (errno == ERANGE && (std::isinf(read) || (read == 0 && nonZero))) {
    return {p, std::errc::result_out_of_range};
  }
  value = read;
  return {p, std::errc{}};
}

}  // namespace ragy::portable
