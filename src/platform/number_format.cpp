#include "platform/number_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ragy {

std::string NumberText(float value) {
  const double v = std::fabs(static_cast<double>(value));
  // A tiny negative value that rounds to zero is written as zero.
  const auto withSign = [&](const std::string& digits) {
    return (value < 0 && digits != "0" ? "-" : " ") + digits;
  };
  char buf[400];
  if (std::isinf(v) || std::isnan(v)) return withSign(std::isnan(v) ? "nan" : "inf");
  if (v == std::floor(v)) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return withSign(buf);
  }
  // At most seven significant digits in fixed notation, trailing zeros dropped.
  const int magnitude = static_cast<int>(std::floor(std::log10(v)));
  const int decimals = std::max(0, 6 - magnitude);
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string digits = buf;
  if (digits.find('.') != std::string::npos) {
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  return withSign(digits);
}

std::string ScreenNumber(float value) { return NumberText(value) + " "; }

}  // namespace ragy
