#pragma once

#include "state/program.h"

namespace ragy {

// Back to the 80x25 text screen; the start-up loop makes the state fresh and starts again.
[[noreturn]] void RestartProgram(Program& p);
// The display returns to the mode the program started in, and the run ends with status 0.
[[noreturn]] void EndProgram(Program& p);

}  // namespace ragy
