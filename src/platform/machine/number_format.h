#pragma once

#include <string>

namespace ragy {

// A number as the program prints it: a blank (or "-" when negative), the digits, a blank.
std::string ScreenNumber(float value);
// The same without the trailing blank: the count text of the score file.
std::string NumberText(float value);

}  // namespace ragy
