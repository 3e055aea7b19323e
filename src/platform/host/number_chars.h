#pragma once

#include <charconv>
#include <cstring>
#include <system_error>
#include <type_traits>
#include <version>

#if defined(__cpp_lib_bit_cast)
#include <bit>
#endif

namespace ragy {

// std::bit_cast, and the float forms of std::to_chars and std::from_chars, where the standard
// library has them; the same results from our own code where it has not (the web build's
// older libc++). Both ways give the same texts and the same readings, byte for byte.

template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) To BitCast(const From& from) {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
#endif
}

struct FloatCharsResult {
  const char* ptr;
  std::errc ec;
};

namespace portable {
// The shortest fixed notation that reads back as `value` (whole numbers with all their
// digits), as std::to_chars(first, last, value, std::chars_format::fixed) writes it.
std::to_chars_result FixedToChars(char* first, char* last, float value);
// `value` with `decimals` digits after the point (none and no point for 0, 6 for less), its
// exact digits rounded to nearest with ties to even, as std::to_chars(first, last, value,
// std::chars_format::fixed, decimals) and printf's "%.*f" write it.
std::to_chars_result FixedToChars(char* first, char* last, float value, int decimals);
// Reads a float as std::from_chars(first, last, value) does (std::chars_format::general): an
// optional '-', then digits with an optional point and exponent, or inf, infinity, nan,
// nan(...). On error `value` is left as it was.
FloatCharsResult FloatFromChars(const char* first, const char* last, float& value);
}  // namespace portable

inline std::to_chars_result FixedToChars(char* first, char* last, float value) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value, std::chars_format::fixed);
#else
  return portable::FixedToChars(first, last, value);
#endif
}

inline std::to_chars_result FixedToChars(char* first, char* last, float value, int decimals) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value, std::chars_format::fixed, decimals);
#else
  return portable::FixedToChars(first, last, value, decimals);
#endif
}

inline FloatCharsResult FloatFromChars(const char* first, const char* last, float& value) {
#if defined(__cpp_lib_to_chars)
  const auto r = std::from_chars(first, last, value);
  return {r.ptr, r.ec};
#else
  return portable::FloatFromChars(first, last, value);
#endif
}

}  // namespace ragy
