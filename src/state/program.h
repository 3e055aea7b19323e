#pragma once

#include <array>

#include "platform/machine/board_layout.h"
#include "platform/machine/image.h"
#include "platform/machine/platform.h"
#include "state/random.h"
#include "state/score_table.h"

namespace ragy {

// Everything the program keeps while it runs, all zero or empty at every start and restart.
// The names are the game's own.
struct State {
  // Lamp states by column and row, both from 0; column 0 and row 0 are not on the board.
  std::array<std::array<float, kBoardRows + 1>, kBoardColumns + 1> LampGrid{};
  float LitCount = 0;
  float MoveCount = 0;
  float BoardInHalf = 0;
  float HandicapOn = 0;
  float SwitchesSinceFlip = 0;

  float CursorX = 0;
  float CursorY = 0;
  Image CursorBackground;

  Image LampOffSprite;
  Image LampOnSprite;
  Image CursorSprite;
  Image QuitLabelSprite;
  Image GiveUpLabelSprite;

  RandomGenerator Random;
  ScoreRows ScoreTable;

  float TargetLit() const { return 81 + BoardInHalf; }
  float BoardNumber() const { return 3 * HandicapOn + BoardInHalf + 1; }
};

// The program: its state and the platform it runs on. The game's operations take it whole.
struct Program {
  Platform& io;
  State s;
};

}  // namespace ragy
