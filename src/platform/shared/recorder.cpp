/*
 * Collects keys and clock readings in memory and turns them into script lines at each poll; all
 * output goes through one writer, which stops for good at the first failure.
 */
#include "platform/shared/recorder.h"

#include "platform/shared/script.h"

namespace ragy {

Recorder::Recorder(std::ostream& out, LostHandler lost) : out_(out), onLost_(std::move(lost)) {}

void Recorder::Key(const std::string& key) { keys_.push_back(key); }

void Recorder::Reading(std::int32_t hundredths) { readings_.push_back(hundredths); }

void Recorder::Poll() {
  if (!readings_.empty()) {
    std::string line = "clock";
    for (std::int32_t t : readings_) line += " " + FormatClock(t);
    readings_.clear();
    Line(line);
  }
  if (!keys_.empty()) {
    std::string line = "key";
    for (const std::string& key : keys_) line += " " + NameOfKey(key);
    keys_.clear();
    Line(line);
  }
}

void Recorder::Note(const std::string& text) {
  Poll();
  Line("# " + text);
}

void Recorder::Lose() {
  if (lost_) return;
  // Set before the handler runs, so a handler that calls Lose or Note again returns early instead
  // of recursing.
  lost_ = true;
  if (onLost_) onLost_();
}

void Recorder::Line(const std::string& text) {
  if (lost_) return;
  out_ << text << '\n';
  out_.flush();
  if (!out_) Lose();
}

}  // namespace ragy
