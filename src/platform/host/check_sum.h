#pragma once

#include <cstdint>
#include <cstdio>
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

inline std::string CheckSumText(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace ragy
