#pragma once

#include <string_view>

namespace ragy {

// Writes "ragyinta: TEXT" and a newline to standard error in one write, so that lines of two
// programs on one terminal never interleave. It goes through the C library alone: the web
// edition carries no streams (and their locales), and its standard error is the console.
void WriteErrorLine(std::string_view text);

}  // namespace ragy
