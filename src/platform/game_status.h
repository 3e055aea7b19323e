#pragma once

namespace ragy {

// What a front end may show outside the picture (a window's title, a web page's status line):
// the game's figures as they stand. The program that runs supplies them through the platform,
// so the game's own code never hears of them. Board 0 means no board has been drawn yet.
struct GameStatus {
  int board = 0;
  int moves = 0;
};

}  // namespace ragy
