#pragma once

#include <cstdint>
#include <cstddef>
#include <string>
#include <string_view>

namespace ragy {

// FNV-1a, in pieces: a cut or a changed byte shows, which is all that a check sum must do here.
inline constexpr std::uint64_t kCheckSumStart = 14695981039346656037ull;

inline std::uint64_t CheckSum(std::string_view text, std::uint64_t h = kCheckSumStart) {
  for (const char c : text) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// Sixteen hex digits, without printf, which the page's program does without.
inline std::string CheckSumText(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (std::size_t n = 16; n-- > 0; value >>= 4) text[n] = kDigits[value & 15];
  return text;
}

}  // namespace ragy
