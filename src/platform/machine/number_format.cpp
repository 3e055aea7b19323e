#include "platform/machine/number_format.h"

#include <algorithm>
#include <cmath>

#include "platform/host/number_chars.h"

namespace ragy {

std::string NumberText(float value) {
  const double v = std::fabs(static_cast<double>(value));
  // A tiny negative value that rounds to zero is written as zero.
  const auto withSign = [&](const std::string& digits) {
    return (value < 0 && digits != "0" ? "-" : " ") + digits;
  };
  if (std::isinf(v) || std::isnan(v)) return withSign(std::isnan(v) ? "nan" : "inf");
  // As printf's "%.*f" writes it (a float has at most 39 digits before the point, and here at
  // most 51 after it).
  const auto fixed = [&](int decimals) {
    char buf[128];
    const auto r = FixedToChars(buf, buf + sizeof buf, std::fabs(value), decimals);
    return std::string(buf, r.ptr);
  };
  if (v == std::floor(v)) return withSign(fixed(0));
  // At most seven significant digits in fixed notation, trailing zeros dropped.
  const int magnitude = static_cast<int>(std::floor(std::log10(v)));
  std::string digits = fixed(std::max(0, 6 - magnitude));
  if (digits.find('.') != std::string::npos) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  return withSign(digits);
}

std::string ScreenNumber(float value) { return NumberText(value) + " "; }

}  // namespace ragy
