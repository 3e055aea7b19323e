// Writes the golden script of a whole game (whole_game.script) as the bot plays it, to the file
// named, or to standard output. The golden test of the game's screens replays that script; this
// writes it again after a change of the game's play or of the bot.
// usage: write_whole_game_script [FILE]

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "support/won_game.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: write_whole_game_script [FILE]\n";
    return 2;
  }
  // The second half's snapshot is taken the first time one of its boards, with the handicap's
  // flips, lacks one lamp of what it asks for.
  bool secondHalf = false;
  const ragy::test::WonGame game = ragy::test::PlayWonGame([&](const ragy::State& s) {
    if (secondHalf || s.HandicapOn == 0 || s.LitCount != s.TargetLit() - 1) return std::string();
    secondHalf = true;
    return std::string("snapshot second-half");
  });
  if (game.status != 3 || !secondHalf) {
    std::cerr << "write_whole_game_script: the bot's game ended with status " << game.status
              << (secondHalf ? "" : " before the second half") << ", not at the name entry\n";
    return 1;
  }
  const std::string script =
      "# A whole game as a player bot played it, the clock at midnight throughout: the boards, the\n"
      "# handicap flips of the second half, the table, the name entry and the rewritten table.\n"
      "snapshot instructions\n" +
      game.script +
      // Two blanks before the name, which the table does not keep.
      "key space\nkey space\nsnapshot name-entry\ntype Kis P\u00e1l\nkey enter\nsnapshot table\nkey n\n";
  if (argc == 1) {
    std::cout << script << std::flush;
    return std::cout ? 0 : 1;
  }
  // Written aside and renamed over the stored script, so that a run cut short leaves it whole.
  const std::filesystem::path path = argv[1], aside = path.string() + ".new";
  std::ofstream out(aside, std::ios::binary | std::ios::trunc);
  out << script;
  out.close();
  std::error_code error;
  if (out) std::filesystem::rename(aside, path, error);
  if (!out || error) {
    std::cerr << "write_whole_game_script: could not write " << path << "\n";
    std::filesystem::remove(aside, error);
    return 1;
  }
  return 0;
}
