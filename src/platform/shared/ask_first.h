#pragma once

namespace ragy {

// A press that gives up or quits a game does so only when it comes twice in a row: the first
// one asks, so that a stray press cannot end a game. Any other press between them takes the
// question back. The pointer's Felad and Kilép boxes and a gamepad's Back button keep to it.
class AskFirst {
 public:
  enum class Act { kNone, kGiveUp, kQuit };

  // A press of something that would `act`: true when it is the second in a row, and acts;
  // false when it only asks.
  bool Confirm(Act act) {
    const bool again = asked_ == act;
    asked_ = again ? Act::kNone : act;
    return again;
  }
  // A press of anything else, or the question no longer shown: nothing is asked.
  void Forget() { asked_ = Act::kNone; }
  bool Asking() const { return asked_ != Act::kNone; }

 private:
  Act asked_ = Act::kNone;
};

}  // namespace ragy
