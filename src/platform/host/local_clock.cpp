#include "platform/host/local_clock.h"

#include <algorithm>
#include <ctime>

namespace ragy {

std::int32_t LocalTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  const int seconds = std::min(local.tm_sec, 59);  // a leap second counts as the one before
  return ((local.tm_hour * 60 + local.tm_min) * 60 + seconds) * 100 +
         static_cast<int>(now.tv_nsec / 10'000'000);
}

}  // namespace ragy
