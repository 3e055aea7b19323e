#pragma once

#include <cstdint>

namespace ragy {

// The program's random generator: a 24-bit linear congruential state.
struct RandomGenerator {
  static constexpr std::uint32_t kStart = 327680;

  std::uint32_t state = kStart;

  // The next value in [0, 1).
  float Draw();
  // Reseeds from the time of day `seconds` (since midnight, in single precision): the top two
  // 16-bit words of its double-precision pattern, exclusive-or'ed, become bits 8..23.
  void Reseed(float seconds);
};

}  // namespace ragy
