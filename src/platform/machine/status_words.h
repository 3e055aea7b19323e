#pragma once

#include <string>
#include <string_view>

namespace ragy {

// A game is six boards, three in each half.
inline constexpr int kBoardsInGame = 6;

// A board's place in the game as a front end writes it beside the picture: "4/6".
std::string BoardOfGame(int board);

// The words in the two key boxes above the board (UTF-8).
inline constexpr std::string_view kGiveUpBoxWords = "Felad:F10";
inline constexpr std::string_view kQuitBoxWords = "Kil\u00e9p:F12";

}  // namespace ragy
