#pragma once

#include <optional>
#include <string>

#include "platform/machine/game_status.h"
#include "platform/machine/keyboard.h"
#include "platform/shared/gamepad_keys.h"
#include "platform/shared/pointer_keys.h"

namespace ragy {

// A press the page holds for the program: a key (its KeyboardEvent code and key), a click or a
// tap on the picture (in the picture's pixels), one of the I and N buttons, or a gamepad as it
// stands at `millis` (the page's clock), sent when it changes and while a direction is held.
struct PagePress {
  enum class Kind { kKey, kPicture, kYes, kNo, kPad };
  Kind kind = Kind::kKey;
  std::string code, key;
  int x = 0, y = 0;
  PadState pad;
  GamepadKeys::Millis millis = 0;
};

// The page's side, as the presses need it: its queue of presses and its notice line.
class PressPage {
 public:
  virtual ~PressPage() = default;
  // The oldest press, left in the queue.
  virtual std::optional<PagePress> Peek() = 0;
  virtual void Drop() = 0;
  // Shows a notice of the game's; gives its number.
  virtual int ShowNotice(const std::string& text) = 0;
  // The number of the notice shown now, 0 while none is.
  virtual int ShownNotice() = 0;
  // Takes notice `number` away, if it is still the one shown.
  virtual void HideNotice(int number) = 0;
};

// Turns the page's presses into keys. A click, a tap or a gamepad becomes the keys a player
// would have typed, by the status of the poll; it is judged only by the screen as it stands, so
// it stays in the page's queue while keys of an earlier press (or typed) are still to be read.
class PagePresses {
 public:
  // Takes what may be taken now; false when the page held nothing.
  bool Take(PressPage& page, const GameStatus& status, Keyboard& keyboard);

 private:
  PointerKeys pointer_;
  GamepadKeys pad_;
  int questionNotice_ = 0;  // the number of the notice that asks to confirm Felad, Kilép or Back
};

}  // namespace ragy
