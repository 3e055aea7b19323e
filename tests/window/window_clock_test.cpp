// The window's clock: the system's local time of day, in hundredths of a second.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/host/local_clock.h"

namespace ragy {
namespace {

// The local time of day now, in milliseconds since midnight.
std::int64_t LocalMillis() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return ((local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 1000LL +
         now.tv_nsec / 1'000'000;
}

TEST(WindowClock, ReadsTheLocalTimeOfDayInHundredths) {
  int compared = 0;
  for (int i = 0; i < 5; ++i) {
    const std::int64_t before = LocalMillis();
    const std::int32_t reading = LocalTimeOfDay();
    const std::int64_t after = LocalMillis();
    std::this_thread::sleep_for(std::chrono::milliseconds(37));
    if (after < before) continue;  // midnight came between them
    ++compared;
    EXPECT_GE(reading, before / 10) << "a reading of " << reading << " between " << before << " and " << after
                                    << " ms";
    EXPECT_LE(reading, after / 10) << "a reading of " << reading << " between " << before << " and " << after
                                   << " ms";
    EXPECT_LT(reading, 24 * 60 * 60 * 100);
  }
  EXPECT_GE(compared, 4);
}

}  // namespace
}  // namespace ragy
