#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/game_status.h"
#include "platform/shared/ask_first.h"

namespace ragy {

// The buttons of a gamepad that play, by their place on a standard pad (SDL's game controller
// and the browser's "standard" mapping name them alike).
enum class PadButton { kUp, kDown, kLeft, kRight, kA, kB, kStart, kBack };
inline constexpr int kPadButtons = 8;

// A gamepad as it stands: its buttons, and its left stick from -1 to 1 (right and down are
// positive, as both SDL and the browser give them).
struct PadState {
  std::array<bool, kPadButtons> held{};
  float stickX = 0;
  float stickY = 0;

  bool operator==(const PadState&) const = default;
  bool Holds(PadButton b) const { return held[static_cast<int>(b)]; }
  void Set(PadButton b, bool down) { held[static_cast<int>(b)] = down; }
};

// A gamepad as the keys a player would have typed, like the pointer's presses: the game hears
// only keys, so its counters, the table and recordings see nothing new. The d-pad and the
// left stick are the arrows, repeated while held; A is Space during a board, Enter at a wait
// for any key and I at the new-game question, where B is N; Start is Enter; Back is F10,
// asking first as the Felad box does. The name is typed on a keyboard.
//
// Each state must be judged by the status of a poll at which no typed key is waiting, as a
// pointer's press is. Times are in milliseconds on any steady clock.
class GamepadKeys {
 public:
  using Millis = std::int64_t;
  // A stick held nearer to its centre than this is at rest: a worn stick does not drift.
  static constexpr float kDeadZone = 0.5f;
  // A held direction repeats after this long, and then at this pace, as a held key does.
  static constexpr Millis kRepeatDelay = 400;
  static constexpr Millis kRepeatInterval = 100;

  struct Result {
    std::vector<std::string> keys;
    // Back only asks the first time: the notice to show. Null when nothing was asked.
    const char* question = nullptr;
    // A button or a direction was pressed (not only let go, or held): as another click, it
    // takes back a question of the pointer's.
    bool pressed = false;
  };
  static constexpr const char* kGiveUpQuestion =
      "Press Back again to give up the game.\n"
      "A j\u00e1t\u00e9k felad\u00e1s\u00e1hoz nyomd meg m\u00e9g egyszer a Back gombot.";

  // The pad as it stands at `now`: keys for the buttons and directions pressed since the last
  // call, and the repeat of a held direction that is due.
  Result Update(const GameStatus& status, const PadState& pad, Millis now);
  // When the held direction repeats next; none while no direction is held.
  std::optional<Millis> RepeatDue() const;
  void ForgetQuestion() { ask_.Forget(); }
  bool Asking() const { return ask_.Asking(); }

 private:
  PadState last_;
  std::optional<PadButton> repeating_;  // the direction pressed last, while it is held
  Millis due_ = 0;
  AskFirst ask_;
};

}  // namespace ragy
