#include "scores/end_of_game.h"

#include "platform/control.h"

namespace ragy {

// A first end of game: the run ends. The table of best results replaces it.
void EndOfGame(Program& p) {
  p.io.RemoveClip();
  throw EndRequest{0};
}

void ShowScoreTable(Program&) {}

}  // namespace ragy
