#pragma once

#include <functional>

#include "state/program.h"

namespace ragy {

// Runs the program until it ends, starting afresh after every restart; returns the exit status.
// The error report of a platform failure is shown here. `onStart` sees every fresh program
// before it starts (tests watch the state through it).
int RunProgram(Platform& io, const std::function<void(Program&)>& onStart = nullptr);

// The start-up: arms F10 and F12, shows the instructions, enters the graphics mode, builds the
// images and plays. Never returns.
[[noreturn]] void StartProgram(Program& p);

}  // namespace ragy
