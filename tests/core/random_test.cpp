// The random generator: its start, its reseeding from the clock and its draws.
#include "state/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ragy::test {
namespace {

// Worked out by hand for the clock reading 12:34:56.78:
//   t = ((12 * 60 + 34) * 60 + 56) * 100 + 78 = 4529678 hundredths, 45296.78 s.
//   In single precision (24 bits; 2^15 <= t < 2^16, so steps of 2^-8): 45296 + 200/256 =
//   45296.78125 = 1.0110000111100001 1001b * 2^15.
//   As a double: exponent 1023 + 15 = 0x40E, fraction 0110 0001 1110 0001 1001 0...:
//   0x40E6'1E19'0000'0000. The two top words 0x40E6 xor 0x1E19 = 0x5EFF.
//   From the start state 327680 = 0x050000 (low byte 0x00): 0x5EFF00 = 6225664.
constexpr float kSeconds = 45296.78125f;
constexpr std::uint32_t kReseeded = 0x5EFF00;
//   Draw 1: 16598013 * 6225664 + 12820163 = 103333664825795 = 6159166 * 2^24 + 6463939.
//   Draw 2: 16598013 * 6463939 + 12820163 = 107288556373370 = 6394896 * 2^24 + 4883834.
constexpr std::uint32_t kFirst = 6463939, kSecond = 4883834;
//   6463939 / 2^24 = 0.38528..., times 13 = 5.0087 -> column 6;
//   4883834 / 2^24 = 0.29110..., times 7 = 2.0377 -> row 3.
constexpr int kColumn = 6, kRow = 3;

TEST(Random, StartsAt327680) { EXPECT_EQ(RandomGenerator{}.state, 327680u); }

TEST(Random, ReseedPutsTheWordsOfTheClockIntoBitsEightToTwentyThree) {
  RandomGenerator r;
  r.Reseed(45296.78f);  // the clock's value, rounded once to single precision
  EXPECT_EQ(r.state, kReseeded);
  r.Reseed(kSeconds);
  EXPECT_EQ(r.state, kReseeded);

  // Bits 0..7 keep their value.
  r.state = 0xABCDEF;
  r.Reseed(kSeconds);
  EXPECT_EQ(r.state, 0x5EFFEFu);

  // Midnight: the double 0.0 has only zero words.
  r.state = 0xFFFFFF;
  r.Reseed(0.0f);
  EXPECT_EQ(r.state, 0x0000FFu);
}

TEST(Random, DrawsAfterAReseed) {
  RandomGenerator r;
  r.Reseed(kSeconds);
  const float first = r.Draw();
  EXPECT_EQ(r.state, kFirst);
  EXPECT_EQ(first, static_cast<float>(kFirst) / 16777216.0f);
  const float second = r.Draw();
  EXPECT_EQ(r.state, kSecond);
  EXPECT_EQ(static_cast<int>(std::floor(first * 13.0f)) + 1, kColumn);
  EXPECT_EQ(static_cast<int>(std::floor(second * 7.0f)) + 1, kRow);
}

TEST(Random, DrawsStayBelowOneAndTheStateIn24Bits) {
  // 2^24 - 1 is the largest state: its value must still be below 1 in single precision.
  RandomGenerator r;
  for (int k = 0; k < 100000; ++k) {
    const float v = r.Draw();
    ASSERT_LT(r.state, 1u << 24);
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
  }
  // (16598013 * 0 + 12820163) mod 2^24 from state 0.
  r.state = 0;
  r.Draw();
  EXPECT_EQ(r.state, 12820163u);
}

}  // namespace
}  // namespace ragy::test
