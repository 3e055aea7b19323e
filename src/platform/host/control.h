#pragma once

#include <string>

namespace ragy {

// Thrown to unwind the game to the start-up loop, which starts the program afresh.
struct RestartRequest {};

// Thrown to end the run with an exit status.
struct EndRequest {
  int status = 0;
  // The game itself ended the run (F12, the answer N), not its surroundings (a window closed).
  bool byGame = false;
};

// A failure of the platform: the start-up loop shows the error report and ends with status 1.
struct PlatformError {
  std::string text;
  // The host's errno behind it, where there is one, for a message outside the game's own.
  int cause = 0;
};

}  // namespace ragy
