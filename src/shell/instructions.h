#pragma once

#include "state/program.h"

namespace ragy {

// The instructions on the text screen, until any key.
void ShowInstructions(Program& p);

}  // namespace ragy
