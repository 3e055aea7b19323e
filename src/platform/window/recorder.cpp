/*
 * Gathers keys and clock readings and writes them as script lines at each Poll, the readings
 * before the keys; Note polls first, so its comment follows what came before it.
 */
#include "platform/window/recorder.h"

#include "platform/headless/script.h"

namespace ragy {

Recorder::Recorder(std::ostream& out) : out_(out) {}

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

void Recorder::Line(const std::string& text) {
  out_ << text << '\n';
  // Flushed line by line, so a crash does not lose lines left in the stream's buffer.
  out_.flush();
}

}  // namespace ragy
