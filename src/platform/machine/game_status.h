#pragma once

#include <array>

#include "platform/machine/board_layout.h"
#include "platform/machine/screen_text.h"

namespace ragy {

// What the program waits for at a poll of the keyboard, as a pointer's press needs to know it.
enum class Awaiting {
  kNothing,    // no poll, or one that no press can answer
  kAnyKey,     // the instructions, a won board or half, the error report: any key goes on
  kBoardKeys,  // a turn of a board: the arrow keys and Space
  kLine,       // the line editor (the player's name)
  kNewGame,    // the new-game question, I or N
};

// Where the game waits for a key, as the game names each of its waits.
enum class Wait {
  kNone,          // no poll, or one the game did not name
  kInstructions,  // the instructions screen
  kBoardTurn,     // a turn of a board
  kBoardWon,      // "Ez sikerült !" after a won board
  kHalfWon,       // "Gratulálok !" after the third and the sixth board
  kNameEntry,     // the player's name for the table
  kNewGame,       // "UJ JÁTÉK (I/N)"
  kErrorReport,   // "Hit any key to return to system"
};

// What a press or a pad's button can answer at a wait.
constexpr Awaiting AwaitingAt(Wait wait) {
  switch (wait) {
    case Wait::kInstructions:
    case Wait::kBoardWon:
    case Wait::kHalfWon:
    case Wait::kErrorReport:
      return Awaiting::kAnyKey;
    case Wait::kBoardTurn:
      return Awaiting::kBoardKeys;
    case Wait::kNameEntry:
      return Awaiting::kLine;
    case Wait::kNewGame:
      return Awaiting::kNewGame;
    case Wait::kNone:
      break;
  }
  return Awaiting::kNothing;
}

// What a front end may show outside the picture (a window's title, a web page's status line)
// and what a press on the picture means: the game's figures as they stand. The program that
// runs supplies them through the platform, so the game's own code never hears of them.
// Board 0 means no board has been drawn yet.
struct GameStatus {
  int board = 0;
  int moves = 0;
  // What a press can answer at this poll's wait (`wait`).
  Awaiting awaiting = Awaiting::kNothing;
  // The cursor's cell (column and row from 1) while a board is played.
  int cursorColumn = 0;
  int cursorRow = 0;
  // The Felad:F10 and Kilép:F12 boxes are on the screen, and their keys act at this poll.
  bool keyBoxes = false;

  // For a front end that tells the game in words. The board's screen is shown, its panels
  // beside the field (from the first board's drawing to the end of the game's last half).
  bool boardScreen = false;
  // While the field shows the lamps: each lit or dark, row by row (lamps[(row - 1) *
  // kBoardColumns + column - 1]), how many are lit and how many the board asks for.
  bool lampsShown = false;
  std::array<bool, kBoardColumns * kBoardRows> lamps{};
  int lit = 0;
  int target = 0;
  // What the screen says, cell by cell; the platform fills it in at every poll.
  ScreenText screen{};
  // The wait of this poll as the game names it.
  Wait wait = Wait::kNone;
};

}  // namespace ragy
