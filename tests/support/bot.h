#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine/board_layout.h"
#include "platform/machine/front_end.h"
#include "state/program.h"

namespace ragy::test {

// A player for tests: it reads the board from the screen (which lamps are lit, where the
// cursor is) and types one key at a time, heading for a board with at least 83 lamps lit by
// the shortest plan it can find. Off the board it types the keys of `offBoard` one by one.
class BotFrontEnd : public FrontEnd {
 public:
  BotFrontEnd();

  void Pump(Keyboard& keyboard, const Video& video) override;
  std::int32_t TimeOfDay() override { return clock; }

  // Called at every poll, before the bot types.
  std::function<void(const Video&)> observer;
  // Keys for screens that show no board (the instructions, the end of the game), in order;
  // when they run out the run ends with status 3.
  std::deque<std::string> offBoard{" "};
  std::int32_t clock = 0;
  // Where the bot reads the lamps and the cursor from when set: the program's own state (a
  // handicap flip under the cursor can leave a cell whose look no longer tells its state).
  std::function<const State*()> state;
  // False: never play, type only the keys of `offBoard`, on the board too.
  bool playBoards = true;
  // The run ends with status 3 after this many keys.
  int keyLimit = 20000;
  int keysTyped = 0;

  // Which lamps the screen shows lit, by column and row from 1; false when no board is shown.
  static bool ReadBoard(const Video& video, bool lit[kBoardColumns + 1][kBoardRows + 1], int& cursorColumn,
                        int& cursorRow);
  // The cell of the next switching that the bot plans on this board, from the cursor's cell.
  std::pair<int, int> NextSwitching(const bool lit[kBoardColumns + 1][kBoardRows + 1], int cursorColumn,
                                    int cursorRow) const;

 private:
  using Plan = unsigned __int128;  // a set of the board's cells to switch
  static_assert(kBoardColumns * kBoardRows <= 128, "a plan holds a bit for every cell");
  std::vector<Plan> toggleSolution_;  // for each lamp, the switchings that toggle it alone
};

}  // namespace ragy::test
