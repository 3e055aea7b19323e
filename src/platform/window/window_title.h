#pragma once

#include <string>

#include "platform/machine/game_status.h"

namespace ragy {

// The window's title: the program's name, then the board and the switchings so far while a
// game is played ("ragyinta · 4/6 · 57"), then the first line of a notice for the player when
// there is one.
std::string WindowTitle(const GameStatus& status, const std::string& notice);

}  // namespace ragy
