#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/command_line.h"
#include "platform/drive.h"
#include "platform/front_end.h"
#include "platform/headless/script.h"
#include "platform/pointer_keys.h"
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
  void ShowStatus(const GameStatus& status) override;
  void ShowNotice(const std::string& notice) override;

 private:
  using Clock = std::chrono::steady_clock;

  // False when the event must wait for the next poll: a press is judged only by the screen
  // as it stands, with no key of an earlier press still waiting.
  bool Handle(const SDL_Event& event, Keyboard& keyboard, const Video& video);
  bool Press(const SDL_MouseButtonEvent& button, Keyboard& keyboard);
  void Screenshot(const Video& video);
  void Give(Keyboard& keyboard, const std::string& key);
  bool Replaying() const { return replay_ && !replay_->Over(); }
  void UpdateTitle();
  // A window destroyed from outside ends the run as the close button does.
  void EndIfLost();

  ScreenWindow& window_;
  std::filesystem::path drive_;
  std::optional<Replay> replay_;
  Recorder* recorder_;
  PointerKeys pointer_;
  GameStatus status_;
  std::string notice_;
  Clock::time_point noticeEnds_{};
  std::optional<SDL_Event> held_;  // an event that waits for the next poll
};

// Runs the program in a window until it ends; the exit status. `replay` is the script of
// --script, or null.
int RunWindow(const Options& options, const Script* replay, Drive& drive);

// The local time of day in hundredths of a second since midnight.
std::int32_t LocalTimeOfDay();

}  // namespace ragy
