#pragma once

#include <vector>

#include "platform/host/drive.h"
#include "platform/machine/platform.h"
#include "scores/first_table.h"
#include "shell/start_program.h"
#include "support/bot.h"
#include "support/scripted.h"

namespace ragy::test {

// The whole program driven by a BotFrontEnd on a drive in a temporary folder. `program`
// points at the program of the latest start while the run lasts.
struct BotRun {
  TempDir dir;
  Drive drive{dir.Path() / "drive", {"basic"}};
  BotFrontEnd bot;
  Platform io{bot, drive};
  Program* program = nullptr;
  int starts = 0;

  int Run() {
    bot.state = [this]() -> const State* { return program ? &program->s : nullptr; };
    drive.CreateIfMissing(ScoreDriveSeed());
    return RunProgram(io, [this](Program& p) {
      program = &p;
      ++starts;
    });
  }
};

// Arrow key names that take the cursor from one cell to another, then "space".
std::vector<std::string> KeysToSwitch(int fromColumn, int fromRow, int toColumn, int toRow);

}  // namespace ragy::test
