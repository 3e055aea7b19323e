#pragma once

#include <cstdint>
#include <optional>

#include "platform/command_line.h"
#include "platform/drive.h"
#include "platform/front_end.h"
#include "platform/headless/script.h"
#include "platform/window/recorder.h"
#include "platform/window/replay.h"
#include "platform/window/screen_window.h"

namespace ragy {

// The front end of a window on the desktop: the screen in the window, keys from the keyboard
// (or first from a replayed script), the time of day from the system's clock.
class WindowFrontEnd : public FrontEnd {
 public:
  // `replay` and `recorder` may be null; both outlive the front end.
  WindowFrontEnd(ScreenWindow& window, const Options& options, const Script* replay, Recorder* recorder);

  void Pump(Keyboard& keyboard, const Video& video) override;
  std::int32_t TimeOfDay() override;

 private:
  void Handle(const SDL_Event& event, Keyboard& keyboard, const Video& video);
  void Give(Keyboard& keyboard, const std::string& key);
  bool Replaying() const { return replay_ && !replay_->Over(); }

  ScreenWindow& window_;
  std::optional<Replay> replay_;
  Recorder* recorder_;
};

// Runs the program in a window until it ends; the exit status. `replay` is the script of
// --script, or null.
int RunWindow(const Options& options, const Script* replay, Drive& drive);

// The local time of day in hundredths of a second since midnight.
std::int32_t LocalTimeOfDay();

}  // namespace ragy
