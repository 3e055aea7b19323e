// Prints what the number helper gives for every case of the table, one line a case, so the
// native and the web build can be compared line for line.
#include <cstdio>

#include "number_cases.h"

int main() {
  for (const auto& text : ragy::number_cases::Texts()) {
    std::printf("read \"%s\" %s\n", text.c_str(), ragy::number_cases::DescribeRead(text).c_str());
  }
  for (float f : ragy::number_cases::Floats(200000)) {
    std::printf("write %s\n", ragy::number_cases::DescribeWrite(f).c_str());
  }
  return 0;
}
