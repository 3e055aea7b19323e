#pragma once

#include <functional>
#include <string>

#include "state/program.h"

namespace ragy::test {

// Six boards won by the bot from the instructions on, with the clock at 00:00:00.00 throughout,
// on a drive with the first table; the run ends at the name entry, where the bot has no keys
// left. The same every time: the clock stands still.
struct WonGame {
  std::string script;  // the bot's keys as script lines ("key space"), with the marks among them
  float moves = 0;     // the game's count of switchings
  int status = 0;      // the run's exit status: 3 when it ended at the name entry
};

// `mark`, asked at every poll before the bot's keys, gives a script line to put there, or an
// empty one.
WonGame PlayWonGame(const std::function<std::string(const State&)>& mark = {});

}  // namespace ragy::test
