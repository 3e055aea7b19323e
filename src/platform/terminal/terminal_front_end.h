#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/machine/front_end.h"
#include "platform/shared/command_line.h"
#include "platform/shared/recorder.h"
#include "platform/shared/replay.h"
#include "platform/shared/run_recording.h"
#include "platform/shared/script.h"
#include "platform/terminal/terminal_picture.h"
#include "platform/terminal/terminal_signals.h"

namespace ragy {

// The front end of a text terminal (over ssh, on a console, under a screen reader): the screen
// drawn in characters through ncurses, keys from the terminal's own escape sequences (or first
// from a replayed script), the time of day from the system's clock. ncurses writes only the
// cells that changed, so a screen reader hears what is new and no more.
class TerminalFrontEnd : public FrontEnd {
 public:
  // The terminal is set up already (TerminalRun). `replay` and `recorder` may be null; both
  // outlive the front end.
  TerminalFrontEnd(const Options& options, const Script* replay, Recorder* recorder, bool colour);

  void Pump(Keyboard& keyboard, const Video& video) override;
  std::int32_t TimeOfDay() override;
  void ShowStatus(const GameStatus& status) override;
  void ShowNotice(const std::string& notice) override;
  bool WaitOutside(Keyboard& keyboard, const Video& video, const std::string& notice) override;

 private:
  using Clock = std::chrono::steady_clock;

  bool Replaying() const { return replay_ && !replay_->Over(); }
  void Draw(const Video& video);
  void Write(const TerminalPicture& picture);
  // Waits up to `waitMs` for the terminal, then takes every key it has sent.
  void ReadKeys(Keyboard& keyboard, int waitMs);
  void Give(Keyboard& keyboard, const std::string& key);
  // A signal or a terminal gone ends the run, as F12 does; during a wait for the drive, once
  // the work waited for is done.
  void EndIfAsked();
  // An end asked for while the result waits for another game's lock on the table: the first
  // waits for the result to be written; the lock may be held for good, so the second says
  // that the result will not be kept, and one more while that is shown ends the run.
  void EndDuringWait(const std::string& how);

  std::optional<Replay> replay_;
  Recorder* recorder_;
  bool colour_;
  GameStatus status_;
  std::string said_;  // what the last switching did, for the player who cannot see the lamps
  std::string notice_;
  Clock::time_point noticeEnds_{};
  std::optional<TerminalPicture> shown_;  // as last written to the terminal
  bool hungUp_ = false;
  bool waiting_ = false;            // within WaitOutside
  bool waited_ = false;             // since the last poll: its notice goes at the next one
  int endsSeen_ = 0;                // the signals' ends asked for that were heard
  bool endHeld_ = false;            // an end asked for during a wait, done once the wait is over
  Clock::time_point askedUntil_{};  // the question of an end during a wait stands till then
};

// A run in the terminal: the terminal taken over (the alternate screen, keys one by one, no
// echo), the front end on it, and the terminal given back as it was when the run ends, however
// it ends.
class TerminalRun {
 public:
  // Whether standard input and output are a terminal to play in.
  static bool Available();
  // Null, the reason told on standard error and `status` set to 1, when the terminal cannot be
  // used (none, or one that terminfo does not know).
  // `recording`, where given, is the run's recording started already (by a window that could
  // not open); on failure it is left as the file was.
  static std::unique_ptr<TerminalRun> Open(const Options& options, const Script* replay, int& status,
                                           std::unique_ptr<RunRecording> recording = nullptr);
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  FrontEnd& frontEnd() { return *frontEnd_; }
  // The recording of --record, or null.
  Recorder* recorder() { return recording_ ? &recording_->recorder() : nullptr; }
  // The terminal given back; the run's exit status: the program's, or 1 when the recording
  // asked for was lost.
  int Finish(int programStatus);

 private:
  TerminalRun() = default;
  void LeaveScreen();
  void GiveBack();

  std::unique_ptr<RunRecording> recording_;
  std::unique_ptr<TerminalSignals> signals_;
  void* screen_ = nullptr;  // ncurses' SCREEN, kept out of this header
  std::unique_ptr<TerminalFrontEnd> frontEnd_;
};

}  // namespace ragy
