#include "platform/shared/run_recording.h"

#include <iostream>

namespace ragy {

RunRecording::RunRecording(const std::filesystem::path& path) : path_(path.string()) {
  file_ = RecordingFile::Open(path, lostReason_);
  std::ostream& out = file_ ? file_->Stream() : nowhere_;
  recorder_ = std::make_unique<Recorder>(out, [this] {
    lost_ = true;
    if (notify_ || unseen_) TellLoss();
  });
  if (file_ && file_->WaitingForReader()) {
    std::cerr << "ragyinta: " << path_
              << ": nobody reads the pipe yet; the recording is kept until someone does\n";
  }
}

void RunRecording::TellLossTo(std::function<void(const std::string&)> notify) {
  notify_ = std::move(notify);
  if (lost_) TellLoss();
}

void RunRecording::TellLoss() {
  if (told_) return;
  told_ = true;
  const std::string reason = lostReason_.empty() && file_ ? file_->WriteError() : lostReason_;
  const std::string notice = path_ + ": the recording is lost (" + reason + "); the game goes on";
  std::cerr << "ragyinta: " << notice << "\n";
  if (!notify_) return;
  notify_(notice + "\n" + path_ + ": a felv\u00e9tel elveszett (" + reason +
          "); a j\u00e1t\u00e9k folytat\u00f3dik");
}

bool RunRecording::Finish(const std::function<void()>& beforeWaiting) {
  if (finished_) return !recorder_->Lost();
  finished_ = true;
  recorder_->Poll();  // the keys given since the program's last poll, such as the F12 that ended it
  if (file_ && !recorder_->Lost() && file_->Backlogged()) {
    if (beforeWaiting) beforeWaiting();
    std::cerr << "ragyinta: " << path_
              << ": waiting for its reader to take the rest of the recording (Ctrl+C gives it up)\n";
  }
  if (file_ && !recorder_->Lost() && !file_->PutInPlace(lostReason_)) recorder_->Lose();
  if (file_) file_->Drop();
  return !recorder_->Lost();
}

bool RunRecording::FinishAfter(const std::string& note) {
  // Nothing can be shown any more: a loss is told on standard error alone, at once.
  notify_ = nullptr;
  unseen_ = true;
  if (lost_) TellLoss();
  if (!finished_) recorder_->Note(note);
  return Finish();
}

// A run cut short by a failure of its own is recorded all the same: the recording shows it.
RunRecording::~RunRecording() { Finish(); }

}  // namespace ragy
