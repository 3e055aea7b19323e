#pragma once

#include <SDL.h>

#include <map>
#include <string>

#include "platform/shared/gamepad_keys.h"
#include "platform/window/pad_lines.h"

namespace ragy {

// The gamepads that SDL's game controller API finds, opened as they come and closed as they
// go, and the pad that their events leave standing (the events of every pad land on one).
//
// A test may attach a virtual pad that it presses from outside: RAGY_TEST_GAMEPAD_FD names
// the reading end of a pipe that the test has handed down, and every line on it ("button N 1",
// "button N 0", "axis N VALUE", with SDL's button and axis numbers) sets that pad's button or
// axis. Only a descriptor that is a pipe is taken, so the variable cannot open a file by name.
// The channel is built only into the tests' program (RAGY_TEST_PAD); a player's has none.
class Gamepads {
 public:
  Gamepads() = default;
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Opens SDL's game controllers (some 2 ms), once the first picture is shown; the pads
  // plugged in already come as events.
  void Start();
  // Whether SDL must be polled rather than waited on: with a joystick present, SDL's own wait
  // would wake every millisecond.
  bool Polling() const;
  // Waits up to `ms` for an event and gives it, polling at a gentle pace while a pad is there;
  // the lines from the test's pipe are applied first.
  bool WaitEvent(SDL_Event& event, int ms);

  // The pads' own events: a pad that came or went. False for every other event.
  bool Manage(const SDL_Event& event);
  // Whether the event is a pad's button or stick.
  static bool IsInput(const SDL_Event& event);
  // The pad as it stands after the input event.
  const PadState& Apply(const SDL_Event& event);
  const PadState& State() const { return state_; }

 private:
  void Open(int deviceIndex);
  void AttachTestPad(int fd);
  // The whole lines that wait on the test's pipe; false when none does.
  bool FeedTestPad();

  bool started_ = false;
  bool initialized_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> open_;
  PadState state_;
  int testFd_ = -1;
  SDL_Joystick* testPad_ = nullptr;
  PadLines testLines_;
};

}  // namespace ragy
