/*
 * Keeps a 24-bit state that Draw steps and divides by 2^24, and that Reseed replaces except for
 * its low byte.
 */
#include "state/random.h"

#include "platform/host/number_chars.h"

namespace ragy {

float RandomGenerator::Draw() {
  // Wrapping at 32 bits leaves the low 24 bits exact.
  state = (16598013u * state + 12820163u) & 0xFFFFFFu;
  return static_cast<float>(state) / 16777216.0f;
}

void RandomGenerator::Reseed(float seconds) {
  const auto bits = BitCast<std::uint64_t>(static_cast<double>(seconds));
  const auto top = static_cast<std::uint32_t>((bits >> 48) ^ (bits >> 32)) & 0xFFFFu;
  state = (state & 0xFFu) | (top << 8);
}

}  // namespace ragy
