#pragma once

#include <cstdint>

namespace ragy {

// The local time of day in hundredths of a second since midnight, as the old machine's clock
// gave it. A front end that has no clock of its own (a script supplies one) need not call it.
std::int32_t LocalTimeOfDay();

}  // namespace ragy
