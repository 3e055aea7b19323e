#include "platform/number_format.h"

#include <cmath>
#include <cstdio>

namespace ragy {

std::string NumberText(float value) {
  double v = value;
  std::string out = v < 0 ? "-" : " ";
  v = std::fabs(v);
  char buf[400];
  if (std::isinf(v) || std::isnan(v)) {
    out += std::isnan(v) ? "nan" : "inf";
    return out;
  }
  if (v == std::floor(v)) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return out + buf;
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
  if (digits == "0") out = " ";  // a tiny negative value rounded to zero
  return out + digits;
}

std::string ScreenNumber(float value) { return NumberText(value) + " "; }

}  // namespace ragy
