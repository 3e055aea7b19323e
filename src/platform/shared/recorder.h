#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ragy {

// Writes a run as a script that replays it: every key, and before each key line a clock line
// with the readings that the program made after those keys and before its next poll. On
// replay the clock line runs first, so the readings come out in the same order. Every line is
// flushed at once, so the file always holds a usable script, for a watcher too. A line that cannot be
// written loses the recording: `lost` is told once, and nothing more is written.
class Recorder {
 public:
  using LostHandler = std::function<void()>;
  explicit Recorder(std::ostream& out, LostHandler lost = nullptr);

  // A key given to the program.
  void Key(const std::string& key);
  // A reading of the clock, in hundredths of a second since midnight.
  void Reading(std::int32_t hundredths);
  // The program polls the keyboard again: what it was given since the last poll is written.
  void Poll();
  // Drops what was given since the last poll, unwritten: keys that were no part of the game.
  void Forget() {
    keys_.clear();
    readings_.clear();
  }
  // A comment line, after what is pending.
  void Note(const std::string& text);
  // Whether a line could not be written, or Lose was called (the file's close failed).
  bool Lost() const { return lost_; }
  void Lose();

 private:
  void Line(const std::string& text);

  std::ostream& out_;
  LostHandler onLost_;
  bool lost_ = false;
  std::vector<std::string> keys_;
  std::vector<std::int32_t> readings_;
};

}  // namespace ragy
