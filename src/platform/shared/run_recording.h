#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/shared/recorder.h"
#include "platform/shared/recording_file.h"

namespace ragy {

// The recording of --record for a run that a player plays live (in a window, in a terminal):
// its file, the recorder that writes it, and the loss of it, told once. A recording that
// cannot be written is lost and the run goes on; one that was asked for and lost makes the
// run fail (Finish).
class RunRecording {
 public:
  // Starts the recording; one that cannot be started is lost, to be told.
  explicit RunRecording(const std::filesystem::path& path);
  ~RunRecording();
  RunRecording(const RunRecording&) = delete;
  RunRecording& operator=(const RunRecording&) = delete;

  Recorder& recorder() { return *recorder_; }
  // Tells a loss, one before now at once, on standard error and through `notify` (a notice in
  // English, a line break, the same in Hungarian).
  void TellLossTo(std::function<void(const std::string&)> notify);
  // The keys given since the program's last poll (such as the F12 that ended it) written, and
  // the recording put in place; false when it is lost. Done once; the destructor does it for a
  // run cut short. `beforeWaiting` is called before a wait for a pipe's reader is told on
  // standard error, so that the line can be seen (a terminal front end leaves its screen).
  bool Finish(const std::function<void()>& beforeWaiting = {});
  // The run's end came from outside, where nothing can be shown any more (the display went):
  // `note` is written, and the recording finished as Finish does, a loss told on standard
  // error alone.
  bool FinishAfter(const std::string& note);
  // The run never started: the file is left as it was, nothing is put in its place.
  void Abandon() { finished_ = true; }

 private:
  void TellLoss();

  std::string path_;
  std::string lostReason_;  // why the recording is lost, where its file does not know
  bool lost_ = false;       // the loss is to be told, or was
  bool told_ = false;
  bool finished_ = false;
  bool unseen_ = false;  // nothing can be shown any more: a loss goes to standard error alone
  std::function<void(const std::string&)> notify_;
  std::unique_ptr<RecordingFile> file_;
  std::ostream nowhere_{nullptr};  // a recording that could not be started: every line fails
  std::unique_ptr<Recorder> recorder_;
};

}  // namespace ragy
