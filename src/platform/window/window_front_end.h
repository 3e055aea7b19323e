#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/machine/front_end.h"
#include "platform/machine/screen_text.h"
#include "platform/shared/command_line.h"
#include "platform/shared/gamepad_keys.h"
#include "platform/shared/pointer_keys.h"
#include "platform/shared/recorder.h"
#include "platform/shared/replay.h"
#include "platform/shared/run_recording.h"
#include "platform/shared/script.h"
#include "platform/window/gamepads.h"
#include "platform/window/screen_window.h"
#include "platform/window/table_offer.h"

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
  bool WaitOutside(Keyboard& keyboard, const Video& video, const std::string& notice) override;
  // Offers to set aside a table that cannot be read: its notice, then a reminder that stands
  // until the offer is taken.
  void Offer(TableOffer offer);

 private:
  using Clock = std::chrono::steady_clock;

  // False when the event must wait for the next poll: a press is judged only by the screen
  // as it stands, with no key of an earlier press still waiting.
  bool Handle(const SDL_Event& event, Keyboard& keyboard, const Video& video);
  // A press where the left button went down (at `down_`), once it is let go.
  bool Press(Keyboard& keyboard);
  // The pad as it stands now, after an event of its own or when a held direction repeats.
  void PadKeys(Keyboard& keyboard);
  void Screenshot(const Video& video);
  void Give(Keyboard& keyboard, const std::string& key);
  bool Replaying() const { return replay_ && !replay_->Over(); }
  // What a notice is: a question goes when it is no longer asked.
  enum class Asks {
    kNothing,
    kPress,     // to confirm a press on Felad or Kilép (PointerKeys)
    kClose,     // to confirm the close button at the name entry
    kAbandon,   // to confirm an end that drops the result while it waits for the table
    kOffer,     // the offer of a damaged table, which stands until it is taken
    kSetAside,  // to confirm that the damaged table is set aside
  };
  // Shows `notice` for a while, under the picture and in the title.
  void Notify(const std::string& notice, Asks asks);
  // The close button: the end, as by F12, but at the name entry only once it is confirmed.
  void Close();
  // F9 while the offer stands: the first asks, the second in a row sets the table aside.
  void AnswerOffer(Keyboard& keyboard, const Video& video);
  // A key or press of anything else: a question of the offer is taken back.
  void KeepOffer();
  // A close, F12, Esc or signal (`how`) while the result waits for the table's lock.
  void EndDuringWait(const char* how);
  // Title and notice as they stand now: a notice that has had its time goes.
  void UpdateTitle();
  // A window destroyed from outside ends the run as the close button does.
  void EndIfLost();
  // The English of the screen shown, for the overlay that F1 toggles.
  const std::string& EnglishOfScreen();

  ScreenWindow& window_;
  std::filesystem::path drive_;
  std::optional<Replay> replay_;
  Recorder* recorder_;
  PointerKeys pointer_;
  Gamepads gamepads_;
  GamepadKeys pad_;
  GameStatus status_;
  std::string notice_;
  Asks noticeAsks_ = Asks::kNothing;  // kPress: the question of PointerKeys or GamepadKeys
  Clock::time_point noticeEnds_{};
  std::optional<TableOffer> offer_;
  std::optional<SDL_Event> held_;    // an event that waits for the next poll
  std::optional<SDL_Point> down_;    // where the left button went down, until it is let go or swipes
  bool waiting_ = false;             // within WaitOutside
  bool waited_ = false;              // since the last poll: its notice goes at the next one
  bool closeHeld_ = false;           // an end asked for during a wait, done at the next poll
  bool toldConnectionLost_ = false;  // the display went during a wait: said once on standard error
  bool english_ = false;             // F1's overlay is shown
  std::optional<std::pair<ScreenText, bool>> englishOf_;  // the screen (and whether the board's) read
  std::string englishWords_;
};

// A run in a window, built from the command line: the recording of --record, the window, and
// the front end over them that first replays `replay` (the script of --script, or null). The
// caller runs the program on `frontEnd()`, then gives its status to Finish, which writes the last
// keys to the recording, such as the F12 that ended it, and puts the recording in place.
class WindowRun {
 public:
  // Null, the reason told on standard error and `status` set to 1, when no window opens.
  // A recording that cannot be written is told once (on standard error and in the window),
  // and the run goes on. `icon` is set on the window. When no window opens, a recording that
  // was started is handed over in `unused` where that is given (a run elsewhere takes it on,
  // its pipe's reader still there), else left as the file was.
  static std::unique_ptr<WindowRun> Open(const Options& options, const Script* replay,
                                         const IndexedPicture& icon, int& status,
                                         std::unique_ptr<RunRecording>* unused = nullptr);
  ~WindowRun();
  WindowRun(const WindowRun&) = delete;
  WindowRun& operator=(const WindowRun&) = delete;

  WindowFrontEnd& frontEnd() { return *frontEnd_; }
  // The recording of --record, or null.
  Recorder* recorder() { return recording_ ? &recording_->recorder() : nullptr; }
  // The run's exit status: the program's, or 1 when the recording asked for was lost.
  int Finish(int programStatus);

 private:
  WindowRun() = default;
  // The display is gone: the recording is put in place; the exit status.
  static int LastWords(void* run);
  // Keeps the window's size and mode for the next start, as far as the player changed them
  // (WindowToKeep); a failure is told, the run unchanged.
  void RememberWindow();

  std::filesystem::path rememberedFile_;              // where the window's size and mode are kept
  std::optional<RememberedWindow> rememberedBefore_;  // as they were kept at start
  bool oneOff_ = false;                               // opened by --scale or --fullscreen

  std::unique_ptr<RunRecording> recording_;  // a run cut short is recorded all the same
  std::unique_ptr<ScreenWindow> window_;
  std::unique_ptr<WindowFrontEnd> frontEnd_;
};

}  // namespace ragy
