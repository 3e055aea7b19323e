/*
 * Each function sets the display mode first, then throws its request to the start-up loop.
 */
#include "state/program_control.h"

#include "platform/host/control.h"

namespace ragy {

void RestartProgram(Program& p) {
  p.io.EnterTextMode();
  throw RestartRequest{};
}

void EndProgram(Program& p) {
  p.io.RestoreStartMode();
  throw EndRequest{0, true};
}

}  // namespace ragy
