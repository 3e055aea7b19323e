#pragma once

#include <cstdint>

#include "platform/front_end.h"

namespace ragy {

// The front end of the web page: the screen goes to the page's canvas, keys come from the
// page's key presses, the time of day from the browser's local clock. While the program waits
// for a key, Pump sleeps until the page has a press for it (nothing runs in between).
class WebFrontEnd : public FrontEnd {
 public:
  void Pump(Keyboard& keyboard, const Video& video) override;
  std::int32_t TimeOfDay() override;
  void ShowStatus(const GameStatus& status) override;

 private:
  // Hands every press the page holds to the keyboard; false when it held none.
  bool TakePresses(Keyboard& keyboard);

  std::uint64_t shownVersion_ = 0;
  bool shownAny_ = false;
  GameStatus shownStatus_{-1, -1};
};

}  // namespace ragy
