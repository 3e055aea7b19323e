#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "platform/command_line.h"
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

// A run in a window, built from the command line: the recording of --record, the window, and
// the front end over them that first replays `replay` (the script of --script, or null). The
// caller runs the program on `frontEnd()`, then gives its status to Finish, which writes the last
// keys to the recording, such as the F12 that ended the run.
class WindowRun {
 public:
  // Null, the reason told on standard error and `status` set, when the recording cannot be
  // written (status 2) or no window opens (status 1).
  static std::unique_ptr<WindowRun> Open(const Options& options, const Script* replay, int& status);
  ~WindowRun();
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  FrontEnd& frontEnd() { return *frontEnd_; }
  // The run's exit status: the program's, or 1 when the recording asked for was lost.
  int Finish(int programStatus);

 private:
  WindowRun() = default;

  std::string lostNotice_;
  bool finished_ = false;

  std::ofstream recordFile_;
  std::unique_ptr<Recorder> recorder_;
  std::unique_ptr<ScreenWindow> window_;
  std::unique_ptr<WindowFrontEnd> frontEnd_;
};

// The local time of day in hundredths of a second since midnight.
std::int32_t LocalTimeOfDay();

}  // namespace ragy
