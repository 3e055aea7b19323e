/*
 * Writes the given number before the fixed total of boards.
 */
#include "platform/machine/status_words.h"

namespace ragy {

std::string BoardOfGame(int board) { return std::to_string(board) + "/" + std::to_string(kBoardsInGame); }

}  // namespace ragy
