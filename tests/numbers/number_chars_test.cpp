#include "platform/host/number_chars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "number_cases.h"

namespace ragy {
namespace {

#if defined(__cpp_lib_to_chars)
// Our own float reading and writing, used where the library lacks them, against the
// library's on the whole table.
TEST(NumberChars, OwnReaderMatchesTheLibrary) {
  for (const std::string& text : number_cases::Texts()) {
    float ours = -7.0f, theirs = -7.0f;
    const char* end = text.data() + text.size();
    const auto a = portable::FloatFromChars(text.data(), end, ours);
    const auto b = std::from_chars(text.data(), end, theirs);
    EXPECT_EQ(a.ec, b.ec) << text;
    EXPECT_EQ(a.ptr - text.data(), b.ptr - text.data()) << text;
    if (std::isnan(theirs)) {
      EXPECT_TRUE(std::isnan(ours)) << text;
      EXPECT_EQ(std::signbit(ours), std::signbit(theirs)) << text;
    } else {
      EXPECT_EQ(BitCast<std::uint32_t>(ours), BitCast<std::uint32_t>(theirs)) << text;
    }
  }
}

TEST(NumberChars, OwnFixedWriterMatchesTheLibrary) {
  int differences = 0;
  for (float f : number_cases::Floats(200000)) {
    char ours[80], theirs[80];
    const auto a = portable::FixedToChars(ours, ours + sizeof ours, f);
    const auto b = std::to_chars(theirs, theirs + sizeof theirs, f, std::chars_format::fixed);
    ASSERT_EQ(a.ec, b.ec);
    const std::string x(ours, a.ptr), y(theirs, b.ptr);
    if (x != y && ++differences < 20) ADD_FAILURE() << x << " != " << y;
  }
  EXPECT_EQ(differences, 0);
}

// Both signs of the floats at the edges: the powers of two (where the gap below is half the
// gap above, save at the smallest normal) and of ten with their neighbours, the ends of the
// subnormals and the largest float.
std::vector<float> EdgeFloats() {
  std::vector<std::uint32_t> bits = {0x7F7FFFFF, 0x7F7FFFFE};
  for (std::uint32_t m = 0; m < 64; ++m) bits.insert(bits.end(), {m, 0x7FFFFF - m, 0x800000 + m});
  for (std::uint32_t e = 1; e < 255; ++e) {
    for (std::uint32_t d = 0; d < 3; ++d) bits.insert(bits.end(), {(e << 23) + d, (e << 23) - 1 - d});
  }
  for (int k = -45; k <= 38; ++k) {
    const std::string text = "1e" + std::to_string(k);
    float f = 0;
    std::from_chars(text.data(), text.data() + text.size(), f);
    for (std::uint32_t d = 0; d < 3; ++d) {
      bits.insert(bits.end(), {BitCast<std::uint32_t>(f) + d, BitCast<std::uint32_t>(f) - d});
    }
  }
  std::vector<float> values;
  for (const std::uint32_t b : bits)
    values.insert(values.end(), {BitCast<float>(b), BitCast<float>(b ^ 0x80000000u)});
  return values;
}

// Every 4099th bit pattern of the 2^32 (both signs, every exponent), the edges, more of the
// subnormals and the quarters of [2^21, 2^22) (where a tie decides the shortest text) and the
// halves near 2^23.
std::vector<float> SweepFloats() {
  std::vector<float> values;
  for (std::uint64_t b = 0; b < (1ull << 32); b += 4099)
    values.push_back(BitCast<float>(static_cast<std::uint32_t>(b)));
  const std::vector<float> edges = EdgeFloats();
  values.insert(values.end(), edges.begin(), edges.end());
  std::vector<std::uint32_t> bits;
  for (std::uint32_t m = 64; m < 4096; ++m) bits.insert(bits.end(), {m, 0x7FFFFF - m, 0x800000 + m});
  for (std::uint32_t b = 0x4A000000; b < 0x4A800000; b += 97) bits.push_back(b);
  for (std::uint32_t d = 0; d < 4096; ++d)
    bits.insert(bits.end(), {0x4A000000 + d, 0x4A7FFFFF - d, 0x4AFFFFFF - d});
  for (const std::uint32_t b : bits)
    values.insert(values.end(), {BitCast<float>(b), BitCast<float>(b ^ 0x80000000u)});
  return values;
}

TEST(NumberChars, ShortestFixedTextOfTheSweep) {
  int differences = 0;
  for (const float f : SweepFloats()) {
    char ours[80], theirs[80];
    const auto a = portable::FixedToChars(ours, ours + sizeof ours, f);
    const auto b = std::to_chars(theirs, theirs + sizeof theirs, f, std::chars_format::fixed);
    ASSERT_EQ(a.ec, b.ec);
    const std::string x(ours, a.ptr), y(theirs, b.ptr);
    if (x != y && ++differences < 20) ADD_FAILURE() << BitCast<std::uint32_t>(f) << ": " << x << " != " << y;
  }
  EXPECT_EQ(differences, 0);
}

// printf's "%.*f": the exact digits rounded, ties to even, at few decimals and at many.
TEST(NumberChars, FixedTextOfGivenDecimals) {
  const std::vector<float> all = SweepFloats();
  int differences = 0;
  for (std::size_t i = 0; i < all.size(); i += 53) {
    const float f = all[i];
    for (const int decimals : {0, 1, 2, 3, 5, 6, 7, 9, 13, 20, 30, 45, 51, 60, 149, 155}) {
      char ours[256], printed[256], theirs[256];
      const auto a = portable::FixedToChars(ours, ours + sizeof ours, f, decimals);
      const auto b = std::to_chars(theirs, theirs + sizeof theirs, f, std::chars_format::fixed, decimals);
      std::snprintf(printed, sizeof printed, "%.*f", decimals, static_cast<double>(f));
      ASSERT_EQ(a.ec, b.ec);
      const std::string x(ours, a.ptr);
      if ((x != std::string(theirs, b.ptr) || x != printed) && ++differences < 20) {
        ADD_FAILURE() << BitCast<std::uint32_t>(f) << " at " << decimals << ": " << x << " != " << printed;
      }
    }
  }
  EXPECT_EQ(differences, 0);
  char buf[32];
  for (const auto& [value, decimals, text] :
       std::vector<std::tuple<float, int, std::string>>{{0.125f, 2, "0.12"},
                                                        {0.375f, 2, "0.38"},
                                                        {2.5f, 0, "2"},
                                                        {3.5f, 0, "4"},
                                                        {-0.0f, 1, "-0.0"},
                                                        {1e10f, 2, "10000000000.00"},
                                                        {9.5f, 0, "10"},
                                                        {0.96875f, 1, "1.0"},
                                                        {1.5f, -1, "1.500000"}}) {
    const auto r = portable::FixedToChars(buf, buf + sizeof buf, value, decimals);
    EXPECT_EQ(std::string(buf, r.ptr), text) << value << " at " << decimals;
  }
}

// The exact text of a double (every float and every midpoint between two floats is one).
std::string ExactText(double value) {
  std::vector<char> buf(400);
  const int n = std::snprintf(buf.data(), buf.size(), "%.160f", value);
  std::string text(buf.data(), static_cast<std::size_t>(n));
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

// A non-negative decimal text one unit of its last digit lower (it is not zero).
std::string OneDown(std::string text) {
  for (std::size_t i = text.size(); i-- > 0;) {
    if (text[i] == '.') continue;
    if (text[i] != '0') {
      --text[i];
      return text;
    }
    text[i] = '9';
  }
  return text;
}

void ExpectReadAlike(const std::string& text, int& differences) {
  float ours = -7.0f, theirs = -7.0f;
  const char* end = text.data() + text.size();
  const auto a = portable::FloatFromChars(text.data(), end, ours);
  const auto b = std::from_chars(text.data(), end, theirs);
  if ((a.ec != b.ec || a.ptr != b.ptr || BitCast<std::uint32_t>(ours) != BitCast<std::uint32_t>(theirs)) &&
      ++differences < 20) {
    ADD_FAILURE() << text.substr(0, 300) << ": " << BitCast<std::uint32_t>(ours) << " "
                  << BitCast<std::uint32_t>(theirs) << " read " << a.ptr - text.data() << " "
                  << b.ptr - text.data();
  }
}

// The midpoints between neighbouring floats, where a reader's rounding is decided: each one
// exactly (a tie, to the even neighbour), a little above and a little below it with the
// difference far beyond the digits that a short reading would keep, as digits and point and
// as digits and exponent, and each float's own shortest text.
TEST(NumberChars, ReaderAtTheMidpoints) {
  std::vector<float> floats = EdgeFloats();
  const std::vector<float> all = SweepFloats();
  for (std::size_t i = 0; i < all.size(); i += 151) floats.push_back(all[i]);
  int differences = 0;
  const std::string far(150, '0');
  for (const float value : floats) {
    const float f = std::fabs(value);
    if (std::isnan(f)) continue;
    char shortest[80];
    ExpectReadAlike(
        std::string(shortest, portable::FixedToChars(shortest, shortest + sizeof shortest, f).ptr),
        differences);
    if (std::isinf(f)) continue;
    const double up = std::nextafter(f, std::numeric_limits<float>::infinity());
    const double high = std::isinf(up) ? std::ldexp(1.0, 128) : up;
    for (const double mid : {(f + high) / 2, (f + static_cast<double>(std::nextafter(f, 0.0f))) / 2}) {
      if (mid <= 0) continue;
      const std::string exact = ExactText(mid);
      const std::string point = exact.find('.') == std::string::npos ? "." : "";
      for (const std::string& text :
           {exact, exact + point + far + "1", OneDown(exact) + point + std::string(150, '9'), "-" + exact}) {
        ExpectReadAlike(text, differences);
        // The same digits with the point moved to their end, and the exponent making up for it.
        std::string digits;
        int decimals = 0;
        bool after = false;
        for (const char ch : text) {
          if (ch == '.') {
            after = true;
          } else {
            digits += ch;
            decimals += after;
          }
        }
        ExpectReadAlike(digits + "e-" + std::to_string(decimals), differences);
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

// Numerals of a fixed random seed: any count of digits, point and exponent, some of them
// with many leading or trailing zeros.
TEST(NumberChars, ReaderOnRandomNumerals) {
  std::uint32_t state = 2024;
  const auto next = [&](std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  int differences = 0;
  for (int i = 0; i < 40000; ++i) {
    std::string text = next(4) == 0 ? "-" : "";
    const std::uint32_t count = next(8) == 0 ? 1 + next(260) : 1 + next(30);
    const std::uint32_t point = next(count + 2);
    const std::uint32_t zeros = next(6) == 0 ? next(60) : 0;
    if (next(3) == 0) text += std::string(zeros, '0');
    for (std::uint32_t k = 0; k < count; ++k) {
      if (k == point) text += '.';
      text += static_cast<char>('0' + next(10));
    }
    if (next(3) == 0) text += std::string(zeros, '0');
    if (next(2) == 0) {
      text += next(2) == 0 ? "e" : "E";
      if (next(2) == 0) text += next(2) == 0 ? "-" : "+";
      text += std::to_string(next(8) == 0 ? next(100000) : next(90));
    }
    ExpectReadAlike(text, differences);
  }
  EXPECT_EQ(differences, 0);
}

// A million digits are read to the end, in time and space that do not grow with them but for
// the reading itself, and the exponent after them still counts.
TEST(NumberChars, ReaderOnHugeNumerals) {
  int differences = 0;
  const std::string zeros(1'000'000, '0');
  for (const std::string& text :
       {"1" + zeros + "e-1000000", "0." + zeros + "1e1000001", "0." + zeros + "1e1000047", "0." + zeros + "1",
        std::string(1'000'000, '9') + "e-999962", std::string(1'000'000, '9') + "e-999961",
        "1." + zeros + "1e38", "3.4028235677973366163753939545814256844" + zeros + "1e38",
        "3.4028235677973366163753939545814256844" + zeros + "e38", zeros + "e99999999999999999999999999",
        "1" + zeros + "e-99999999999999999999999999", "1" + zeros + "e-1000045", "7" + zeros + "e-1000046"}) {
    ExpectReadAlike(text, differences);
  }
  EXPECT_EQ(differences, 0);
}
#endif

TEST(NumberChars, FixedWriterReportsAShortBuffer) {
  char buf[4];
  EXPECT_EQ(portable::FixedToChars(buf, buf + sizeof buf, 12345.0f).ec, std::errc::value_too_large);
  EXPECT_EQ(FixedToChars(buf, buf + sizeof buf, 12345.0f).ec, std::errc::value_too_large);
  const auto r = portable::FixedToChars(buf, buf + sizeof buf, -1.5f);
  EXPECT_EQ(std::string(buf, r.ptr), "-1.5");
}

TEST(NumberChars, BitCastGivesTheBits) {
  EXPECT_EQ(BitCast<std::uint32_t>(1.0f), 0x3F800000u);
  EXPECT_EQ(BitCast<std::uint64_t>(-2.0), 0xC000000000000000u);
  EXPECT_EQ(BitCast<float>(0x7F7FFFFFu), 3.4028235e38f);
}

}  // namespace
}  // namespace ragy
