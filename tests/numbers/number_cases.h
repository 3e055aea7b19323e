#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ragy::number_cases {

// Texts for the float reader: ordinary numerals, the edges of the range, subnormals, long
// digit strings, and the forms it must stop at or refuse (hexadecimal, a '+', blanks, ...).
std::vector<std::string> Texts();
// Floats for the fixed writer: edges and whole numbers, then `randomCount` bit patterns of a
// fixed seed over the whole range.
std::vector<float> Floats(int randomCount);

// One line a case, stating exactly what the helper gave: for a text, the error, the length
// read and the bits of the value; for a float, its bits and its fixed text.
std::string DescribeRead(const std::string& text);
std::string DescribeWrite(float value);
// For a float, its bits, the text the program prints and the score file's count text.
std::string DescribeNumber(float value);

}  // namespace ragy::number_cases
