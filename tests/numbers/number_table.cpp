// Prints what the number helper gives for every case of the table, one line a case, so the
// native and the web build can be compared line for line.
#include <cstdio>
#include <vector>

#include "number_cases.h"

int main() {
  for (const auto& text : ragy::number_cases::Texts()) {
    std::printf("read \"%s\" %s\n", text.c_str(), ragy::number_cases::DescribeRead(text).c_str());
  }
  const std::vector<float> floats = ragy::number_cases::Floats(200000);
  for (float f : floats) std::printf("write %s\n", ragy::number_cases::DescribeWrite(f).c_str());
  // The program's own texts of the edges and of every 8th random float.
  for (std::size_t i = 0; i < floats.size(); i += i < 512 ? 1 : 8) {
    std::printf("number %s\n", ragy::number_cases::DescribeNumber(floats[i]).c_str());
  }
  return 0;
}
