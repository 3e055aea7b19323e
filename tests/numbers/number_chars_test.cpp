#include "platform/number_chars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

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
