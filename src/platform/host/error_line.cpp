/*
 * Joins prefix, text and newline in one string, so a single fwrite carries them.
 */
#include "platform/host/error_line.h"

#include <cstdio>
#include <string>

namespace ragy {

void WriteErrorLine(std::string_view text) {
  std::string line = "ragyinta: ";
  line.append(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace ragy
