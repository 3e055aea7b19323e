#pragma once

#include <string>
#include <vector>

#include "platform/game_status.h"

namespace ragy {

// A press of a mouse button or a finger, as the keys a player would have typed for it. The
// game hears only keys, so its counters, the table and recordings see nothing new.
//
// Presses are given in pixels of the picture: the 320x200 graphics screen while a board is
// played; on any other screen where they are read at all, the position does not matter.
// Each press must be judged by the status of a poll at which no typed key is waiting, so that
// the cursor and the awaited keys are those of the screen as it stands.
class PointerKeys {
 public:
  // The two buttons shown beside the picture while the game asks for I or N.
  enum class Answer { kYes, kNo };

  struct Result {
    std::vector<std::string> keys;
    // The press asked to quit: nothing is typed until a second press on the quit box confirms.
    bool confirmQuit = false;
  };
  // What a front end shows the player when a press asked to quit.
  static constexpr const char* kQuitQuestion = "press Kil\u00e9p:F12 again to quit";

  // A press on the picture.
  Result Press(const GameStatus& status, int x, int y);
  // A press on a button beside the picture: I or N while the game asks for them, else nothing.
  Result Press(const GameStatus& status, Answer answer);
  // Whether a press at (x, y) would act on the game's screen (a lamp or a key box); the window
  // shows a hand there.
  static bool Pressable(const GameStatus& status, int x, int y);
  // The question to quit is dropped, as when the front end has stopped showing it.
  void ForgetQuit() { quitAsked_ = false; }
  // Whether the buttons beside the picture are to be shown.
  static bool ShowsAnswers(const GameStatus& status) { return status.awaiting == Awaiting::kNewGame; }

 private:
  bool quitAsked_ = false;
};

}  // namespace ragy
