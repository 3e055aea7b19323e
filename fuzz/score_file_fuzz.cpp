// The score-file reader on any bytes: no crash, no sanitizer report, and every table it reads
// is written as bytes that read back to the same table, and that write again unchanged.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "scores/score_format.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "score file round trip: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto rows = ragy::ParseScoreFile(bytes);
  if (!rows) return 0;
  for (int r = 1; r <= 9; ++r) {
    if (!std::isfinite((*rows)[r].count)) Fail("a count that is not finite");
  }
  const std::string written = ragy::FormatScoreFile(*rows);
  const auto again = ragy::ParseScoreFile(written);
  if (!again) Fail("the written file does not read");
  for (int r = 1; r <= 9; ++r) {
    if ((*again)[r].name != (*rows)[r].name) Fail("a name changed");
    if ((*again)[r].count != (*rows)[r].count) Fail("a count changed");
  }
  if (ragy::FormatScoreFile(*again) != written) Fail("the second writing differs");
  return 0;
}
