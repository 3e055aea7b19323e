#pragma once

#include <string>
#include <vector>

#include "platform/machine/game_status.h"
#include "platform/shared/ask_first.h"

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
    // A press on Felad or Kilép only asks, so that a stray one cannot end a game: this is the
    // notice that the front end shows, and a second press on the same box types the key. Null
    // when the press asked nothing.
    const char* question = nullptr;
  };
  // The questions, as notices: a line in English, then one in Hungarian.
  static constexpr const char* kGiveUpQuestion =
      "Press Felad:F10 again to give up the game.\n"
      "A j\u00e1t\u00e9k felad\u00e1s\u00e1hoz nyomd meg m\u00e9g egyszer a Felad:F10-et.";
  static constexpr const char* kQuitQuestion =
      "Press Kil\u00e9p:F12 again to quit.\n"
      "A kil\u00e9p\u00e9shez nyomd meg m\u00e9g egyszer a Kil\u00e9p:F12-t.";

  // A finger or a mouse that moves farther than this (in the window's units or the page's CSS
  // pixels) between its press and its release is scrolling or dragging, and presses nothing.
  static constexpr int kMostMove = 8;
  static bool Swiped(int dx, int dy) { return dx * dx + dy * dy > kMostMove * kMostMove; }

  // A press on the picture. The key boxes act whenever their keys do (status.keyBoxes), during
  // a board and in the waits after a won board too.
  Result Press(const GameStatus& status, int x, int y);
  // A press on a button beside the picture: I or N while the game asks for them, else nothing.
  Result Press(const GameStatus& status, Answer answer);
  // Whether a press at (x, y) would act on the game's screen (a lamp or a key box) rather than
  // only end a wait; the window shows a hand there.
  static bool Pressable(const GameStatus& status, int x, int y);
  // The question asked is dropped, as when the front end has stopped showing it.
  void ForgetQuestion() { ask_.Forget(); }
  // Whether a question stands: the front end takes its notice away when it no longer does.
  bool Asking() const { return ask_.Asking(); }
  // Whether the buttons beside the picture are to be shown.
  static bool ShowsAnswers(const GameStatus& status) { return status.awaiting == Awaiting::kNewGame; }

 private:
  AskFirst ask_;
};

}  // namespace ragy
