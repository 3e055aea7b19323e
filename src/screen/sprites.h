#pragma once

#include "state/program.h"

namespace ragy {

// Draws the five images in the top-left corner of the screen, captures them and wipes the
// screen again.
void BuildSprites(Program& p);

}  // namespace ragy
