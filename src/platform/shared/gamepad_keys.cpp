#include "platform/shared/gamepad_keys.h"

#include <cmath>

#include "platform/machine/keyboard.h"

namespace ragy {
namespace {

constexpr int kDirections = 4;  // PadButton's first four: up, down, left, right

// The directions held: the d-pad's, and the stick's when it leaves the dead zone. A stick
// held aslant goes the way it leans most, so that it never gives two arrows at once.
std::array<bool, kPadButtons> Pressed(const PadState& pad) {
  std::array<bool, kPadButtons> held = pad.held;
  const float x = std::fabs(pad.stickX), y = std::fabs(pad.stickY);
  if (x > GamepadKeys::kDeadZone && x >= y) {
    held[static_cast<int>(pad.stickX < 0 ? PadButton::kLeft : PadButton::kRight)] = true;
  } else if (y > GamepadKeys::kDeadZone) {
    held[static_cast<int>(pad.stickY < 0 ? PadButton::kUp : PadButton::kDown)] = true;
  }
  return held;
}

const std::string& Arrow(PadButton direction) {
  switch (direction) {
    case PadButton::kUp:
      return keys::kUp;
    case PadButton::kDown:
      return keys::kDown;
    case PadButton::kLeft:
      return keys::kLeft;
    default:
      return keys::kRight;
  }
}

const std::string kEnter(1, '\r');

// The key of A, B or Start at a poll; empty where the button does nothing. At a wait for any
// key exactly one key, as a pointer's press gives: Space would do, but Enter says "go on".
std::string ButtonKey(PadButton button, Awaiting awaiting) {
  switch (button) {
    case PadButton::kA:
      return awaiting == Awaiting::kBoardKeys ? " "
             : awaiting == Awaiting::kAnyKey  ? kEnter
             : awaiting == Awaiting::kNewGame ? "I"
                                              : "";
    case PadButton::kB:
      return awaiting == Awaiting::kNewGame ? "N" : "";
    case PadButton::kStart:
      return awaiting == Awaiting::kNothing ? "" : kEnter;
    default:
      return "";
  }
}

}  // namespace

GamepadKeys::Result GamepadKeys::Update(const GameStatus& status, const PadState& pad, Millis now) {
  const auto before = Pressed(last_), held = Pressed(pad);
  last_ = pad;
  Result result;
  bool repeatedAnew = false;
  for (int i = 0; i < kPadButtons; ++i) {
    if (!held[i] || before[i]) continue;
    const auto button = static_cast<PadButton>(i);
    result.pressed = true;
    if (button == PadButton::kBack) {
      if (!status.keyBoxes) {
        ask_.Forget();
      } else if (ask_.Confirm(AskFirst::Act::kGiveUp)) {
        result.keys.push_back(keys::kF10);
      } else {
        result.question = kGiveUpQuestion;
      }
      continue;
    }
    ask_.Forget();
    if (i < kDirections) {
      repeating_ = button;
      due_ = now + kRepeatDelay;
      repeatedAnew = true;
      if (status.awaiting == Awaiting::kBoardKeys) result.keys.push_back(Arrow(button));
    } else if (const std::string key = ButtonKey(button, status.awaiting); !key.empty()) {
      result.keys.push_back(key);
    }
  }
  if (repeating_ && !held[static_cast<int>(*repeating_)]) {
    repeating_.reset();
  } else if (repeating_ && !repeatedAnew && now >= due_) {
    // A repeat that came late (keys were waiting) is one key, not all that were missed.
    due_ = now + kRepeatInterval;
    if (status.awaiting == Awaiting::kBoardKeys) result.keys.push_back(Arrow(*repeating_));
  }
  return result;
}

std::optional<GamepadKeys::Millis> GamepadKeys::RepeatDue() const {
  if (!repeating_) return std::nullopt;
  return due_;
}

}  // namespace ragy
