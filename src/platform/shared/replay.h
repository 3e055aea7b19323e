#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine/video.h"
#include "platform/shared/script.h"
#include "platform/shared/script_player.h"

namespace ragy {

// Plays a script in a window or a terminal at a pace a person can follow. Its lines run as in a scripted
// run, lazily at the program's polls, except that the keys of a key line are typed one at a
// time, `keyInterval` apart. The clock readings come from the script until it is over.
class Replay {
 public:
  using Clock = std::chrono::steady_clock;
  using TypeKey = std::function<void(const std::string&)>;

  Replay(const Script& script, std::filesystem::path snapshotDir, Clock::duration keyInterval);

  // The time between two keys of a replay that a person watches, at `speed` times the normal
  // pace (a key each 125 ms).
  static Clock::duration KeyInterval(double speed) {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(125.0 / speed));
  }

  // At a poll of the program: runs the clock and snapshot lines that are reached and types the
  // next key when it is due; true when a key was typed. A snapshot that cannot be written ends
  // the run with status 2.
  bool Step(Clock::time_point now, const Video& video, const TypeKey& type);
  // Step, for a front end that then sleeps until its next event: how long it may sleep, in
  // milliseconds, at most `most`: 0 when a key was typed, else until the next key is due.
  int StepAndWait(const Video& video, const TypeKey& type, int most) {
    const auto now = Clock::now();
    if (Step(now, video, type)) return 0;
    if (Over()) return most;
    const auto due = std::chrono::ceil<std::chrono::milliseconds>(NextKeyDue() - now).count();
    return static_cast<int>(due < 0 ? 0 : due > most ? most : due);
  }
  // Every line has run and the program has polled again after the last key.
  bool Over() const { return over_; }
  // When the next key of the line under way is due (or now, when none is under way).
  Clock::time_point NextKeyDue() const { return due_; }
  // The next reading of the script's clock, in hundredths of a second since midnight.
  std::int32_t TimeOfDay() { return player_.TimeOfDay(); }

 private:
  ScriptPlayer player_;
  Clock::duration interval_;
  const ScriptLine* keysLine_ = nullptr;
  std::size_t nextKey_ = 0;
  bool started_ = false;
  Clock::time_point due_{};
  bool over_ = false;
};

}  // namespace ragy
