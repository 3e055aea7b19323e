/*
 * Supplies cases for checking how numbers are read and written, and puts each result on one line
 * of text. Texts gives strings to read, Floats gives values to write, and the Describe functions
 * turn one case each into its line. The lines carry the float's bits in hex, so results that
 * differ only in the last bit or in the sign of zero still compare as different. Both lists keep a
 * fixed order, and the random values come from a fixed seed.
 */
#include "number_cases.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/host/number_chars.h"
#include "platform/machine/number_format.h"
#include "scores/score_format.h"

namespace ragy::number_cases {

std::vector<std::string> Texts() {
  // Whole numbers above 2^24 = 16777216 no longer all fit a float: 16777217 is a tie that goes to
  // the even neighbour 16777216, and 16777219 one that goes up to 16777220. Near zero, 7e-46 lies
  // just under half of the smallest float and 7.006492321624086e-46 just over it.
  std::vector<std::string> texts = {
      "0",
      "-0",
      "1",
      "-1",
      "57",
      " 57",
      "+57",
      "57 ",
      "3.14159",
      ".5",
      "5.",
      ".",
      "-",
      "",
      "e5",
      "1e",
      "1e+",
      "1e-",
      "1e5",
      "1E5",
      "1e+5",
      "1e-5",
      "1.5e3x",
      "12,5",
      "0x10",
      "0x1p3",
      "0X1P-2",
      "1p3",
      "inf",
      "-inf",
      "INF",
      "Infinity",
      "infinit",
      "infinityx",
      "nan",
      "-nan",
      "NaN",
      "nan()",
      "nan(123)",
      "nan(abc_1)",
      "nan(",
      "nan(1",
      "nan(!)",
      "in",
      "na",
      "3.4028234e38",
      "3.4028235e38",
      "3.4028236e38",
      "3.5e38",
      "1e39",
      "-1e39",
      "1e1000000",
      "1e-1000000",
      "1.17549435e-38",
      "1.1754942e-38",
      "1e-40",
      "1.4e-45",
      "1.401298464324817e-45",
      "7e-46",
      "7.006492321624086e-46",
      "7.006492321624087e-46",
      "1e-46",
      "0.0000000000000000000000000000000000000000000001",
      "16777216",
      "16777217",
      "16777218",
      "16777219",
      "33554433",
      "4294967295",
      "99999996802856924650656260769173209088",
      "0.1",
      "0.2",
      "0.3",
      "2.5e-1",
      "1000000000000000000000000000000000000000000000000000e-50",
      "000000000000000000001",
      "00.00100",
      "1.00000005960464477539062",
      "1.000000059604644775390625",
      "1.000000059604644775390626",
      "0.000000000000000000000000000000000000000000000000000000000000e999999999999999999999",
      "1e-999999999999999999999",
      "9e99999999999999999999999",
      "1.5e+0000000000000003",
      "1.5e-0"};
  // 400 nines are beyond even a double, while the same digits after "0." round to 1.
  std::string many(400, '9');
  texts.push_back(many);
  texts.push_back("0." + many);
  texts.push_back("1." + std::string(300, '0') + "1");
  // Midpoints between floats exactly (a tie: to the even one), and a little above and below
  // them far past the digits a short reading keeps: above the largest float, between zero and
  // the smallest, below a power of two (half the gap above it), above 1.
  const std::string far(200, '0');
  // The first midpoint keeps its bare point at the end so that the digits added below become a
  // fraction; without it they would multiply the number by a huge power of ten.
  for (const std::string mid :
       {"340282356779733661637539395458142568448.",
        "0.00000000000000000000000000000000000000000000070064923216240853546186479164495806564"
        "0130970938257885878534141944895541342930300743319094181060791015625",
        "1.999999940395355224609375", "1.000000059604644775390625"}) {
    // Takes one off the last digit, borrowing leftwards through zeros and stepping over the point.
    // With nines added, the result is just under the midpoint: 1.999999940395355224609375 becomes
    // 1.999999940395355224609374999...
    std::string below = mid;
    for (std::size_t i = below.size(); i-- > 0;) {
      if (below[i] == '.') continue;
      if (below[i] != '0') {
        --below[i];
        break;
      }
      below[i] = '9';
    }
    // The midpoint itself, a hair above it, a hair below it, and the one above with a minus sign.
    texts.insert(texts.end(), {mid, mid + far + "1", below + std::string(200, '9'), "-" + mid + far + "1"});
  }
  return texts;
}

// The result holds the fixed cases first, then at most randomCount random ones; a count of 0 adds
// none.
std::vector<float> Floats(int randomCount) {
  constexpr float kMax = std::numeric_limits<float>::max();
  // From 2^21 to 2^22 floats step by a quarter, so 2097152.25 and 2097152.75 are exact. 8388607.5
  // is the largest float with a half; the literal 8388608.5f is a tie and becomes 8388608.
  std::vector<float> values = {0.0f,
                               -0.0f,
                               1.0f,
                               -1.0f,
                               0.1f,
                               0.5f,
                               1.5f,
                               57.0f,
                               300.0f,
                               2000.0f,
                               1234.5678f,
                               16777216.0f,
                               16777218.0f,
                               1e10f,
                               1e20f,
                               1e30f,
                               1e38f,
                               kMax,
                               -kMax,
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::denorm_min(),
                               1e-40f,
                               1e-10f,
                               3.0e-5f,
                               0.3f,
                               2.0f / 3.0f,
                               123456.7f,
                               8388607.5f,
                               8388608.5f,
                               2097152.25f,
                               2097152.75f,
                               4194303.75f,
                               -3000000.25f,
                               std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
  for (int e = -45; e <= 38; ++e) values.push_back(std::pow(10.0f, static_cast<float>(e)));
  // From the smallest subnormal, 2^-149, to the largest power of two a float holds, 2^127.
  for (int e = -149; e <= 127; ++e) values.push_back(std::ldexp(1.0f, e));
  std::uint32_t state = 12345;
  for (int i = 0; i < randomCount; ++i) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after few steps, so two shifted copies are mixed.
    // The right shift leaves bit 31 empty; the sign comes from the left shift alone.
    const std::uint32_t bits = (state >> 1) ^ (state << 7);
    const float f = BitCast<float>(bits);
    // Random bits can also give infinities and subnormals, which stay in. Only NaNs are dropped,
    // so fewer than randomCount values may be added.
    if (!std::isnan(f)) values.push_back(f);
  }
  return values;
}

std::string DescribeRead(const std::string& text) {
  float value = -7.0f;  // stays when the reading fails
  const auto r = FloatFromChars(text.data(), text.data() + text.size(), value);
  // Error numbers differ between the C libraries: the name is what must match.
  const char* ec = r.ec == std::errc{}                      ? "ok"
                   : r.ec == std::errc::invalid_argument    ? "invalid_argument"
                   : r.ec == std::errc::result_out_of_range ? "result_out_of_range"
                                                            : "other";
  char line[96];
  // If the reading of "57 " stops at the blank, the line is "ec=ok read=2 bits=42640000". A NaN is
  // reduced to its sign, 1 or 0, because its other bits carry no number; an untouched value shows
  // as c0e00000, the bits of -7.
  std::snprintf(line, sizeof line, "ec=%s read=%d bits=%08x", ec, static_cast<int>(r.ptr - text.data()),
                std::isnan(value) ? (std::signbit(value) ? 1u : 0u) : BitCast<std::uint32_t>(value));
  return line;
}

std::string DescribeNumber(float value) {
  char bits[16];
  std::snprintf(bits, sizeof bits, "%08x ", BitCast<std::uint32_t>(value));
  // The bar parts the two texts, so that a blank at the end of the first stays visible.
  return bits + ScreenNumber(value) + "|" + CountText(value);
}

std::string DescribeWrite(float value) {
  char buf[80];
  const auto r = FixedToChars(buf, buf + sizeof buf, value);
  char bits[16];
  std::snprintf(bits, sizeof bits, "%08x ", BitCast<std::uint32_t>(value));
  // The characters are not closed by a null, so r.ptr marks their end. An error of any kind gives
  // the same fixed words in place of the buffer.
  return bits + (r.ec == std::errc{} ? std::string(buf, r.ptr) : std::string("(too long)"));
}

}  // namespace ragy::number_cases
