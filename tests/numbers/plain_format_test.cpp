/*
 * Checks a small printf-style formatter against the C library's vsnprintf. Both go through one
 * variadic helper, which turns the returned count and the buffer's text into a single string, so
 * one comparison covers both. The formats are run over a range of buffer sizes, and conversions
 * outside the accepted set must end the process.
 */
#include "platform/host/plain_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace ragy {
namespace {

// What a formatter gives for a buffer of `size` (none for 0): its count and the text.
std::string Formatted(int (*format)(char*, std::size_t, const char*, va_list), std::size_t size,
                      const char* text, ...) {
  char buf[64];
  std::fill(std::begin(buf), std::end(buf), '#');
  va_list args;
  va_start(args, text);
  // A va_list is used up by the call that reads it, so each formatter gets its own Formatted call.
  // With size 0 only the count is compared.
  const int count = format(size == 0 ? nullptr : buf, size, text, args);
  va_end(args);
  return std::to_string(count) + ":" + (size == 0 ? "" : std::string(buf));
}

int Library(char* out, std::size_t size, const char* format, va_list args) {
  return std::vsnprintf(out, size, format, args);
}

// The formats of libc++'s messages, at every buffer size from none to more than enough.
TEST(PlainFormat, WritesLibcxxMessagesAsTheCLibraryDoes) {
  const char* path = "/home/a b/ragyinta";
  // Sizes must stay within the 64 bytes of Formatted's buffer.
  for (std::size_t size = 0; size < 48; ++size) {
    // INT_MIN has no positive int counterpart, so a plain negation would overflow; its text takes
    // 25 characters and fits from size 26.
    for (const int number : {0, 7, -1, 12345, INT_MAX, INT_MIN}) {
      EXPECT_EQ(Formatted(PlainFormat, size, "Unknown error %d", number),
                Formatted(Library, size, "Unknown error %d", number))
          << size;
    }
    // The text passes 47 characters by the end of the path, so it is cut at every size here while
    // the count still gives the full length.
    EXPECT_EQ(
        Formatted(PlainFormat, size, "filesystem error: %s [\"%s\"] [\"%s\"]", "in rename: gone", path, ""),
        Formatted(Library, size, "filesystem error: %s [\"%s\"] [\"%s\"]", "in rename: gone", path, ""))
        << size;
    EXPECT_EQ(Formatted(PlainFormat, size, "cannot access path \"%s\"", path),
              Formatted(Library, size, "cannot access path \"%s\"", path))
        << size;
    EXPECT_EQ(Formatted(PlainFormat, size, "100%% %s", nullptr),
              Formatted(Library, size, "100%% %s", nullptr))
        << size;
    EXPECT_EQ(Formatted(PlainFormat, size, "call to getcwd failed"),
              Formatted(Library, size, "call to getcwd failed"))
        << size;
  }
}

TEST(PlainFormatDeathTest, AbortsOnAnotherConversion) {
  EXPECT_DEATH(Formatted(PlainFormat, 16, "%f", 1.5), "");
  // A width is refused even though plain %d is accepted.
  EXPECT_DEATH(Formatted(PlainFormat, 16, "%5d", 1), "");
}

}  // namespace
}  // namespace ragy
